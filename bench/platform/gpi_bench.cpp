// The graphics module's hot paths: an image window's repaint (an 8-bit bitmap stretched onto
// the desktop) and text.
#include <benchmark/benchmark.h>

#include <mutex>
#include <random>
#include <vector>

#include "platform/base/config.h"
#include "platform/gpi/gpi_testing.h"
#include "platform/gpi/pmgpi.h"
#include "platform/gpi/window_surface.h"

namespace {

// The one handle that Desktop::describe answers for; the window presentation spaces below are made
// with it.
constexpr HWND kWindow = 0x9001;

// A 1024 x 768 desktop with one window covering it.
class Desktop : public pl::gpi::WindowSurfaceProvider {
 public:
  // Construction registers the object as the surface provider and destruction withdraws it, so it
  // must live as long as anything draws on the window. The benchmarks destroy their presentation
  // space before it goes out of scope.
  Desktop() : pixels_(1024 * 768, 0) { pl::gpi::SetWindowSurfaceProvider(this); }
  ~Desktop() override { pl::gpi::SetWindowSurfaceProvider(nullptr); }
  std::recursive_mutex& lock() override { return mutex_; }
  bool describe(HWND hwnd, pl::gpi::WindowSurface& out) override {
    if (hwnd != kWindow) return false;
    out.pixels = pixels_.data();
    // The stride is counted in pels, not bytes: rows of 1024 words follow each other without
    // padding.
    out.stride = out.width = 1024;
    out.height = 768;
    out.originX = out.originY = 0;
    out.visible = pl::Region(pl::Rect{0, 0, 1024, 768});
    return true;
  }
  // Damage is dropped, so the timings cover drawing into memory and no copy to a screen.
  void damage(const pl::Rect&) override {}

 private:
  std::recursive_mutex mutex_;
  std::vector<uint32_t> pixels_;
};

// An 800 x 800 8-bit image bitmap in a memory PS, random pels, grey ramp.
struct Image {
  HDC hdc = 0;
  HPS hps = 0;
  HBITMAP hbm = 0;
  Image() {
    std::vector<BYTE> pels(800 * 800);
    // A fixed seed gives the same pels in each run, which keeps timings comparable.
    std::mt19937 random(7);
    for (BYTE& b : pels) b = BYTE(random());
    static BITMAPINFO2 info;
    // The static structure is shared by all Image objects, so it is cleared before it is filled
    // again.
    info = {};
    info.cbFix = 64;
    info.cx = info.cy = 800;
    info.cPlanes = 1;
    info.cBitCount = 8;
    // Index and grey level are equal: pel value 200 shows as 200 in all three colours.
    for (int i = 0; i < 256; ++i) info.argbColor[i] = RGB2{BYTE(i), BYTE(i), BYTE(i), 0};
    hdc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
    hps = GpiCreatePS(0, hdc, nullptr, PU_PELS | GPIA_ASSOC | GPIT_MICRO);
    BITMAPINFOHEADER2 h{};
    h.cbFix = 64;
    h.cx = h.cy = 800;
    h.cPlanes = 1;
    h.cBitCount = 8;
    // Bitmap rows are padded to four bytes; 800 is a multiple of four, so the pels can lie end to
    // end in the vector.
    hbm = GpiCreateBitmap(hps, &h, CBM_INIT, pels.data(), &info);
    GpiSetBitmap(hps, hbm);
  }
  ~Image() {
    // A bitmap cannot be deleted while it is selected, so it is taken out of the presentation
    // space first; the space then goes before its device context.
    GpiSetBitmap(hps, 0);
    GpiDeleteBitmap(hbm);
    GpiDestroyPS(hps);
    DevCloseDC(hdc);
  }
};

void BM_StretchImageOntoWindow(benchmark::State& state) {
  pl::gpi::testing::ResetForSession();
  Desktop desktop;
  Image image;
  HPS window = pl::gpi::CreateWindowPresSpace(kWindow);
  // Two target corners, then two source corners. The width grows from 800 to 1024 (1.28 times)
  // while the height shrinks from 800 to 768 (0.96 times), so both directions of scaling are at
  // work.
  const POINTL points[4] = {{0, 0}, {1024, 768}, {0, 0}, {800, 800}};
  for (auto _ : state) benchmark::DoNotOptimize(GpiBitBlt(window, image.hps, 4, points, ROP_SRCCOPY, BBO_IGNORE));
  state.SetItemsProcessed(state.iterations() * 1024 * 768);
  pl::gpi::DestroyWindowPresSpace(window);
}
BENCHMARK(BM_StretchImageOntoWindow)->Unit(benchmark::kMillisecond);

// The image window's own repaint: an unscaled copy of the lower-left part.
void BM_CopyImageOntoWindow(benchmark::State& state) {
  pl::gpi::testing::ResetForSession();
  Desktop desktop;
  Image image;
  HPS window = pl::gpi::CreateWindowPresSpace(kWindow);
  // Without a second source corner the copy is unscaled and takes its size from the target, 1000 x
  // 555. The source is only 800 pels wide, hence the 800 * 555 pels counted below.
  const POINTL points[3] = {{4, 4}, {1004, 559}, {0, 0}};
  for (auto _ : state) benchmark::DoNotOptimize(GpiBitBlt(window, image.hps, 3, points, ROP_SRCCOPY, BBO_IGNORE));
  state.SetItemsProcessed(state.iterations() * 800 * 555);
  pl::gpi::DestroyWindowPresSpace(window);
}
BENCHMARK(BM_CopyImageOntoWindow)->Unit(benchmark::kMillisecond);

constexpr char kLine[] = "Voyager 2 narrow-angle frame C4369805, 800 x 800";

void BM_TextOnWindow(benchmark::State& state) {
  pl::gpi::testing::ResetForSession();
  // The argument picks the text mode, 1 for mono and 0 for not. The setting is global, so it is
  // reset at the end to keep it from later benchmarks.
  pl::config::Get().monoText = state.range(0) != 0;
  Desktop desktop;
  HPS window = pl::gpi::CreateWindowPresSpace(kWindow);
  GpiSetColor(window, CLR_BLACK);
  GpiSetBackColor(window, SYSCLR_WINDOW);
  // Overpaint fills the background of the characters too, so a repeat at the same place covers the
  // text before it.
  GpiSetBackMix(window, BM_OVERPAINT);
  const POINTL at{10, 400};
  for (auto _ : state) benchmark::DoNotOptimize(GpiCharStringAt(window, &at, sizeof kLine - 1, kLine));
  // sizeof counts the closing null, so one is taken off: 48 characters per call.
  state.SetItemsProcessed(state.iterations() * int64_t(sizeof kLine - 1));
  pl::gpi::DestroyWindowPresSpace(window);
  pl::config::Reset();
}
BENCHMARK(BM_TextOnWindow)->ArgName("mono")->Arg(1)->Arg(0);

// The target is the memory bitmap, so no Desktop is needed to supply a surface.
void BM_TextIntoBitmap(benchmark::State& state) {
  pl::gpi::testing::ResetForSession();
  Image image;
  GpiSetColor(image.hps, SYSCLR_WINDOWTEXT);
  const POINTL at{10, 400};
  for (auto _ : state) benchmark::DoNotOptimize(GpiCharStringAt(image.hps, &at, sizeof kLine - 1, kLine));
  state.SetItemsProcessed(state.iterations() * int64_t(sizeof kLine - 1));
}
BENCHMARK(BM_TextIntoBitmap);

void BM_DrawTextCentred(benchmark::State& state) {
  pl::gpi::testing::ResetForSession();
  Desktop desktop;
  HPS window = pl::gpi::CreateWindowPresSpace(kWindow);
  for (auto _ : state) {
    // The call takes the rectangle by a writable pointer, so each iteration starts from a new one.
    // The flags make it erase the 1024 x 21 box and centre the text both ways, with the tilde
    // marking F as the mnemonic.
    RECTL title{0, 740, 1024, 761};
    benchmark::DoNotOptimize(WinDrawText(window, -1, "~File  TAVENO", &title, SYSCLR_ACTIVETITLETEXT,
                                         SYSCLR_ACTIVETITLE, DT_CENTER | DT_VCENTER | DT_ERASERECT | DT_MNEMONIC));
  }
  pl::gpi::DestroyWindowPresSpace(window);
}
BENCHMARK(BM_DrawTextCentred);

}  // namespace

namespace {

// The chrome's fills on a window: a notebook's whole background (896 x 329), a title bar
// (1016 x 20) and one ring of a spiral binding (4 x 12), where the call's own cost shows.
void BM_FillOnWindow(benchmark::State& state) {
  pl::gpi::testing::ResetForSession();
  Desktop desktop;
  HPS window = pl::gpi::CreateWindowPresSpace(kWindow);
  // The arguments are a size, not a corner: 4 x 12 gives a box from (60, 100) to (64, 112), whose
  // right and top edges are not filled.
  const RECTL box{60, 100, 60 + LONG(state.range(0)), 100 + LONG(state.range(1))};
  LONG colour = 0x01CCCCCC;
  for (auto _ : state) {
    benchmark::DoNotOptimize(WinFillRect(window, &box, colour));
    // The low bit of each colour byte flips, so the fill alternates between 0x01CCCCCC and
    // 0x01CDCDCD.
    colour ^= 0x00010101;  // a new value each time, as every paint writes the pels anew
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
  pl::gpi::DestroyWindowPresSpace(window);
}
BENCHMARK(BM_FillOnWindow)->ArgNames({"cx", "cy"})->Args({896, 329})->Args({1016, 20})->Args({4, 12});

// A bevel's four one-pel edges, as the frames and buttons draw them: colour, line type, move
// and line for each.
void BM_BevelOnWindow(benchmark::State& state) {
  pl::gpi::testing::ResetForSession();
  Desktop desktop;
  HPS window = pl::gpi::CreateWindowPresSpace(kWindow);
  // The fifth corner repeats the first, so side n runs from corner n to corner n + 1 and the last
  // one closes the box.
  const POINTL corners[5] = {{10, 10}, {809, 10}, {809, 809 - 100}, {10, 809 - 100}, {10, 10}};
  for (auto _ : state) {
    for (int side = 0; side < 4; ++side) {
      // With y counted upward, sides 0 and 1 are the bottom and right edges, drawn dark; sides 2
      // and 3 are the top and left, drawn white.
      GpiSetColor(window, side < 2 ? 0x01404040 : 0x01FFFFFF);
      GpiSetLineType(window, LINETYPE_SOLID);
      GpiMove(window, &corners[side]);
      benchmark::DoNotOptimize(GpiLine(window, &corners[side + 1]));
    }
  }
  pl::gpi::DestroyWindowPresSpace(window);
}
BENCHMARK(BM_BevelOnWindow);

}  // namespace
