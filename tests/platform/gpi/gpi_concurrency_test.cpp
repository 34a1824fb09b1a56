// Several threads on the graphics module: one surface shared by two threads, the desktop's
// lock taken before a PS's, selection against deletion, and the shared glyph cache.
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/platform/gpi/gpi_fixture.h"

namespace gpitest {
namespace {

using GpiConcurrencyTest = GpiTest;
constexpr HWND kWindow = 0x8001;

// A worker copies frames into an off-screen surface while the main thread copies that surface
// to a window and draws over it, as the mosaic does.
TEST_F(GpiConcurrencyTest, TwoThreadsShareOneSurface) {
  FakeDesktop desktop(128, 96);
  desktop.windows[kWindow] = {0, 0, pl::Region(pl::Rect{0, 0, 128, 96})};
  HPS window = pl::gpi::CreateWindowPresSpace(kWindow);
  std::vector<BYTE> rows(64 * 48, 77);
  BITMAPINFO2 info;
  FillInfo(info, 64, 48, 8);
  MemorySurface frame(64, 48, 8, rows.data(), &info);
  MemorySurface overlay(116, 96);

  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i < 200; ++i) {
      const POINTL p[3] = {{(i % 4) * 29, (i % 2) * 48}, {(i % 4) * 29 + 26, (i % 2) * 48 + 45}, {0, 0}};
      GpiBitBlt(overlay.hps, frame.hps, 3, p, ROP_SRCCOPY, BBO_IGNORE);
    }
    done = true;
  });
  const POINTL whole[3] = {{0, 0}, {128, 96}, {0, 0}};
  int repaints = 0;
  while (!done || repaints < 10) {
    GpiBitBlt(window, overlay.hps, 3, whole, ROP_SRCCOPY, BBO_IGNORE);
    POINTL a{0, 0}, b{115, 95};
    GpiSetColor(overlay.hps, CLR_DARKGRAY);
    GpiMove(overlay.hps, &a);
    GpiLine(overlay.hps, &b);
    ++repaints;
  }
  worker.join();
  GpiBitBlt(window, overlay.hps, 3, whole, ROP_SRCCOPY, BBO_IGNORE);  // the last repaint
  EXPECT_EQ(overlay.pel(1, 0), 77u);
  EXPECT_EQ(desktop.at(1, 0), 0x4D4D4Du);
  pl::gpi::DestroyWindowPresSpace(window);
}

// The desktop calls into the module while it holds its lock; a thread drawing on a window PS
// must therefore wait for the desktop before it takes the PS's own lock.
TEST_F(GpiConcurrencyTest, TheDesktopLockComesBeforeThePresSpaceLock) {
  FakeDesktop desktop(32, 32);
  desktop.windows[kWindow] = {0, 0, pl::Region(pl::Rect{0, 0, 32, 32})};
  HPS window = pl::gpi::CreateWindowPresSpace(kWindow);
  std::atomic<bool> drew{false};
  std::thread drawer;
  {
    std::lock_guard<std::recursive_mutex> lock(desktop.lock());
    drawer = std::thread([&] {
      RECTL all{0, 0, 32, 32};
      WinFillRect(window, &all, CLR_RED);
      drew = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(drew) << "drawing waits for the desktop";
    pl::Region clip(pl::Rect{0, 0, 8, 8});
    pl::gpi::SetPaintClip(window, &clip);  // would hang if the drawer held the PS's lock
  }
  drawer.join();
  EXPECT_TRUE(drew);
  EXPECT_EQ(desktop.at(7, 7), 0xFF0000u);
  EXPECT_EQ(desktop.at(8, 8), 0u);
  pl::gpi::DestroyWindowPresSpace(window);
}

TEST_F(GpiConcurrencyTest, SelectionAgainstDeletionAndCopies) {
  MemorySurface a(16, 16), target(16, 16);
  BITMAPINFOHEADER2 h = Header(16, 16, 8);
  HBITMAP shared = GpiCreateBitmap(a.hps, &h, 0, nullptr, nullptr);
  std::atomic<bool> deleted{false};
  std::thread selector([&] {
    for (int i = 0; i < 2000 && !deleted; ++i) {
      GpiSetBitmap(a.hps, shared);
      GpiSetColor(a.hps, i & 0xFF);
      POINTL p{i % 16, 0};
      GpiSetPel(a.hps, &p);
      GpiSetBitmap(a.hps, a.hbm);
    }
  });
  const POINTL p[4] = {{0, 0}, {16, 16}, {0, 0}, {16, 16}};
  int copies = 0;
  while (!deleted) {
    if (GpiWCBitBlt(target.hps, shared, 4, p, ROP_SRCCOPY, BBO_IGNORE) == GPI_OK) ++copies;
    if (copies > 50 && GpiDeleteBitmap(shared)) deleted = true;
    if (copies == 0) std::this_thread::yield();
  }
  selector.join();
  EXPECT_EQ(GpiSetBitmap(a.hps, shared), HBM_ERROR) << "deleted";
  EXPECT_EQ(pl::gpi::testing::SelectedBitmap(a.hps), a.hbm);
}

TEST_F(GpiConcurrencyTest, ThreadsRenderTheSameText) {
  constexpr int kThreads = 4;
  std::vector<std::vector<uint32_t>> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      MemorySurface s(200, 20);
      GpiSetColor(s.hps, 1);
      POINTL at{2, 5};
      for (int i = 0; i < 20; ++i) GpiCharStringAt(s.hps, &at, 26, "The quick brown fox jumps.");
      results[size_t(t)] = s.pels();
    });
  for (auto& th : threads) th.join();
  for (int t = 1; t < kThreads; ++t) EXPECT_EQ(results[size_t(t)], results[0]);
}

}  // namespace
}  // namespace gpitest
