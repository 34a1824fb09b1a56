// Decoding the real Voyager frame (800 lines of 836 samples) to its work file, as one ".IMQ"
// load does. Aim: no slower than 13 ms per decode.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "formats/huffman_file_decoder.h"
#include "shell/taveno.h"

namespace {

// The decoder writes a diagnostic line per record read (860 for the frame); they go to
// /dev/null while it runs, so the terminal's speed is not measured.
class StderrToNull {
 public:
  StderrToNull() {
    std::fflush(stderr);
    saved_ = ::dup(2);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      ::dup2(null, 2);
      ::close(null);
    }
  }
  ~StderrToNull() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, 2);
      ::close(saved_);
    }
  }

 private:
  int saved_ = -1;
};

void BM_DecodeVoyagerFrame(benchmark::State& state) {
  const std::string archive = std::string(TAVENO_DATA_DIR) + "/voyager/c4369805.imq";
  std::string directory = (std::filesystem::temp_directory_path() / "taveno-bench-XXXXXX").string();
  if (!::mkdtemp(directory.data())) {
    state.SkipWithError("cannot make a temporary directory");
    return;
  }
  const std::string work = directory + "/tempimag";
  LONG rc = RC_SUCCESS;
  {
    StderrToNull quiet;
    for (auto _ : state) {
      HuffmanFileDecoder decoder;
      rc = decoder.DecodeToFile(archive.c_str(), work.c_str());
      if (rc != RC_SUCCESS) break;
    }
  }
  if (rc != RC_SUCCESS) state.SkipWithError(("decode failed: " + std::to_string(rc)).c_str());
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
  state.SetBytesProcessed(state.iterations() * 800 * 836);
}

BENCHMARK(BM_DecodeVoyagerFrame)->Unit(benchmark::kMillisecond);

}  // namespace
