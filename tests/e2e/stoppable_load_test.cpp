// Exit, or Close of the program's window, while a long load runs, on the real clock: the load
// stops between its chunks and reads, so the program ends within the bound with exit code 0, and
// the stopped load leaves no work file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

#include "shell/services/taveno.h"
#include "support/load_helpers.h"
#include "tests/formats/png_test_support.h"

namespace {

namespace fs = std::filesystem;

// zlib's CRC of `count` zero bytes following what `crc` covers, built up by doubling.
uLong CrcWithZeros(uLong crc, uint64_t count) {
  const Bytef zero = 0;
  uLong zeros = crc32(0, &zero, 1);  // the CRC of `length` zeros
  z_off_t length = 1;
  for (; count; count >>= 1, zeros = crc32_combine(zeros, zeros, length), length *= 2)
    if (count & 1) crc = crc32_combine(crc, zeros, length);
  return crc;
}

// A PNG that takes long to read: a small interlaced image, then twelve private chunks of almost
// 2 GiB that the decoder reads through before its end (24 GB in all, a sparse file that takes no
// room): a load of it lasts many seconds.
std::string LongLoad(const test::TempDir& dir) {
  const uint32_t side = 64;
  png_test::Bytes pixels(size_t{side} * side);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
  const std::string path = dir.file("long.png");
  png_test::LibpngEncode(path, side, side, PNG_COLOR_TYPE_GRAY, pixels, true, 1);
  png_test::Bytes image = png_test::ReadFileBytes(path);
  const png_test::Bytes end(image.end() - 12, image.end());  // IEND
  image.erase(image.end() - 12, image.end());
  constexpr uint32_t kChunkBytes = (1u << 31) - 8192;
  const Bytef type[4] = {'s', 'l', 'O', 'W'};  // ancillary, private, not safe to copy: read through
  const uLong crc = CrcWithZeros(crc32(0, type, 4), kChunkBytes);
  const uint8_t head[8] = {kChunkBytes >> 24, (kChunkBytes >> 16) & 0xFF, (kChunkBytes >> 8) & 0xFF, kChunkBytes & 0xFF,
                           type[0], type[1], type[2], type[3]};
  const uint8_t tail[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(image.data(), 1, image.size(), f);
  for (int i = 0; i < 12; ++i) {
    std::fwrite(head, 1, 8, f);
    std::fseek(f, kChunkBytes, SEEK_CUR);  // a hole: zeros
    std::fwrite(tail, 1, 4, f);
  }
  std::fwrite(end.data(), 1, end.size(), f);
  std::fclose(f);
  return path;
}

// The work files of loads anywhere under `dir` (the run's private directories included).
std::vector<std::string> WorkFilesUnder(const std::string& dir) {
  std::vector<std::string> found;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(dir, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name == "tempimag" || name == "temptext" || name.rfind("pngpass", 0) == 0) found.push_back(it->path().string());
  }
  return found;
}

// Waits on the real clock until the load has opened the file: it is under way and holds the
// slot's thread.
bool WaitUntilOpen(const std::string& path) {
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < bound) {
    std::error_code error;
    for (auto it = fs::directory_iterator("/proc/self/fd", error); !error && it != fs::directory_iterator();
         it.increment(error)) {
      std::error_code unreadable;
      if (fs::read_symlink(it->path(), unreadable) == fs::path(path)) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

struct EndingCase {
  const char* why;
  std::function<void(test::ProgramRun&)> end;
};

// Exit waits at most 300 ms here for the other threads, and after Close the test waits 5 s (the
// program itself gives its workers 2 s): a load that went on would last far longer.
TEST(StoppableLoad, TheProgramEndedDuringALongLoadEndsInBoundWithCodeZero) {
  const EndingCase cases[] = {
      {"Exit from the menu", [](test::ProgramRun& run) { run.driver().ChooseMenuItem(run.MainWindow(), 108); }},
      {"the program window's close button", [](test::ProgramRun& run) { run.driver().CloseFromHost(); }},
  };
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.why);
    test::ProgramOptions options;
    options.exitWaitMs = 300;
    options.realClock = true;
    test::ProgramRun run(options);
    const std::string path = LongLoad(run.dir());
    auto& w = test::MainWindowObject(run);
    uiApplicationWindowTestAccess::ChosenFile(w) = path.c_str();
    uiApplicationWindowTestAccess::SlotIndex(w) = 0;
    WinPostMsg(run.MainWindow(), WM_USER_START_PROCESSING, 0, 0);
    ASSERT_TRUE(WaitUntilOpen(path));
    c.end(run);
    const pl::process::SessionResult result = run.driver().WaitForExit(5000);
    EXPECT_FALSE(result.forced);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(WorkFilesUnder(run.Directory("work")), std::vector<std::string>());
  }
}

}  // namespace
