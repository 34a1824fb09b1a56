// The whole road of a print in the running program: the shared Voyager frame opened through
// View Port, Print Image from its pop-up menu, the PDF queue chosen in dialog 2000, two copies
// in dialog 2100; the PDF page shows the frame's pixels and its sidecar what was asked.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/print/print_testing.h"
#include "platform/testdrv/controls_access.h"
#include "platform/testdrv/dialogs_access.h"
#include "support/load_helpers.h"
#include "support/print_support.h"
#include "support/program.h"
#include "viewer/image.h"

namespace {

constexpr USHORT kViewPort = 100;
constexpr USHORT kPrintImage = 168;

TEST(PrintFromTheImageWindow, VoyagerFrameToThePdfQueueWithTwoCopies) {
  test::ProgramRun run;
  auto& d = run.driver();
  pl::print::testing::SetQueueSet(pl::print::testing::QueueSet::PdfOnly);
  ASSERT_TRUE(d.ChooseMenuItem(run.MainWindow(), kViewPort));
  d.WaitIdle();
  ASSERT_TRUE(pl::testdrv::TypeFileDialogName(d, std::string(TAVENO_DATA_DIR) + "/voyager/c4369805.imq"));
  d.Key(IKeyboardEvent::enter);
  d.WaitIdle();
  ImageWindow* image = test::ImageWindowOf(run, 0);
  ASSERT_NE(image, nullptr);

  const pl::Rect r = d.Info(image->handle())->rect;
  d.DoubleClick(r.x + 200, r.y + 400, 2);
  d.WaitIdle();
  ASSERT_TRUE(d.ChoosePopupItem(image->handle(), kPrintImage));
  pl::testdrv::ControlsAccess controls(d);
  auto showing = [&](const char* t) {
    HWND w = d.FindByTitle(t);
    return w && d.Info(w)->showing ? w : HWND(0);
  };
  ASSERT_TRUE(d.WaitUntil([&] { return showing("Printing Options") != 0; }));
  HWND options = showing("Printing Options");
  HWND list = d.FindById(2002, options);
  EXPECT_EQ(controls.List(list)->items, std::vector<std::string>{"Print to PDF file"});
  ASSERT_TRUE(controls.ClickListItem(list, 0));
  WinPostMsg(WinWindowFromID(options, DID_OK), BM_CLICK, 0, 0);  // the notebook may stand over it
  d.WaitIdle();
  ASSERT_TRUE(d.WaitUntil([&] { return showing("Print") != 0; }));
  HWND print = showing("Print");
  WinSetDlgItemText(print, 2101, "2");
  d.WaitIdle();
  WinPostMsg(WinWindowFromID(print, DID_OK), BM_CLICK, 0, 0);
  ASSERT_TRUE(d.WaitUntil([] { return !pl::print::testing::Jobs().empty(); }));
  d.WaitIdle();

  const std::string title = image->TitleOf();
  auto jobs = pl::print::testing::Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  ASSERT_TRUE(jobs[0].submitted) << jobs[0].error;
  EXPECT_EQ(jobs[0].document.copies, 2);
  EXPECT_EQ(jobs[0].document.pages, 1u);
  EXPECT_EQ(jobs[0].document.comment, title);
  EXPECT_EQ(jobs[0].document.name, DocumentBaseName(title.c_str()));
  std::string sidecar = test::ReadFile(jobs[0].pdfPath.substr(0, jobs[0].pdfPath.size() - 4) + ".json");
  EXPECT_NE(sidecar.find("\"copies\": 2"), std::string::npos) << sidecar;
  EXPECT_NE(sidecar.find("\"form\": \"Letter\""), std::string::npos) << sidecar;
  // The frame's title holds control characters from its label; the sidecar escapes them.
  EXPECT_NE(sidecar.find("\"document\": \"['\\u0010\\u000f"), std::string::npos) << sidecar;
  EXPECT_NE(sidecar.find("[VOYAGER_1] [SATURN_ENCOUNTER]\",\n  \"comment\": \"['\\u0010"), std::string::npos) << sidecar;
  // The title holds quotes: the tools read a copy under a plain name.
  const std::string pdf = run.dir().file("page.pdf");
  std::filesystem::copy_file(jobs[0].pdfPath, pdf);
  int rc = 0;
  std::string check = test::RunCommand("qpdf --check '" + pdf + "' 2>&1", &rc);
  EXPECT_EQ(rc, 0) << check;
  test::PdfFacts facts = test::ReadPdfFacts(pdf);
  EXPECT_EQ(facts.pages, 1);
  EXPECT_NEAR(facts.width, 216 * 72 / 25.4, 0.01);

  // The page shows the window's pixels (the frame as the window holds it), scaled.
  test::GreyImage held;
  held.width = image->ImageWidthOf();
  held.height = image->ImageHeightOf();
  const ELEMENT* pels = image->PixelsOf();
  for (int32_t y = 0; y < held.height; ++y)  // the buffer's rows are bottom-up
    for (int32_t x = 0; x < held.width; ++x)
      held.pels.push_back(pels[size_t(held.height - 1 - y) * size_t(image->RowStrideOf()) + size_t(x)]);
  constexpr int kDpi = 450;
  test::RenderedPage page = test::RenderPdfPage(pdf, kDpi);
  ASSERT_GT(page.width, 0);
  EXPECT_EQ(test::CountMismatchedPels(page, kDpi, test::PlacementOnLetter(held.width, held.height), held), 0u);
  // The window still works: it closes as ever.
  EXPECT_EQ(run.Exit().exitCode, 0);
}

}  // namespace
