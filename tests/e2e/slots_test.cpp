// The image-slot table: which slot a new image takes, slot threads made once and reused, the
// limit of 16, the minimise-button rule, and the return of a closed image's slot.
#include <gtest/gtest.h>

#include "formats/telescop.h"
#include "platform/os2.h"
#include "shell/process.h"
#include "shell/taveno.h"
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
    EXPECT_FALSE(r.forced);
  }
  pl::testdrv::Driver& d() { return run->driver(); }
  // Opens a file into the next free slot, as a retry after a chosen file does.
  void Open(const std::string& path, long from = 0) {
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
  for (int i = 0; i < 6; ++i) Open("/data/image" + std::to_string(i) + ".imq");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Status(i), TELESCOPE_IN_USE) << i;
  EXPECT_STREQ(Access::Slot(*w, 4).szName, "T0004");
  EXPECT_EQ(Access::Slot(*w, 4).szFileName, "/data/image4.imq");
  const size_t threads = ProgramThreads();
  Close(2);
  EXPECT_EQ(Status(2), TELESCOPE_AVAILABLE);
  EXPECT_TRUE(Access::Slot(*w, 2).szFileName.empty());
  TID tid = Access::Slot(*w, 2).tidThread;
  HWND area = d().FindById(1003, main);
  WinSetWindowText(area, "before");
  Open("/data/again.png");
  // Slot 2 again, on its own thread: no new thread and no "Processing...Please wait".
  EXPECT_EQ(Status(2), TELESCOPE_IN_USE);
  EXPECT_EQ(Access::Slot(*w, 2).tidThread, tid);
  EXPECT_EQ(ProgramThreads(), threads);
  EXPECT_EQ(d().Text(area), "before");
  // A first use of slot 6 makes its thread and says so.
  Open("/data/new.imq");
  EXPECT_EQ(Status(6), TELESCOPE_IN_USE);
  EXPECT_EQ(d().Text(area), "Processing...Please wait");
}

TEST_F(Slots, SixteenImagesAreTheLimit) {
  for (int i = 0; i < 16; ++i) Open("/data/f" + std::to_string(i) + ".imq");
  HWND area = d().FindById(1003, main);
  Open("/data/one-too-many.imq");
  EXPECT_EQ(d().Text(area), "The Maximum number of open images has been reached");
  EXPECT_TRUE(d().IsMenuItemEnabled(main, 100));
}

TEST_F(Slots, TheNinthImageDisablesMinimiseAndClosingLeavesIt) {
  HWND minmax = WinWindowFromID(main, FID_MINMAX);
  auto minimiseDisabled = [&] {
    return (WinSendMsg(minmax, MM_QUERYITEMATTR, MPFROM2SHORT(SC_MINIMIZE, TRUE), MIA_DISABLED) & MIA_DISABLED) != 0;
  };
  for (int i = 0; i < 8; ++i) Open("/data/f" + std::to_string(i) + ".imq");
  EXPECT_FALSE(minimiseDisabled());
  Open("/data/ninth.imq");
  EXPECT_TRUE(minimiseDisabled());
  WinPostMsg(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);  // refused from any source
  d().WaitIdle();
  EXPECT_FALSE(d().Info(main)->minimized);
  Close(0);
  Close(1);
  EXPECT_TRUE(minimiseDisabled());  // closing does not run the rule
  Open("/data/again.imq");          // eight in use now, with this one
  EXPECT_FALSE(minimiseDisabled());
}

TEST_F(Slots, AClosingForNoSlotChangesNothing) {
  Open("/data/a.imq");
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
  Open("/data/b.imq");
  EXPECT_EQ(Status(0), TELESCOPE_IN_USE);
  EXPECT_EQ(Access::Slot(*w, 0).szFileName, "/data/b.imq");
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
