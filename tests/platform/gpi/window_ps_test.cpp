// Presentation spaces of windows, drawn through the desktop's surfaces: clipping to the
// visible region and the paint clip, damage, hidden windows and window DCs.
#include <algorithm>
#include <climits>

#include "tests/platform/gpi/gpi_fixture.h"

namespace gpitest {
namespace {

constexpr HWND kWindow = 0x6001, kOther = 0x6002;
constexpr uint32_t kRed = 0xFF0000, kBackdrop = 0x123456;

class WindowPsTest : public GpiTest {
 protected:
  void SetUp() override {
    GpiTest::SetUp();
    desktop_ = std::make_unique<FakeDesktop>(64, 48);
    desktop_->clear(kBackdrop);
    // A 20 x 10 window at (10, 5) with a child covering desktop (15, 8)-(20, 12).
    pl::Region visible(pl::Rect{10, 5, 20, 10});
    visible.subtract(pl::Rect{15, 8, 5, 4});
    desktop_->windows[kWindow] = {10, 5, visible};
    hps_ = pl::gpi::CreateWindowPresSpace(kWindow);
    ASSERT_NE(hps_, 0u);
  }
  void TearDown() override {
    pl::gpi::DestroyWindowPresSpace(hps_);
    desktop_.reset();
    GpiTest::TearDown();
  }

  // Desktop pels that changed, as a region check: every changed pel is in `allowed`, and
  // every pel of `expected` changed.
  void ExpectChanged(const pl::Region& expected) {
    for (int32_t y = 0; y < 48; ++y)
      for (int32_t x = 0; x < 64; ++x) {
        bool changed = desktop_->at(x, y) != kBackdrop;
        EXPECT_EQ(changed, expected.contains(x, y)) << x << "," << y;
      }
  }

  std::unique_ptr<FakeDesktop> desktop_;
  HPS hps_ = 0;
};

TEST_F(WindowPsTest, DrawingIsInWindowCoordinatesAndClipsToTheVisibleRegion) {
  RECTL all{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  ASSERT_TRUE(WinFillRect(hps_, &all, CLR_RED));
  ExpectChanged(desktop_->windows[kWindow].visible);
  EXPECT_EQ(desktop_->at(10, 5), kRed) << "window (0, 0)";
  pl::Rect damage = desktop_->damagedBounds();
  EXPECT_EQ(damage, (pl::Rect{10, 5, 20, 10}));
  POINTL inside{0, 0}, underChild{6, 4}, outside{20, 0};
  EXPECT_EQ(GpiQueryPel(hps_, &inside), LONG(kRed));
  EXPECT_EQ(GpiQueryPel(hps_, &underChild), GPI_ALTERROR);
  EXPECT_EQ(GpiQueryPel(hps_, &outside), GPI_ALTERROR);
}

TEST_F(WindowPsTest, PaintClipNarrowsTheDrawing) {
  pl::Region clip(pl::Rect{0, 0, 12, 7});  // desktop coordinates: only (10, 5)-(12, 7) is in the window
  pl::gpi::SetPaintClip(hps_, &clip);
  RECTL all{0, 0, 20, 10};
  WinFillRect(hps_, &all, CLR_RED);
  ExpectChanged(pl::Region(pl::Rect{10, 5, 2, 2}));
  EXPECT_EQ(desktop_->damagedBounds(), (pl::Rect{10, 5, 2, 2}));
  pl::gpi::SetPaintClip(hps_, nullptr);
  desktop_->damaged.clear();
  WinFillRect(hps_, &all, CLR_RED);
  ExpectChanged(desktop_->windows[kWindow].visible);
}

TEST_F(WindowPsTest, HiddenWindowsDrawNothingAndKeepTheirColourTable) {
  desktop_->windows[kWindow].visible.clear();
  const LONG table[2] = {5, 0x0100FF00};
  ASSERT_TRUE(GpiCreateLogColorTable(hps_, LCOL_RESET, LCOLF_INDRGB, 0, 2, table));
  RECTL all{0, 0, 20, 10};
  EXPECT_TRUE(WinFillRect(hps_, &all, 5));
  POINTL a{0, 0}, b{19, 9};
  GpiMove(hps_, &a);
  GpiLine(hps_, &b);
  GpiCharString(hps_, 2, "Hi");
  ExpectChanged(pl::Region());
  EXPECT_TRUE(desktop_->damaged.empty());
  // Shown again: the table it was given while hidden is still there.
  desktop_->windows[kWindow].visible = pl::Region(pl::Rect{10, 5, 20, 10});
  WinFillRect(hps_, &all, 5);
  EXPECT_EQ(desktop_->at(12, 6), 0x00FF00u);
}

TEST_F(WindowPsTest, BlitsOntoTheWindowClipToItsVisibleRegion) {
  std::vector<BYTE> rows(32 * 32, 128);
  BITMAPINFO2 info;
  FillInfo(info, 32, 32, 8);
  MemorySurface image(32, 32, 8, rows.data(), &info);
  const POINTL p[3] = {{-5, -5}, {40, 40}, {0, 0}};  // overhangs the window on every side
  ASSERT_EQ(GpiBitBlt(hps_, image.hps, 3, p, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
  // Window pels from (0, 0) come from source (5, 5) on: all of them inside the 32 x 32 source.
  ExpectChanged(desktop_->windows[kWindow].visible);
  EXPECT_EQ(desktop_->at(10, 5), 0x808080u);
  EXPECT_FALSE(desktop_->damaged.empty());
}

// Lines along a row or a column, solid and dotted, through the child, over the window's
// edges and from far away: exactly the line's pels that the window shows change, and the damage
// is their bounding box.
TEST_F(WindowPsTest, StraightLinesClipToTheVisibleRegion) {
  const struct {
    const char* why;
    POINTL from, to;
    LONG type;
  } cases[] = {
      {"a row through the child", {-3, 4}, {25, 4}, LINETYPE_SOLID},
      {"a row below the child, leftwards", {19, 1}, {0, 1}, LINETYPE_SOLID},
      {"a column through the child", {7, -2}, {7, 12}, LINETYPE_SOLID},
      {"a column downwards, from far above", {2, INT32_MAX}, {2, 3}, LINETYPE_SOLID},
      {"the top row, from far left to far right", {INT32_MIN, 9}, {INT32_MAX, 9}, LINETYPE_SOLID},
      {"one pel under the child", {6, 4}, {6, 4}, LINETYPE_SOLID},
      {"a dotted row through the child", {0, 4}, {19, 4}, LINETYPE_DOT},
      {"a dotted column through the child", {6, 0}, {6, 9}, LINETYPE_DOT},
  };
  const pl::Region& visible = desktop_->windows[kWindow].visible;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    desktop_->clear(kBackdrop);
    desktop_->damaged.clear();
    GpiSetColor(hps_, CLR_RED);
    GpiSetLineType(hps_, c.type);
    GpiMove(hps_, &c.from);
    ASSERT_EQ(GpiLine(hps_, &c.to), GPI_OK);
    pl::Region expected;
    const bool dotted = c.type != LINETYPE_SOLID;
    for (int32_t y = 0; y < 10; ++y)
      for (int32_t x = 0; x < 20; ++x) {
        const int64_t along = c.from.y == c.to.y ? int64_t(x) - c.from.x : int64_t(y) - c.from.y;
        const bool onLine = c.from.y == c.to.y
                                ? y == c.from.y && x >= std::min(c.from.x, c.to.x) && x <= std::max(c.from.x, c.to.x)
                                : x == c.from.x && y >= std::min(c.from.y, c.to.y) && y <= std::max(c.from.y, c.to.y);
        if (onLine && (!dotted || along % 2 == 0) && visible.contains(x + 10, y + 5))
          expected.add(pl::Rect{x + 10, y + 5, 1, 1});
      }
    ExpectChanged(expected);
    EXPECT_EQ(desktop_->damagedBounds(), expected.bounds());
  }
}

TEST_F(WindowPsTest, AGoneWindowDrawsNothing) {
  desktop_->windows.erase(kWindow);
  RECTL all{0, 0, 20, 10};
  EXPECT_TRUE(WinFillRect(hps_, &all, CLR_RED));
  ExpectChanged(pl::Region());
  EXPECT_EQ(pl::gpi::CreateWindowPresSpace(kWindow), 0u);
  EXPECT_EQ(WinOpenWindowDC(kWindow), 0u);
}

TEST_F(WindowPsTest, CallsWhileTheDesktopHoldsItsLock) {
  std::lock_guard<std::recursive_mutex> lock(desktop_->lock());
  pl::Region clip(pl::Rect{10, 5, 1, 1});
  pl::gpi::SetPaintClip(hps_, &clip);
  RECTL all{0, 0, 20, 10};
  EXPECT_TRUE(WinFillRect(hps_, &all, CLR_RED));
  ExpectChanged(clip);
  pl::gpi::SetPaintClip(hps_, nullptr);
}

TEST_F(WindowPsTest, WindowDeviceContexts) {
  HDC hdc = WinOpenWindowDC(kWindow);
  ASSERT_NE(hdc, 0u);
  EXPECT_EQ(WinOpenWindowDC(kWindow), hdc) << "one DC per window";
  EXPECT_EQ(GpiQueryDevice(hps_), hdc);
  LONG width = 0;
  EXPECT_TRUE(DevQueryCaps(hdc, CAPS_WIDTH, 1, &width));
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(DevCloseDC(hdc), DEV_ERROR) << "it goes with the window";
  EXPECT_FALSE(GpiDestroyPS(hps_)) << "the desktop's PS";
  EXPECT_EQ(GpiSetBitmap(hps_, 0), HBM_ERROR) << "no bitmaps in window PSs";

  // A program PS on the window's DC draws into the window too.
  HPS own = GpiCreatePS(0, hdc, nullptr, PU_PELS | GPIA_ASSOC);
  ASSERT_NE(own, 0u);
  RECTL one{0, 0, 1, 1};
  WinFillRect(own, &one, CLR_RED);
  EXPECT_EQ(desktop_->at(10, 5), kRed);
  EXPECT_TRUE(GpiDestroyPS(own));

  // Once the desktop no longer knows a window, its DC goes at the next window DC request.
  desktop_->windows[kOther] = {0, 0, pl::Region()};
  size_t before = pl::gpi::testing::LiveDeviceContexts();
  pl::gpi::DestroyWindowPresSpace(hps_);
  hps_ = 0;
  desktop_->windows.erase(kWindow);
  EXPECT_NE(WinOpenWindowDC(kOther), 0u);
  EXPECT_EQ(pl::gpi::testing::LiveDeviceContexts(), before);  // one gone, one new
}

TEST(WindowPsWithoutDesktop, NothingToDrawInto) {
  pl::gpi::testing::ResetForSession();
  ASSERT_EQ(pl::gpi::GetWindowSurfaceProvider(), nullptr);
  EXPECT_EQ(pl::gpi::CreateWindowPresSpace(kWindow), 0u);
  EXPECT_EQ(WinOpenWindowDC(kWindow), 0u);
}

}  // namespace
}  // namespace gpitest
