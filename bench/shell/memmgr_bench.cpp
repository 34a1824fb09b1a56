// The buffer pool under four threads: each takes and gives back blocks of the sizes an image
// load asks for (a pixel buffer, a bitmap header, a file buffer, a label text).
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

#include "platform/iclui.h"
#include "platform/os2.h"
#include "shell/services/memmgr.h"
#include "platform/testdrv/driver.h"

namespace {

std::atomic<MemoryManager*> g_pool{nullptr};
std::unique_ptr<pl::testdrv::Driver> g_driver;
std::atomic<bool> g_done{false};

int Entry(int, char**) {
  MemoryManager pool(nullptr);
  g_pool = &pool;
  while (!g_done) DosSleep(1);
  g_pool = nullptr;
  return 0;
}

void StartPool(const benchmark::State&) {
  pl::testdrv::Options o;
  o.captureOutput = false;
  o.manualClock = false;
  g_driver = std::make_unique<pl::testdrv::Driver>(o);
  g_driver->Start(Entry);
  g_driver->WaitUntil([] { return g_pool.load() != nullptr; });
}

void StopPool(const benchmark::State&) {
  g_done = true;
  g_driver->Advance(10);
  g_driver->WaitForExit();
  g_driver.reset();
  g_done = false;
}

void BM_PoolHandOutAndGiveBack(benchmark::State& state) {
  MemoryManager* pool = g_pool.load();
  for (auto _ : state) {
    void* pixels = pool->AllocateMemoryBlock(ALLOC_IMAGE_BITMAP, 640000);
    void* header = pool->AllocateMemoryBlock(ALLOC_BITMAP_INFO, 1064);
    void* file = pool->AllocateMemoryBlock(ALLOC_TEXT_BUFFER, 9902);
    benchmark::DoNotOptimize(pixels);
    pool->DeallocateMemoryBlock(file);
    pool->DeallocateMemoryBlock(header);
    pool->DeallocateMemoryBlock(pixels);
  }
  state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_PoolHandOutAndGiveBack)->Threads(1)->Threads(4)->UseRealTime()->Setup(StartPool)->Teardown(StopPool);

}  // namespace
