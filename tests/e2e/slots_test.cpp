// The image-slot table: which slot a new image takes, slot threads made once and reused, the
// limit of 16, the minimise-button rule, and the return of a closed image's slot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <atomic>
#include <filesystem>

#include "formats/telescop.h"
#include "platform/os2.h"
#include "shell/process.h"
#include "shell/services/taveno.h"
#include "support/load_helpers.h"
#include "support/main_window_access.h"
#include "support/program.h"

std::string NextFilePatternFor(const std::string& path);
std::string NextImageDirectoryFor(const std::string& path);

namespace {

using Access = uiApplicationWindowTestAccess;

class Slots : public ::testing::Test {
 protected:
  void SetUp() override {
    run = std::make_unique<test::ProgramRun>();
    main = run->MainWindow();
    w = dynamic_cast<uiApplicationWindow*>(IWindow::windowWithHandle(main));
  }
  void TearDown() override {
    auto r = run->Exit();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.forced) << d().LayerLog();
  }
  pl::testdrv::Driver& d() { return run->driver(); }
  // Opens a link to the Voyager frame (named as given) into the next free slot, as a retry
  // after a chosen file does.
  void Open(const std::string& name, long from = 0) {
    const std::string path = run->dir().file(name);
    std::filesystem::remove(path);
    std::filesystem::create_symlink(std::string(TAVENO_DATA_DIR) + "/voyager/c4369805.img", path);
    Access::ChosenFile(*w) = path.c_str();
    Access::SlotIndex(*w) = from;
    WinPostMsg(main, WM_USER_START_PROCESSING, 0, 0);
    d().WaitIdle();
  }
  void Close(int slot) {
    WinPostMsg(main, WM_USER_CLOSE_IMAGE, 0, MPFROMP(Access::Slot(*w, slot).pTelescope));
    d().WaitIdle();
  }
  ULONG Status(int slot) { return Access::Slot(*w, slot).ulStatus; }
  size_t ProgramThreads() {
    size_t n = 0;
    for (auto& t : d().Threads()) n += t.program && !t.ended;
    return n;
  }
  std::unique_ptr<test::ProgramRun> run;
  HWND main = 0;
  uiApplicationWindow* w = nullptr;
};

TEST_F(Slots, TheLowestFreeSlotIsTakenAndItsThreadReused) {
  for (int i = 0; i < 6; ++i) Open("image" + std::to_string(i) + ".img");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Status(i), TELESCOPE_IN_USE) << i;
  EXPECT_STREQ(Access::Slot(*w, 4).szName, "T0004");
  EXPECT_EQ(Access::Slot(*w, 4).szFileName, run->dir().file("image4.img"));
  const size_t threads = ProgramThreads();
  Close(2);
  EXPECT_EQ(Status(2), TELESCOPE_AVAILABLE);
  EXPECT_TRUE(Access::Slot(*w, 2).szFileName.empty());
  TID tid = Access::Slot(*w, 2).tidThread;
  test::EventCounter processing(WM_USER_PROCESSING);
  processing.handleEventsFor(main);
  Open("again.img");
  // Slot 2 again, on its own thread: no new thread and no "Processing...Please wait".
  EXPECT_EQ(Status(2), TELESCOPE_IN_USE);
  EXPECT_EQ(Access::Slot(*w, 2).tidThread, tid);
  EXPECT_EQ(ProgramThreads(), threads);
  EXPECT_EQ(processing.count.load(), 0);
  // A first use of slot 6 makes its thread and says so.
  Open("new.img");
  EXPECT_EQ(Status(6), TELESCOPE_IN_USE);
  EXPECT_EQ(processing.count.load(), 1);
  processing.stopHandlingEventsFor(main);
}

TEST_F(Slots, SixteenImagesAreTheLimit) {
  for (int i = 0; i < 16; ++i) Open("f" + std::to_string(i) + ".img");
  HWND area = d().FindById(1003, main);
  Open("one-too-many.img");
  EXPECT_EQ(d().Text(area), "The Maximum number of open images has been reached");
  EXPECT_TRUE(d().IsMenuItemEnabled(main, 100));
}

TEST_F(Slots, TheNinthImageDisablesMinimiseAndClosingLeavesIt) {
  HWND minmax = WinWindowFromID(main, FID_MINMAX);
  auto minimiseDisabled = [&] {
    return (WinSendMsg(minmax, MM_QUERYITEMATTR, MPFROM2SHORT(SC_MINIMIZE, TRUE), MIA_DISABLED) & MIA_DISABLED) != 0;
  };
  for (int i = 0; i < 8; ++i) Open("f" + std::to_string(i) + ".img");
  EXPECT_FALSE(minimiseDisabled());
  Open("ninth.img");
  EXPECT_TRUE(minimiseDisabled());
  WinPostMsg(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);  // refused from any source
  d().WaitIdle();
  EXPECT_FALSE(d().Info(main)->minimized);
  Close(0);
  Close(1);
  EXPECT_TRUE(minimiseDisabled());  // closing does not run the rule
  Open("again.img");          // eight in use now, with this one
  EXPECT_FALSE(minimiseDisabled());
}

TEST_F(Slots, AClosingForNoSlotChangesNothing) {
  Open("a.img");
  int bogus = 0;
  WinPostMsg(main, WM_USER_CLOSE_IMAGE, 0, MPFROMP(&bogus));
  d().WaitIdle();
  EXPECT_EQ(Status(0), TELESCOPE_IN_USE);
  // A second close of one image releases its slot once.
  Telescope* t = Access::Slot(*w, 0).pTelescope;
  WinPostMsg(main, WM_USER_CLOSE_IMAGE, 0, MPFROMP(t));
  WinPostMsg(main, WM_USER_CLOSE_IMAGE, 0, MPFROMP(t));
  d().WaitIdle();
  EXPECT_EQ(Status(0), TELESCOPE_AVAILABLE);
  Open("b.img");
  EXPECT_EQ(Status(0), TELESCOPE_IN_USE);
  EXPECT_EQ(Access::Slot(*w, 0).szFileName, run->dir().file("b.img"));
}

TEST(SlotPatterns, TheNextDialogStartsWhereTheLastChoiceWas) {
  struct Row {
    const char* path;
    const char* pattern;
    const char* directory;
  };
  static const Row rows[] = {
      {"/data/voyager/c4369805.imq", "*.imq", "/data/voyager"},
      {"/data/saved/C4369805.PNG", "*.PNG", "/data/saved"},
      {"/data/x.ab", "*.ab ", "/data"},          // two characters: padded with a blank
      {"/data/x.jpeg", "*.jpe", "/data"},        // three characters at most
      {"/data/noextension", "*.IMQ", "/data"},   // no dot: the archive pattern
      {"/data/v1.2/noextension", "*.IMQ", "/data/v1.2"},  // a dot in a directory does not count
      {"standalone.lbl", "*.lbl", "standalone.lbl"},      // no separator: the whole path
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(NextFilePatternFor(row.path), row.pattern);
    EXPECT_EQ(NextImageDirectoryFor(row.path), row.directory);
  }
}

}  // namespace
