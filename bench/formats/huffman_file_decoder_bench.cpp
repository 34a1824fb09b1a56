// Decoding the real Voyager frame (800 lines of 836 samples) to its work file, as one ".IMQ"
// load does. Aim: no slower than 13 ms per decode.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "formats/huffman_file_decoder.h"
#include "shell/services/taveno.h"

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

// The frame's 800 lines alone, in memory: the four-bits-at-a-time walk the decode uses, and
// the bit-by-bit walk it is tested against.
struct FrameLines {
  std::vector<std::vector<unsigned char>> lines;
  std::vector<unsigned char> histogram = std::vector<unsigned char>(2048, 0);
  bool ok = false;

  FrameLines() {
    std::ifstream in(std::string(TAVENO_DATA_DIR) + "/voyager/c4369805.imq", std::ios::binary);
    std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::vector<unsigned char>> records;
    for (size_t at = 0; at + 2 <= file.size();) {
      size_t length = file[at] | file[at + 1] << 8;
      if (at + 2 + length > file.size()) break;
      records.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at + 2),
                           file.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
      at += 2 + length + (length & 1);
    }
    // Label up to "END", two image histogram records, three encoding histogram records (836
    // bytes apart), the engineering summary, then the lines.
    size_t end = 0;
    while (end < records.size() && std::string(records[end].begin(), records[end].end()) != "END") ++end;
    if (end + 7 + 800 > records.size()) return;
    for (size_t k = 0; k < 3; ++k)
      std::copy(records[end + 3 + k].begin(), records[end + 3 + k].end(), histogram.begin() + static_cast<std::ptrdiff_t>(836 * k));
    lines.assign(records.begin() + static_cast<std::ptrdiff_t>(end + 7), records.begin() + static_cast<std::ptrdiff_t>(end + 7 + 800));
    ok = true;
  }
};

template <bool kBitByBit>
void BM_DecodeFrameLines(benchmark::State& state) {
  static const FrameLines frame;
  auto decoder = std::make_unique<HuffmanFileDecoder>();
  if (!frame.ok || decoder->InitializeDecoder(frame.histogram.data()) != RC_SUCCESS) {
    state.SkipWithError("cannot read the frame");
    return;
  }
  unsigned char samples[836];
  for (auto _ : state) {
    for (const auto& line : frame.lines) {
      LONG length = static_cast<LONG>(line.size());
      if (kBitByBit)
        decoder->DecompressLineBitByBit(line.data(), samples, length, 836);
      else
        decoder->DecompressLine(line.data(), samples, length, 836);
      benchmark::DoNotOptimize(samples);
    }
  }
  state.SetBytesProcessed(state.iterations() * 800 * 836);
}

BENCHMARK(BM_DecodeFrameLines<false>)->Name("BM_DecodeFrameLines/FourBitsAtATime")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeFrameLines<true>)->Name("BM_DecodeFrameLines/BitByBit")->Unit(benchmark::kMillisecond);

}  // namespace
