// Files that are no regular files, chosen as images: each is the file error at once (a FIFO
// would otherwise block the load forever), and the next load works.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>

#include "shell/services/taveno.h"
#include "support/load_helpers.h"

namespace {

const std::string kVoyager = std::string(TAVENO_DATA_DIR) + "/voyager/";

TEST(SpecialFiles, AreTheFileErrorAtOnceAndTheNextLoadWorks) {
  test::ProgramRun run;
  test::EventCounter fileErrors(WM_USER_IMAGE_FILE_ERROR);
  fileErrors.handleEventsFor(run.MainWindow());
  ASSERT_EQ(::mkfifo(run.dir().file("fifo.img").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(run.dir().file("fifo.IMQ").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(run.dir().file("fifo.PNG").c_str(), 0600), 0);
  ::mkdir(run.dir().file("folder.img").c_str(), 0700);
  const std::vector<std::pair<const char*, std::string>> rows = {
      {"a FIFO", run.dir().file("fifo.img")},
      {"a FIFO named as an archive image", run.dir().file("fifo.IMQ")},
      {"a FIFO named as a PNG file", run.dir().file("fifo.PNG")},
      {"a directory", run.dir().file("folder.img")},
      {"a device", "/dev/zero"},
  };
  for (const auto& [what, path] : rows) {
    SCOPED_TRACE(what);
    const int before = fileErrors.count;
    const auto start = std::chrono::steady_clock::now();
    auto& w = test::MainWindowObject(run);
    uiApplicationWindowTestAccess::ChosenFile(w) = path.c_str();
    uiApplicationWindowTestAccess::SlotIndex(w) = 0;
    WinPostMsg(run.MainWindow(), WM_USER_START_PROCESSING, 0, 0);
    // A load that blocked would never let the program fall idle within the bound.
    ASSERT_TRUE(run.driver().WaitUntil([&] { return fileErrors.count > before; }, 60000, 2000));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    RecordProperty(std::string("ms: ") + what, static_cast<int>(took.count()));
    run.driver().WaitIdle();
    EXPECT_EQ(test::SlotOf(run, 0).ulStatus, TELESCOPE_AVAILABLE);
  }
  test::OpenIntoSlot(run, kVoyager + "c4369805.img");
  EXPECT_EQ(test::SlotOf(run, 0).ulStatus, TELESCOPE_IN_USE);
  fileErrors.stopHandlingEventsFor(run.MainWindow());
  EXPECT_FALSE(run.Exit().forced);
}

}  // namespace
