// Decoding the real Voyager frame (800 lines of 836 samples) to its work file, as one ".IMQ"
// load does. Aim: no slower than 13 ms per decode.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "formats/huffman_file_decoder.h"
#include "shell/services/taveno.h"

namespace {

// The decoder writes a diagnostic line per record read (860 for the frame); they go to
// /dev/null while it runs (or to a pipe, for the comparison below), so the terminal's speed is
// not measured.
class StderrTo {
 public:
  explicit StderrTo(int fd) {
    std::fflush(stderr);
    saved_ = ::dup(2);
    if (fd >= 0) ::dup2(fd, 2);
  }
  ~StderrTo() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, 2);
      ::close(saved_);
    }
  }

 private:
  int saved_ = -1;
};

class StderrToNull {
 public:
  StderrToNull() : null_(::open("/dev/null", O_WRONLY | O_CLOEXEC)), to_(null_) {}
  ~StderrToNull() {
    if (null_ >= 0) ::close(null_);
  }

 private:
  int null_;
  StderrTo to_;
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

// The same decode with stderr going to a pipe (drained by a reader thread, as a terminal or a
// log collector would) and to /dev/null, in interleaved rounds in one process. The pipe/null
// ratio is the median of the rounds' ratios; each side's time is the decoding thread's processor
// time, so other engineers' load on the machine counts against neither side.
double ThreadSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

void BM_DecodeStderrPipeOverNull(benchmark::State& state) {
  const std::string archive = std::string(TAVENO_DATA_DIR) + "/voyager/c4369805.imq";
  std::string directory = (std::filesystem::temp_directory_path() / "taveno-bench-XXXXXX").string();
  int fds[2];
  int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (!::mkdtemp(directory.data()) || null < 0 || ::pipe2(fds, O_CLOEXEC) != 0) {
    state.SkipWithError("cannot make a temporary directory, /dev/null or a pipe");
    return;
  }
  std::thread reader([fd = fds[0]] {
    char sink[65536];
    while (::read(fd, sink, sizeof sink) > 0) {
    }
  });
  const std::string work = directory + "/tempimag";
  std::vector<double> ratios, pipeTimes, nullTimes;
  LONG rc = RC_SUCCESS;
  auto decodeTo = [&](int fd) {
    StderrTo to(fd);
    double start = ThreadSeconds();
    HuffmanFileDecoder decoder;
    rc = decoder.DecodeToFile(archive.c_str(), work.c_str());
    return ThreadSeconds() - start;
  };
  for (auto _ : state) {
    double toPipe = decodeTo(fds[1]);
    double toNull = decodeTo(null);
    if (rc != RC_SUCCESS) break;
    pipeTimes.push_back(toPipe);
    nullTimes.push_back(toNull);
    ratios.push_back(toPipe / toNull);
  }
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  ::close(null);
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
  if (rc != RC_SUCCESS) {
    state.SkipWithError(("decode failed: " + std::to_string(rc)).c_str());
    return;
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  state.counters["pipe_ms"] = 1e3 * median(pipeTimes);
  state.counters["null_ms"] = 1e3 * median(nullTimes);
  state.counters["pipe/null"] = median(ratios);
}

BENCHMARK(BM_DecodeStderrPipeOverNull)->Unit(benchmark::kMillisecond)->MinTime(1.0);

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
