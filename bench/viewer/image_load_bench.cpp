// The whole load of the shared Voyager frame as a user gets it: the file chosen in View Port's
// dialog, a slot taken, the file decoded or read, the bitmap filled and realised, the window
// shown and painted. Each iteration ends when every thread is idle again; closing the window
// between iterations is not timed.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/program_session.h"
#include "platform/testdrv/dialogs_access.h"
#include "shell/process.h"
#include "shell/services/taveno.h"
#include "tests/support/main_window_access.h"

namespace {

void LoadFrame(benchmark::State& state, const char* name) {
  const std::string path = std::string(TAVENO_DATA_DIR) + "/voyager/" + name;
  bench::ProgramSession session;
  auto& d = session.driver();
  const HWND main = session.MainWindow();
  auto* window = dynamic_cast<uiApplicationWindow*>(IWindow::windowWithHandle(main));
  TelescopeInterface& slot = uiApplicationWindowTestAccess::Slot(*window, 0);
  for (auto _ : state) {
    pl::testdrv::QueueFileDialogPaths({path});
    WinPostMsg(main, WM_COMMAND, MPFROMSHORT(MENU_VIEW_PORT), 0);
    d.WaitIdle();
    state.PauseTiming();
    if (slot.ulStatus != TELESCOPE_IN_USE || !slot.hwndImageWindow) {
      state.SkipWithError("the frame did not load");
      break;
    }
    WinPostMsg(slot.hwndImageWindow, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), 0);
    d.WaitIdle();
    state.ResumeTiming();
  }
}

void BM_LoadArchiveFrame(benchmark::State& state) { LoadFrame(state, "c4369805.imq"); }
void BM_LoadLabelledFrame(benchmark::State& state) { LoadFrame(state, "c4369805.img"); }

BENCHMARK(BM_LoadArchiveFrame)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLabelledFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
