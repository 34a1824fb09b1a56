// Filters end to end, as a user runs them on the Voyager frame opened through View Port: the
// pop-up menu's "Select Digital Filter", the dialog's choices clicked, Apply; the image window's
// picture compared pixel for pixel with the slow reference of each filter. Then a region dragged
// for a contrast stretch, a close during a run, four images filtering at once with a fifth
// refused, and Exit during a convolution.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include <set>

#include "../filters/area_filters_reference.h"
#include "filters/filter_thread_slot.h"
#include "formats/telescop.h"
#include "platform/desktop/input.h"
#include "platform/gpi/gpi_testing.h"
#include "platform/os2.h"
#include "platform/testdrv/dialogs_access.h"
#include "shell/process.h"
#include "shell/services/taveno.h"
#include "support/load_helpers.h"
#include "support/program.h"
#include "support/window_thread.h"
#include "viewer/image.h"

extern FILTER_THREAD_SLOT FilterPool[MAX_FILTER_THREADS];

namespace {

using IK = IKeyboardEvent;

const std::string kFrame = std::string(TAVENO_DATA_DIR) + "/voyager/c4369805.imq";
constexpr USHORT kViewPort = 100;
constexpr USHORT kSelectFilter = 158;
constexpr ULONG kApply = 2880;

ImageWindow* OpenThroughViewPort(test::ProgramRun& run, int slot) {
  auto& d = run.driver();
  if (!d.ChooseMenuItem(run.MainWindow(), kViewPort)) return nullptr;
  d.WaitIdle();
  if (!pl::testdrv::TypeFileDialogName(d, kFrame)) return nullptr;
  d.Key(IK::enter);
  d.WaitIdle();
  return test::ImageWindowOf(run, slot);
}

// The image's pixels, row 0 the bottom, rows of the image's width.
std::vector<BYTE> PixelsOf(const ImageWindow& w) {
  std::vector<BYTE> pixels;
  for (const std::string& row : test::PixelRows(w)) pixels.insert(pixels.end(), row.begin(), row.end());
  return pixels;
}

// The picture the window's bitmap holds, as grey levels.
std::vector<BYTE> BitmapOf(const ImageWindow& w) {
  auto contents = pl::gpi::testing::ReadBitmap(w.ImageBitmapOf());
  std::vector<BYTE> levels;
  if (!contents) return levels;
  for (uint32_t pel : contents->pels) levels.push_back(static_cast<BYTE>(pel));
  return levels;
}

// What the reference makes of `pixels` with the given request fields.
std::vector<BYTE> Expected(const std::vector<BYTE>& pixels, ULONG width, ULONG height,
                           const std::function<void(IMAGE_FILTER_REQUEST&)>& set, BYTE operation) {
  IMAGE_FILTER_REQUEST r;
  r.ulWidth = r.ulRegionWidth = width;
  r.ulHeight = r.ulRegionHeight = height;
  set(r);
  reference::Run run(r, pixels);
  auto never = [] { return false; };
  switch (operation) {
    case OPERATION_SOBEL: return run.Sobel(never).target;
    case OPERATION_CONVOLUTION: return run.Convolution(never).target;
    default: return run.Contrast().target;
  }
}

const LONG kHat3[9] = {-1, -1, -1, -1, 9, -1, -1, -1, -1};

class FiltersEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    run = std::make_unique<test::ProgramRun>();
    image = OpenThroughViewPort(*run, 0);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->ImageWidthOf(), 800);
  }
  void TearDown() override {
    if (run) {
      EXPECT_FALSE(run->Exit().forced) << d().LayerLog();
    }
  }
  pl::testdrv::Driver& d() { return run->driver(); }

  // The pop-up menu on a right double click, "Select Digital Filter": the dialog's window.
  HWND OpenFilterDialog(ImageWindow& w) {
    const pl::Rect r = d().Info(w.handle())->rect;
    d().DoubleClick(r.x + 200, r.y + 300, 2);
    d().WaitIdle();
    if (!d().ChoosePopupItem(w.handle(), kSelectFilter)) return 0;
    d().WaitIdle();
    return DialogOf(w);
  }
  // The filter dialog the image window shows, if any.
  HWND DialogOf(ImageWindow& w) {
    for (HWND h : d().Windows()) {
      auto info = d().Info(h);
      if (info && info->visible && info->text == "Digital Filter Options" && info->owner == w.handle()) return h;
    }
    return 0;
  }
  void Click(HWND dialog, ULONG id) {
    d().ClickWindow(d().FindById(id, dialog));
    d().WaitIdle();
  }
  // Apply, and the end of the run it starts (the image window has shown its output).
  bool ApplyAndWait(HWND dialog, ImageWindow& w) {
    if (!d().PressButton(dialog, kApply)) return false;
    return FilterEnded(w);
  }
  // The program's objects belong to its threads: `holds` reads them only while every program
  // thread waits, so that the read follows the writes each made before it blocked.
  bool UntilAtIdle(const std::function<bool()>& holds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline)
      if (d().WaitIdle(60000, 60000) && holds()) return true;
    return false;
  }
  bool FilterEnded(ImageWindow& w) {
    return UntilAtIdle([&] { return w.FilterActiveOf() == 0; });
  }

  std::unique_ptr<test::ProgramRun> run;
  ImageWindow* image = nullptr;
};

// Sobel on the entire image draws its edges over the picture; a Mexican Hat 3 x 3 on top of it
// (cumulative) filters the edge picture. Both the window's bitmap and the image's pixels equal
// the reference.
TEST_F(FiltersEndToEnd, SobelOnTheEntireImageThenAMexicanHatOnTop) {
  const std::vector<BYTE> loaded = PixelsOf(*image);
  HWND dialog = OpenFilterDialog(*image);
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(ApplyAndWait(dialog, *image));  // the defaults: Sobel, threshold 10, Entire Image, cumulative
  const std::vector<BYTE> edges = Expected(loaded, 800, 800, [](IMAGE_FILTER_REQUEST& r) { r.ulThreshold = 10; }, OPERATION_SOBEL);
  EXPECT_TRUE(PixelsOf(*image) == edges);
  EXPECT_TRUE(BitmapOf(*image) == edges) << "the window shows the filtered picture";
  const auto white = std::count(edges.begin(), edges.end(), BYTE{255});
  const auto kept = std::count_if(edges.begin(), edges.end(), [&, i = size_t{0}](BYTE v) mutable { return v == loaded[i++]; });
  EXPECT_GT(white, 1000);
  EXPECT_GT(kept, 400000) << "the picture stays under the edges";

  dialog = OpenFilterDialog(*image);
  ASSERT_NE(dialog, 0u);
  Click(dialog, 2824);  // Mexican Hat
  Click(dialog, 2812);  // 3x3
  ASSERT_TRUE(ApplyAndWait(dialog, *image));
  const std::vector<BYTE> hat = Expected(edges, 800, 800, [](IMAGE_FILTER_REQUEST& r) {
    r.plKernel = kHat3;
    r.ulKernelWidth = r.ulKernelHeight = 3;
  }, OPERATION_CONVOLUTION);
  EXPECT_TRUE(PixelsOf(*image) == hat);
  EXPECT_TRUE(BitmapOf(*image) == hat);
}

// A contrast stretch on a dragged region changes the pixels of that region only (the region as
// the tracking rectangle gives it, in the window's pixels).
TEST_F(FiltersEndToEnd, AContrastStretchOnADraggedRegionChangesOnlyThatRegion) {
  const std::vector<BYTE> loaded = PixelsOf(*image);
  HWND dialog = OpenFilterDialog(*image);
  ASSERT_NE(dialog, 0u);
  Click(dialog, 2825);  // Contrast
  Click(dialog, 2834);  // Select Region
  ASSERT_TRUE(d().PressButton(dialog, kApply));
  ASSERT_TRUE(d().WaitForTracking(true));
  d().DragBy(-60, -40);  // the rectangle moved
  d().WaitIdle();
  ASSERT_TRUE(d().Tracking().has_value()) << "the sizing step";
  d().DragBy(50, -30);
  ASSERT_TRUE(FilterEnded(*image));
  ULONG x = 0, y = 0, w = 0, h = 0;
  for (const FILTER_THREAD_SLOT& slot : FilterPool)
    if (slot.Request.bOperation == OPERATION_CONTRAST && slot.Request.pImageWindow == image) {
      x = slot.Request.ulRegionX, y = slot.Request.ulRegionY;
      w = slot.Request.ulRegionWidth, h = slot.Request.ulRegionHeight;
    }
  ASSERT_GT(w, 20u);
  ASSERT_GT(h, 20u);
  const std::vector<BYTE> expected = Expected(loaded, 800, 800, [&](IMAGE_FILTER_REQUEST& r) {
    r.ulRegionX = x, r.ulRegionY = y, r.ulRegionWidth = w, r.ulRegionHeight = h;
    r.ulContrast = 5;
  }, OPERATION_CONTRAST);
  const std::vector<BYTE> now = PixelsOf(*image);
  EXPECT_TRUE(now == expected);
  size_t changedOutside = 0, changedInside = 0;
  for (ULONG row = 0; row < 800; ++row)
    for (ULONG col = 0; col < 800; ++col) {
      const bool inside = col >= x && col < x + w && row >= y && row < y + h;
      const bool changed = now[row * 800 + col] != loaded[row * 800 + col];
      (inside ? changedInside : changedOutside) += changed;
    }
  EXPECT_EQ(changedOutside, 0u);
  EXPECT_GT(changedInside, 0u);
}

// Closing the image while its convolution runs stops the run (within a row) and gives the pool
// slot back; nothing is left busy.
TEST_F(FiltersEndToEnd, ClosingTheImageDuringARunGivesTheSlotBack) {
  HWND dialog = OpenFilterDialog(*image);
  ASSERT_NE(dialog, 0u);
  Click(dialog, 2824);  // Mexican Hat, 5x5
  ASSERT_TRUE(d().PressButton(dialog, kApply));
  WinPostMsg(image->handle(), WM_SYSCOMMAND, SC_CLOSE, MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  ASSERT_TRUE(UntilAtIdle([&] { return test::ImageWindowOf(*run, 0) == nullptr; }));
  d().WaitIdle();
  for (const FILTER_THREAD_SLOT& slot : FilterPool) EXPECT_NE(slot.bSlotState, FILTER_SLOT_BUSY);
}

// Four images filter at once on the four threads; a fifth asks while their dialogs hold every
// slot and is told so. The images overlap on the screen, so each is asked by its key F (what
// its keyboard handler posts).
TEST_F(FiltersEndToEnd, FourImagesUseTheFourThreadsAndAFifthIsRefused) {
  std::vector<ImageWindow*> images{image};
  for (int slot = 1; slot < 5; ++slot) {
    images.push_back(OpenThroughViewPort(*run, slot));
    ASSERT_NE(images.back(), nullptr);
  }
  auto askForAFilter = [&](ImageWindow* w) {
    WinPostMsg(w->handle(), WM_USER_ACCELERATOR_KEY, 0, MPFROMLONG('F'));
    d().WaitIdle();
  };
  std::vector<HWND> dialogs;
  for (int i = 0; i < 4; ++i) {
    askForAFilter(images[size_t(i)]);
    dialogs.push_back(DialogOf(*images[size_t(i)]));
    ASSERT_NE(dialogs.back(), 0u);
  }
  test::EventRecorder atMain;
  atMain.handleEventsFor(run->MainWindow());
  askForAFilter(images[4]);
  const auto events = atMain.events();
  atMain.stopHandlingEventsFor(run->MainWindow());
  EXPECT_NE(std::find(events.begin(), events.end(), WM_USER_FILTER_THREADS_BUSY), events.end());
  EXPECT_EQ(DialogOf(*images[4]), 0u);
  // The dialogs lie on one another at the same place, so each gets its Apply as the command its
  // button sends.
  for (HWND dialog : dialogs) WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(kApply), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(FilterEnded(*images[size_t(i)])) << i;
  std::set<TID> threads;
  for (const FILTER_THREAD_SLOT& slot : FilterPool) threads.insert(slot.Request.tidService);
  EXPECT_EQ(threads.size(), 4u) << "one thread per slot";
}

// Exit while a convolution runs: every thread ends on its own (the tear-down checks that none
// is forced).
TEST_F(FiltersEndToEnd, ExitDuringAConvolution) {
  HWND dialog = OpenFilterDialog(*image);
  ASSERT_NE(dialog, 0u);
  Click(dialog, 2824);
  ASSERT_TRUE(d().PressButton(dialog, kApply));
}

}  // namespace
