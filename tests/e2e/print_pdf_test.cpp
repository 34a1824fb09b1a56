// Printing the Voyager frame to the built-in PDF queue through the three print dialogs, as a
// user does: the queue list, the copies field, the PDF page and its sidecar, and Cancel.
#include <gtest/gtest.h>

#include "support/print_session.h"

namespace {

using pl::print::testing::Jobs;

TEST(PrintToPdf, VoyagerFramePrintedOnOneLetterPage) {
  test::PrintSession s;
  auto& d = s.driver();
  s.Print();

  HWND options = s.WaitForDialog("Printing Options");
  ASSERT_NE(options, 0u);
  HWND list = d.FindById(2002, options);
  auto queues = s.controls().List(list);
  ASSERT_TRUE(queues);
  EXPECT_EQ(queues->items, std::vector<std::string>{"Print to PDF file"});
  EXPECT_EQ(queues->selected, std::vector<LONG>{0});  // the default queue
  ASSERT_TRUE(s.controls().ClickListItem(list, 0));
  ASSERT_TRUE(d.PressButton(options, DID_OK));

  HWND print = s.WaitForDialog("Print");
  ASSERT_NE(print, 0u);
  EXPECT_EQ(s.controls().Entry(d.FindById(2111, print))->text, "Print to PDF file");
  auto document = s.controls().Entry(d.FindById(2110, print));
  EXPECT_EQ(document->text, "c4369805.imq");  // the title after its last separator
  EXPECT_TRUE(document->readOnly);
  EXPECT_EQ(s.controls().Entry(d.FindById(2101, print))->text, "1");
  s.TypeCopies(print, "2");
  ASSERT_TRUE(d.PressButton(print, DID_OK));
  ASSERT_TRUE(s.WaitGone("TAVENO print function"));
  d.WaitUntil([] { return !Jobs().empty(); });

  auto jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  const auto& job = jobs[0];
  ASSERT_TRUE(job.submitted) << job.error;
  EXPECT_EQ(job.document.copies, 2);
  EXPECT_EQ(job.document.pages, 1u);
  EXPECT_EQ(job.document.blits, 1u);
  // The file and its sidecar.
  EXPECT_EQ(job.pdfPath, s.pdfDirectory() + "/0001-c4369805.imq.pdf");
  std::string sidecar = test::ReadFile(s.pdfDirectory() + "/0001-c4369805.imq.json");
  EXPECT_NE(sidecar.find("\"copies\": 2"), std::string::npos) << sidecar;
  EXPECT_NE(sidecar.find("\"form\": \"Letter\""), std::string::npos) << sidecar;
  EXPECT_NE(sidecar.find("\"comment\": \"/home/user/images/c4369805.imq\""), std::string::npos) << sidecar;
  EXPECT_NE(sidecar.find("\"document\": \"c4369805.imq\""), std::string::npos) << sidecar;
  EXPECT_NE(sidecar.find("\"queue\": \"PDF\""), std::string::npos) << sidecar;

  int rc = 0;
  std::string check = test::RunCommand("qpdf --check '" + job.pdfPath + "' 2>&1", &rc);
  EXPECT_EQ(rc, 0) << check;
  test::PdfFacts facts = test::ReadPdfFacts(job.pdfPath);
  EXPECT_EQ(facts.pages, 1);
  EXPECT_NEAR(facts.width, 216 * 72 / 25.4, 0.01);  // the form's size in points
  EXPECT_NEAR(facts.height, 279 * 72 / 25.4, 0.01);
  // Grey pels stay grey: one grey image.
  EXPECT_EQ(test::PdfImageColours(job.pdfPath), std::vector<std::string>{"gray"});

  // The page at 450 dpi: each pel of the frame covers 4.2 rendered pels (the renderer smooths
  // images it enlarges less than four times), so its centre shows the pel itself; only pels on
  // a resampling edge may show a neighbour.
  constexpr int kDpi = 450;
  test::RenderedPage page = test::RenderPdfPage(job.pdfPath, kDpi);
  ASSERT_GE(page.width, 3826);  // 612.28 points
  test::GreyImage frame = test::VoyagerFrame();
  test::PlacedImage placed = test::PlacementOnLetter(800, 800);
  EXPECT_EQ(test::CountMismatchedPels(page, kDpi, placed, frame), 0u);
  // The drawing area below the image, and the margins, stay white.
  for (int32_t y : {int32_t((placed.top + placed.height + 20) * kDpi / 72), page.height - 10})
    for (int32_t x = 10; x < page.width - 10; x += 97) EXPECT_EQ(page.at(x, y), 255) << x << "," << y;
  for (int32_t y = 10; y < page.height - 10; y += 101) EXPECT_EQ(page.at(int32_t(placed.left * kDpi / 72) - 8, y), 255) << y;
}

TEST(PrintToPdf, CancelInTheQueueOrPrintDialogSubmitsNothing) {
  struct Row {
    const char* dialog;
    ULONG statusItem;  // where "Aborting..." shows
  };
  static const Row rows[] = {{"Printing Options", 2001}, {"Print", 2110}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.dialog);
    test::PrintSessionOptions o;
    o.manualClock = true;  // "Aborting..." stays while the clock stands
    test::PrintSession s(o);
    auto& d = s.driver();
    s.Print();
    HWND options = s.WaitForDialog("Printing Options");
    ASSERT_NE(options, 0u);
    if (std::string(row.dialog) == "Print") {
      ASSERT_TRUE(d.PressButton(options, DID_OK));
    }
    HWND dialog = s.WaitForDialog(row.dialog);
    ASSERT_NE(dialog, 0u);
    d.PressButton(dialog, DID_CANCEL);
    d.WaitIdle();
    EXPECT_EQ(d.Text(d.FindById(row.statusItem, dialog)), "Aborting...");
    EXPECT_FALSE(d.Info(d.FindById(DID_CANCEL, dialog))->enabled);
    d.Advance(1499);
    EXPECT_TRUE(d.Info(dialog) && d.Info(dialog)->showing);
    d.Advance(1);
    ASSERT_TRUE(s.WaitGone(row.dialog));
    // The print thread ends; no further dialog, no document.
    d.WaitIdle();
    EXPECT_EQ(d.FindByTitle("TAVENO print function"), 0u);
    if (std::string(row.dialog) == "Printing Options") {
      auto print = d.FindByTitle("Print");
      EXPECT_TRUE(!print || !d.Info(print)->showing);
    }
    EXPECT_TRUE(Jobs().empty());
    EXPECT_TRUE(test::RunCommand("ls '" + s.pdfDirectory() + "' 2>/dev/null").empty());
  }
}

TEST(PrintToPdf, CopiesFieldEmptiesWrongEntriesWithABeep) {
  test::PrintSession s;
  auto& d = s.driver();
  s.Print();
  HWND options = s.WaitForDialog("Printing Options");
  ASSERT_TRUE(d.PressButton(options, DID_OK));
  HWND print = s.WaitForDialog("Print");
  struct Row {
    const char* typed;
    const char* kept;
    bool beep;
  };
  static const Row rows[] = {{"0", "", true}, {"x", "", true}, {"12", "12", false}, {"70000", "", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    size_t tones = d.Tones().size();
    s.TypeCopies(print, row.typed);
    EXPECT_EQ(s.controls().Entry(d.FindById(2101, print))->text, row.kept);
    auto after = d.Tones();
    ASSERT_EQ(after.size() > tones, row.beep);
    if (row.beep) {
      EXPECT_EQ(after.back().frequency, 600u);
      EXPECT_EQ(after.back().duration, 5u);
    }
  }
  // The page range is fixed for an image: 1 to 1, not to be changed; Preview is hidden.
  EXPECT_EQ(s.controls().Entry(d.FindById(2106, print))->text, "1");
  EXPECT_FALSE(d.Info(d.FindById(2106, print))->enabled);
  EXPECT_TRUE(s.controls().IsChecked(d.FindById(2102, print)));
  EXPECT_FALSE(d.Info(d.FindById(2109, print))->visible);
  s.TypeCopies(print, "3");
  ASSERT_TRUE(d.PressButton(print, DID_OK));
  d.WaitUntil([] { return !Jobs().empty(); });
  EXPECT_EQ(Jobs().at(0).document.copies, 3);
}

}  // namespace
