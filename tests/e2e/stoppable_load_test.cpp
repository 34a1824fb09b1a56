// Exit while a long load runs, on the real clock: the load stops between its chunks, so the
// program ends within Exit's bound with exit code 0.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "shell/services/taveno.h"
#include "support/load_helpers.h"
#include "tests/formats/png_test_support.h"

namespace {

// An interlaced grey PNG of 4096 x 4096: its decode (seven pass files and their merge) takes
// far longer than the bound the test gives Exit.
std::string LongLoad(const test::TempDir& dir) {
  const uint32_t side = 4096;
  png_test::Bytes pixels(size_t{side} * side);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
  const std::string path = dir.file("long.png");
  png_test::LibpngEncode(path, side, side, PNG_COLOR_TYPE_GRAY, pixels, true, 1);
  return path;
}

TEST(StoppableLoad, ExitWhileALongLoadRunsEndsInBoundWithCodeZero) {
  test::ProgramOptions options;
  options.exitWaitMs = 150;
  options.realClock = true;
  test::ProgramRun run(options);
  const std::string path = LongLoad(run.dir());
  auto& w = test::MainWindowObject(run);
  uiApplicationWindowTestAccess::ChosenFile(w) = path.c_str();
  uiApplicationWindowTestAccess::SlotIndex(w) = 0;
  WinPostMsg(run.MainWindow(), WM_USER_START_PROCESSING, 0, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the load is under way
  const auto start = std::chrono::steady_clock::now();
  const pl::process::SessionResult result = run.Exit();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_FALSE(result.forced);
  EXPECT_EQ(result.exitCode, 0);
  RecordProperty("exit_ms", static_cast<int>(took.count()));
}

}  // namespace
