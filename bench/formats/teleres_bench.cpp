// The PDS readers on the Voyager frame: identification and the copy of its 800 rows, from the
// attached-label file (row reading, for its line suffix; in file order and inverted) and from
// detached-label pairs made of its pixels (whole blocks of 800-byte records, and 801-byte
// records read row by row).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "formats/teleres.h"
#include "platform/os2.h"
#include "platform/testdrv/driver.h"
#include "shell/services/memmgr.h"
#include "shell/services/taveno.h"

namespace {

std::string VoyagerFile(const std::string& name) { return std::string(TAVENO_DATA_DIR) + "/voyager/" + name; }

// The pool is made on a program thread; its calls lock themselves.
std::atomic<bool> g_poolReady{false};
std::atomic<bool> g_done{false};
std::unique_ptr<pl::testdrv::Driver> g_driver;
std::string g_directory;

int Entry(int, char**) {
  MemoryManager pool(nullptr);
  pMemoryManager = &pool;
  g_poolReady = true;
  while (!g_done) DosSleep(1);
  pMemoryManager = nullptr;
  return 0;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Detached pairs of 800- and 801-byte records beside each other.
void MakePairs() {
  char directory[] = "/tmp/taveno-bench-XXXXXX";
  if (!::mkdtemp(directory)) std::abort();
  g_directory = directory;
  std::ifstream in(VoyagerFile("c4369805.raw"), std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string wide;
  for (size_t at = 0; at < raw.size(); at += 800) wide += raw.substr(at, 800) + '\0';
  WriteBytes(g_directory + "/P800.IMG", raw);
  WriteBytes(g_directory + "/P801.IMG", wide);
  WriteBytes(g_directory + "/P800.LBL", "NJPL1I00PDS1\r\nRECORD_BYTES = 800\r\nLINES = 800\r\nEND\r\n");
  WriteBytes(g_directory + "/P801.LBL", "NJPL1I00PDS1\r\nRECORD_BYTES = 801\r\nLINES = 800\r\nEND\r\n");
}

void Start(const benchmark::State&) {
  MakePairs();
  pl::testdrv::Options options;
  options.captureOutput = false;
  g_driver = std::make_unique<pl::testdrv::Driver>(options);
  g_driver->Start(Entry);
  g_driver->WaitUntil([] { return g_poolReady.load(); });
}

void Stop(const benchmark::State&) {
  g_done = true;
  g_driver->Advance(10);
  g_driver->WaitForExit();
  g_driver.reset();
  g_done = false;
  g_poolReady = false;
  std::error_code ignored;
  std::filesystem::remove_all(g_directory, ignored);
}

// One load's reader work: identify the open file, then copy its rows into a pixel buffer.
template <class Reader, class... Arguments>
void Load(benchmark::State& state, const std::string& path, bool invert, Arguments... arguments) {
  std::vector<char> label(LABEL_BUFFER_SIZE);
  std::vector<char> pixels(804 * 800);
  // The diagnostic at a detached file's end goes nowhere while the readers run.
  int saved = ::dup(2);
  int quiet = ::open("/dev/null", O_WRONLY);
  ::dup2(quiet, 2);
  for (auto _ : state) {
    FILE* image = std::fopen(path.c_str(), "rb");
    label[0] = '\0';
    Reader reader(nullptr, arguments...);
    LONG recordBytes = 0, rows = 0;
    if (!reader.ObjectIdentified(image, label.data(), &recordBytes, &rows)) state.SkipWithError("not recognised");
    LONG count = static_cast<LONG>(rows) * reader.RowBytesOf();
    LONG rc = reader.RetrieveImage(pixels.data(), &count, invert);
    if (rc != RC_SUCCESS) state.SkipWithError("transfer failed");
    benchmark::DoNotOptimize(pixels.data());
    std::fclose(image);
  }
  ::dup2(saved, 2);
  ::close(saved);
  ::close(quiet);
  state.SetBytesProcessed(state.iterations() * 800 * 800);
}

void BM_AttachedLabel(benchmark::State& state) {
  Load<TelescopeResolutionEnhancerTypeA>(state, VoyagerFile("c4369805.img"), false);
}
void BM_AttachedLabelInverted(benchmark::State& state) {
  Load<TelescopeResolutionEnhancerTypeA>(state, VoyagerFile("c4369805.img"), true);
}
void BM_DetachedLabelWholeBlocks(benchmark::State& state) {
  std::string path = g_directory + "/P800.IMG";
  Load<TelescopeResolutionEnhancerTypeC>(state, path, false, path.c_str());
}
void BM_DetachedLabelRows(benchmark::State& state) {
  std::string path = g_directory + "/P801.IMG";
  Load<TelescopeResolutionEnhancerTypeC>(state, path, false, path.c_str());
}
BENCHMARK(BM_AttachedLabel)->Setup(Start)->Teardown(Stop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AttachedLabelInverted)->Setup(Start)->Teardown(Stop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetachedLabelWholeBlocks)->Setup(Start)->Teardown(Stop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetachedLabelRows)->Setup(Start)->Teardown(Stop)->Unit(benchmark::kMillisecond);

}  // namespace
