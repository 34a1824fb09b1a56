// Composing and presenting the whole 1024 x 768 desktop with the program's main window on it:
// every window invalidated and repainted by its thread, then the damage copied out top-down as
// the X11 backend sends it.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/program_session.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/desktop_state.h"
#include "platform/os2.h"
#include "platform/testdrv/driver.h"

namespace {

void BM_ComposeAndPresentDesktop(benchmark::State& state) {
  bench::ProgramSession session;
  auto& d = session.driver();
  {
    // The headless backend drops damage as it comes; here the benchmark presents it.
    pl::desktop::Locked lock;
    pl::desktop::S().presenter = nullptr;
  }
  std::vector<uint32_t> image(size_t(1024) * 768);
  for (auto _ : state) {
    WinInvalidateRect(HWND_DESKTOP, nullptr, TRUE);
    d.WaitIdle();
    auto rects = pl::desktop::TakeDamageTopDown(image.data());
    benchmark::DoNotOptimize(rects);
  }
}
BENCHMARK(BM_ComposeAndPresentDesktop)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PresentFullDesktop(benchmark::State& state) {
  bench::ProgramSession session;
  {
    // The headless backend drops damage as it comes; here the benchmark presents it.
    pl::desktop::Locked lock;
    pl::desktop::S().presenter = nullptr;
  }
  std::vector<uint32_t> image(size_t(1024) * 768);
  for (auto _ : state) {
    {
      pl::desktop::Locked lock;
      pl::desktop::AddDamage({0, 0, 1024, 768});
    }
    benchmark::DoNotOptimize(pl::desktop::TakeDamageTopDown(image.data()));
  }
}
BENCHMARK(BM_PresentFullDesktop)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
