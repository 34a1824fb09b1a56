// A mosaic run of 40 frames against 40 single loads of the same frames through View Port, in
// interleaved rounds in one process. The frames are the shared Voyager frame in its three forms
// (archive, attached label, VICAR label), taken in turn, so the readers and the decoder all work.
//
// The work is not identical on the two sides: a mosaic frame is reduced and copied into its cell
// and the main window repainted; a View Port load makes, shows and paints its image window and
// fills three notebook pages. Both read and decode the same file. Time is real time; the layer's
// clock is virtual under the driver, so its reading after a round says what the mosaic's timer
// intervals would have cost on a real clock ("virtual_ms_per_frame").
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/support/program_session.h"
#include "mosaic/image_mosaic.h"
#include "platform/testdrv/dialogs_access.h"
#include "shell/process.h"
#include "shell/services/taveno.h"
#include "tests/support/main_window_access.h"

namespace {

constexpr int kFrames = 40;
constexpr ULONG kContinue = 2320, kCancel = 2340;

std::vector<std::string> FrameList() {
  const std::string dir = std::string(TAVENO_DATA_DIR) + "/voyager/";
  const char* forms[] = {"c4369805.imq", "c4369805.img", "c4369805.vic"};
  std::vector<std::string> files;
  for (int i = 0; i < kFrames; ++i) files.push_back(dir + forms[i % 3]);
  return files;
}

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void BM_MosaicRunAgainstSingleLoads(benchmark::State& state) {
  bench::ProgramSession session;
  auto& d = session.driver();
  const HWND main = session.MainWindow();
  auto* window = dynamic_cast<uiApplicationWindow*>(IWindow::windowWithHandle(main));
  TelescopeInterface& slot = uiApplicationWindowTestAccess::Slot(*window, 0);
  const std::vector<std::string> files = FrameList();
  double mosaicSeconds = 0, singleSeconds = 0, virtualMs = 0;
  int rounds = 0;
  for (auto _ : state) {
    // The mosaic: made and brought forward untimed; Continue, the file choice and the run timed.
    WinPostMsg(main, WM_COMMAND, MPFROMSHORT(MENU_MOSAIC), 0);
    d.WaitIdle();
    const HWND dialog = d.FindByTitle("Mosaic Options");
    pl::testdrv::QueueFileDialogPaths(files);
    const int64_t virtualStart = d.Now();
    auto start = std::chrono::steady_clock::now();
    d.PressButton(dialog, kContinue);
    d.WaitIdle();
    const double mosaic = Seconds(start);
    virtualMs += double(d.Now() - virtualStart);
    ImageMosaic* mosaicObject = uiApplicationWindowTestAccess::Mosaic(*window);
    if (!mosaicObject || mosaicObject->CurrentCellOf() == 0) {
      state.SkipWithError("the mosaic did not run");
      break;
    }
    WinPostMsg(main, WM_COMMAND, MPFROMSHORT(MENU_MOSAIC), 0);
    d.WaitIdle();
    d.PressButton(dialog, kCancel);
    d.WaitIdle();

    // The same frames, one View Port load each; closing each window is not timed.
    double single = 0;
    for (const std::string& file : files) {
      pl::testdrv::QueueFileDialogPaths({file});
      start = std::chrono::steady_clock::now();
      WinPostMsg(main, WM_COMMAND, MPFROMSHORT(MENU_VIEW_PORT), 0);
      d.WaitIdle();
      single += Seconds(start);
      if (slot.ulStatus != TELESCOPE_IN_USE || !slot.hwndImageWindow) {
        state.SkipWithError("a frame did not load");
        return;
      }
      WinPostMsg(slot.hwndImageWindow, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), 0);
      d.WaitIdle();
    }
    state.SetIterationTime(mosaic);
    mosaicSeconds += mosaic;
    singleSeconds += single;
    ++rounds;
  }
  if (!rounds) return;
  const double perFrame = 1000.0 * mosaicSeconds / (rounds * kFrames);
  const double perLoad = 1000.0 * singleSeconds / (rounds * kFrames);
  state.counters["mosaic_ms_per_frame"] = perFrame;
  state.counters["single_load_ms"] = perLoad;
  state.counters["ratio"] = perFrame / perLoad;
  state.counters["virtual_ms_per_frame"] = virtualMs / (rounds * kFrames);
}

BENCHMARK(BM_MosaicRunAgainstSingleLoads)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
