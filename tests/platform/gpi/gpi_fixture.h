// Shared set-up of the graphics module's tests: a clean session, memory surfaces and a fake
// desktop that hands window surfaces to the module.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/config.h"
#include "platform/gpi/gpi_testing.h"
#include "platform/gpi/pmgpi.h"
#include "platform/gpi/window_surface.h"

namespace gpitest {

// The grey ramp as a BITMAPINFO2 colour table, or any table given entry by entry.
inline void FillInfo(BITMAPINFO2& info, ULONG cx, ULONG cy, USHORT bits) {
  info = {};
  info.cbFix = 64;
  info.cx = cx;
  info.cy = cy;
  info.cPlanes = 1;
  info.cBitCount = bits;
  for (int i = 0; i < 256; ++i) info.argbColor[i] = RGB2{BYTE(i), BYTE(i), BYTE(i), 0};
}

inline BITMAPINFOHEADER2 Header(ULONG cx, ULONG cy, USHORT bits) {
  BITMAPINFOHEADER2 h{};
  h.cbFix = 64;
  h.cx = cx;
  h.cy = cy;
  h.cPlanes = 1;
  h.cBitCount = bits;
  return h;
}

// A memory DC and PS with a bitmap selected, as the program makes them.
struct MemorySurface {
  HDC hdc = 0;
  HPS hps = 0;
  HBITMAP hbm = 0;

  MemorySurface(LONG cx, LONG cy, USHORT bits = 8, const BYTE* pels = nullptr, const BITMAPINFO2* info = nullptr) {
    hdc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
    SIZEL page{0, 0};
    hps = GpiCreatePS(0, hdc, &page, PU_PELS | GPIA_ASSOC | GPIT_MICRO);
    BITMAPINFOHEADER2 h = Header(ULONG(cx), ULONG(cy), bits);
    hbm = GpiCreateBitmap(hps, &h, pels ? CBM_INIT : 0, pels, info);
    GpiSetBitmap(hps, hbm);
  }
  ~MemorySurface() {
    GpiSetBitmap(hps, 0);
    GpiDeleteBitmap(hbm);
    GpiDestroyPS(hps);
    DevCloseDC(hdc);
  }
  std::vector<uint32_t> pels() const { return pl::gpi::testing::ReadBitmap(hbm)->pels; }
  uint32_t pel(LONG x, LONG y) const {
    POINTL p{x, y};
    return uint32_t(GpiQueryPel(hps, &p));
  }
};

// The desktop side of window surfaces: a framebuffer and windows with visible regions.
class FakeDesktop : public pl::gpi::WindowSurfaceProvider {
 public:
  struct Window {
    int32_t x = 0, y = 0;
    pl::Region visible;  // desktop coordinates
  };

  FakeDesktop(int32_t width, int32_t height) : width_(width), height_(height), pixels(size_t(width) * height, 0) {
    pl::gpi::SetWindowSurfaceProvider(this);
  }
  ~FakeDesktop() override { pl::gpi::SetWindowSurfaceProvider(nullptr); }

  std::recursive_mutex& lock() override { return mutex_; }
  bool describe(HWND hwnd, pl::gpi::WindowSurface& out) override {
    EXPECT_TRUE(ownedByCaller()) << "describe without the desktop lock";
    auto it = windows.find(hwnd);
    if (it == windows.end()) return false;
    out.pixels = pixels.data();
    out.stride = width_;
    out.width = width_;
    out.height = height_;
    out.originX = it->second.x;
    out.originY = it->second.y;
    out.visible = it->second.visible;
    return true;
  }
  void damage(const pl::Rect& r) override {
    EXPECT_TRUE(ownedByCaller()) << "damage without the desktop lock";
    damaged.push_back(r);
  }

  uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * width_ + x]; }
  void clear(uint32_t v = 0) { std::fill(pixels.begin(), pixels.end(), v); }
  pl::Rect damagedBounds() const {
    pl::Rect b;
    for (const pl::Rect& r : damaged) b = pl::Bounding(b, r);
    return b;
  }

  std::map<HWND, Window> windows;
  std::vector<pl::Rect> damaged;

 private:
  // True when some thread holds the lock: another thread cannot take it then.
  bool ownedByCaller() {
    bool free = false;
    std::thread probe([&] {
      if (mutex_.try_lock()) {
        free = true;
        mutex_.unlock();
      }
    });
    probe.join();
    return !free;
  }

  int32_t width_, height_;
  std::recursive_mutex mutex_;

 public:
  std::vector<uint32_t> pixels;
};

class GpiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pl::config::Reset();
    pl::gpi::testing::ResetForSession();
  }
  void TearDown() override {
    pl::gpi::testing::ResetForSession();
    pl::config::Reset();
  }
};

}  // namespace gpitest
