// Closing the image while its print thread draws the page: the window waits for the thread
// (serving the page message it sends) before its pixels go, so the page is drawn from them
// whole. Run under ThreadSanitizer and AddressSanitizer.
#include <gtest/gtest.h>

#include "support/print_session.h"

namespace {

TEST(PrintWhileClosing, ImageClosedDuringThePageKeepsItsPixelsUntilTheThreadEnds) {
  // A small image, so the page can be checked pel for pel in the recorded document.
  test::GreyImage image;
  image.width = 40, image.height = 30;
  for (int32_t i = 0; i < image.width * image.height; ++i) image.pels.push_back(uint8_t(i * 7));
  test::PrintSessionOptions o;
  o.image = image;
  test::PrintSession s(o);
  auto& d = s.driver();
  s.PrintThenClose();
  ASSERT_TRUE(d.PressButton(s.WaitForDialog("Printing Options"), DID_OK));
  ASSERT_TRUE(d.PressButton(s.WaitForDialog("Print"), DID_OK));
  d.WaitUntil([] { return !pl::print::testing::Jobs().empty(); });
  d.WaitIdle();
  EXPECT_FALSE(d.Info(s.imageWindow()));  // the window is gone
  auto jobs = pl::print::testing::Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  ASSERT_TRUE(jobs[0].submitted) << jobs[0].error;
  constexpr int kDpi = 300;  // 40 pels on 540 points: far above four times
  test::RenderedPage page = test::RenderPdfPage(jobs[0].pdfPath, kDpi);
  ASSERT_GT(page.width, 0);
  EXPECT_EQ(test::CountMismatchedPels(page, kDpi, test::PlacementOnLetter(40, 30), image), 0u);
}

}  // namespace
