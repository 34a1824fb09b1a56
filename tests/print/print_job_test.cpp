// The print thread's job on its own: the page drawn and the document ended, or abandoned when
// Cancel was pressed while the page was drawn.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/config.h"
#include "platform/print/print_testing.h"
#include "print/prtdata.h"
#include "resources/taveno_resources.h"
#include "support/print_support.h"
#include "support/session.h"
#include "support/temp_dir.h"

namespace {

TEST(PrintJob, CancelDuringThePageAbandonsTheDocument) {
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "ended");
    test::TempDir dir;
    pl::testdrv::Options o;
    o.beforeProgram = [&] {
      pl::config::Get().pdfDirectory = dir.path();
      pl::print::testing::SetQueueSet(pl::print::testing::QueueSet::PdfOnly);
    };
    auto d = test::StartSession(
        [&] {
          // A 4 x 2 image: the job reads the record as the print thread finds it.
          std::vector<BYTE> pixels = {10, 20, 30, 40, 50, 60, 70, 80};
          BITMAPINFOHEADER2 header{};
          header.cbFix = sizeof header, header.cx = 4, header.cy = 2, header.cPlanes = 1, header.cBitCount = 8;
          auto info = std::make_unique<BITMAPINFO2>();
          std::memcpy(info.get(), &header, sizeof header);
          auto* pmp = new MAIN_PARM;
          pmp->hab = WinQueryAnchorBlock(HWND_DESKTOP);
          pmp->szQueueName = "PDF";
          pmp->szDriverName = "PDFDRV.PDF";
          pmp->cForms = BuiltInForms(pmp->ahcinfo, kMaxForms);
          SetPageAndDrawingSize(pmp);
          pmp->pbBits = pixels.data();
          pmp->pbmih2 = &header;
          pmp->pbmi2 = info.get();
          std::strcpy(pmp->szDocName, "C:\\IMAGES\\FRAME.IMQ");
          pmp->fCancel = cancel;  // as Cancel in the progress dialog sets it while the page is drawn
          ProcessUserPrint(0, pmp);
          ReleasePrintRecord(pmp);
          return 0;
        },
        o);
    d->WaitForExit();
    auto jobs = pl::print::testing::Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].document.name, "FRAME.IMQ");  // the part after the last backslash
    EXPECT_EQ(jobs[0].document.blits, 1u);         // the page is drawn to its end either way
    EXPECT_EQ(jobs[0].document.aborted, cancel);
    EXPECT_EQ(jobs[0].submitted, !cancel);
    std::string files = test::RunCommand("ls '" + dir.path() + "'");
    EXPECT_EQ(files, cancel ? "" : "0001-FRAME.IMQ.json\n0001-FRAME.IMQ.pdf\n");
  }
}

}  // namespace

namespace {

TEST(PrintForms, FormChosenByNameElseTheCurrentOneWithItsMessage) {
  struct Row {
    const char* previous;  // szFormName before
    const char* chosen;
    LONG drawWidth;
    const char* message;  // "" for none
  };
  static const Row rows[] = {
      {"", "Letter", 10805, ""},  // none chosen yet: the current form
      {"A4", "A4", 10522, ""},
      {"A4 (wide)", "A4", 10522, ""},  // names compare up to their first blank
      {"Legal", "Letter", 10805,
       "Form Legal that you previously chose is no longer available. A new form Letter has been used to replace it."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.previous);
    std::string chosen;
    LONG drawWidth = 0;
    FIXED left = 0;
    pl::testdrv::Options o;
    o.beforeProgram = [] { pl::print::testing::SetQueueSet(pl::print::testing::QueueSet::None); };
    auto d = test::StartSession(
        [&] {
          RegisterTavenoResources();
          auto* pmp = new MAIN_PARM;  // no information DC: the built-in forms
          pmp->pszTitle = strdup("TAVENO print function");
          pmp->szFormName = row.previous;
          QueryForm(pmp, FALSE);
          chosen = pmp->szFormName;
          drawWidth = pmp->lDrawWidth;
          left = pmp->fxLeftMargin;
          ReleasePrintRecord(pmp);
          return 0;
        },
        o);
    std::string message;
    d->WaitUntil([&] {
      if (auto box = d->OpenMessageBox()) {
        message = box->text;
        d->AnswerMessageBox(MBID_OK);
      }
      return d->Exited();
    });
    d->WaitForExit();
    EXPECT_EQ(chosen, row.chosen);
    EXPECT_EQ(drawWidth, row.drawWidth);
    EXPECT_EQ(left, kDefaultMargin);
    EXPECT_EQ(message, row.message);
  }
}

}  // namespace
