// The main window as a user meets it: its layout, its menu, its colour warning, Exit, Close,
// its exception box and the refusal of a second instance.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

#include "platform/help/ihelp.h"
#include "platform/help/viewer.h"
#include "platform/iclui.h"
#include "platform/testdrv/dialogs_access.h"
#include "platform/os2.h"
#include "platform/thread/semaphores_internal.h"
#include "shell/services/memmgr.h"
#include "shell/services/taveno.h"
#include "shell/services/taveno_configuration.h"
#include "support/load_helpers.h"
#include "support/main_window_access.h"
#include "support/program.h"

namespace {

using Access = uiApplicationWindowTestAccess;

uiApplicationWindow& MainWindowOf(test::ProgramRun& run) {
  auto* w = dynamic_cast<uiApplicationWindow*>(IWindow::windowWithHandle(run.MainWindow()));
  EXPECT_NE(w, nullptr);
  return *w;
}

TEST(MainWindow, LayoutFollowsTheScreen) {
  struct Row {
    int32_t width, height;
    pl::Rect frame;           // the main window on the desktop
    pl::Rect notebookFrame;   // frame 1049
    LONG notebookWidth, notebookHeight;
  };
  // Frames start 40 pels up on screens of 480 lines or less, else 100; they are the full-screen
  // width wide and reach the top. The notebook frame starts at (bw, bh); the notebook then sizes
  // it to its pages: the band's page (500, 650, 800 or 900 x 242) + the backing page's allowance
  // (8, 33) + the tabs and binding (88, 54) + the frame's (8, 31).
  static const Row rows[] = {
      {640, 480, {0, 40, 640, 440}, {4, 4, 604, 360}, 580, 350},
      {800, 600, {0, 100, 800, 500}, {4, 4, 754, 360}, 690, 365},
      {1024, 768, {0, 100, 1024, 668}, {4, 4, 904, 360}, 800, 365},
      {1280, 1200, {0, 100, 1280, 1100}, {4, 4, 1004, 360}, 800, 365},  // taller than 1024: the last band
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
    test::ProgramRun run({row.width, row.height, 256});
    auto& d = run.driver();
    auto& w = MainWindowOf(run);
    EXPECT_EQ(d.Info(run.MainWindow())->rect, row.frame);
    IFrameWindow* nb = Access::NotebookFrame(w);
    auto nbInfo = d.Info(nb->handle());
    EXPECT_EQ(nbInfo->rect, row.notebookFrame);
    EXPECT_FALSE(nbInfo->visible);  // hidden until the first View Port
    EXPECT_EQ(nbInfo->text, "TAVENO Control Panel");
    EXPECT_EQ(Access::NotebookWidth(w), row.notebookWidth);
    EXPECT_EQ(Access::NotebookHeight(w), row.notebookHeight);
    EXPECT_EQ(run.Exit().exitCode, 0);
  }
}

TEST(MainWindow, MosaicAreaAndClientRegionAt1024x768) {
  test::ProgramRun run;
  auto& w = MainWindowOf(run);
  RECTL area = Access::MosaicArea(w);
  EXPECT_EQ(pl::Rect::fromRectl(area), (pl::Rect{4, 109, 1028, 589}));
  LONG box[8];
  w.ClientRegion(box);
  const LONG expected[8] = {4, 24, 1032, 613, 0, 581, 1020, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(box[i], expected[i]) << "box[" << i << "]";
  run.Exit();
}

TEST(MainWindow, MenuBarAndInformationArea) {
  test::ProgramRun run;
  auto& d = run.driver();
  HWND main = run.MainWindow();
  for (USHORT item : {100, 101, 104, 107, 108, 109}) EXPECT_TRUE(d.IsMenuItemEnabled(main, item)) << item;
  HWND area = d.FindById(1003, main);
  ASSERT_NE(area, 0u);
  auto info = d.Info(area);
  EXPECT_EQ(info->rect.cy, 20);  // a menu-high extension below the client
  EXPECT_EQ(info->rect.y, 104);
  // The client area is black.
  EXPECT_EQ(d.PixelAt(500, 400), 0x000000u);
  run.Exit();
}

TEST(MainWindow, WarnsWhenTheScreenDoesNotShow256Colours) {
  struct Row {
    uint32_t colors;
    const char* text;
  };
  static const Row rows[] = {
      {16, "TAVENO is not optimized to work in [16] color video mode \n"},
      {256, ""},
      {65536, "TAVENO is not optimized to work in [65536] color video mode \n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.colors);
    test::ProgramRun run({1024, 768, row.colors});
    auto& d = run.driver();
    EXPECT_EQ(d.Text(d.FindById(1003, run.MainWindow())), row.text);
    auto tones = d.Tones();
    if (*row.text) {
      ASSERT_EQ(tones.size(), 1u);
      EXPECT_EQ(tones[0].frequency, 2000u);
      EXPECT_EQ(tones[0].duration, 300u);
      EXPECT_EQ(tones[0].tid, 1u);
    } else {
      EXPECT_TRUE(tones.empty());
    }
    run.Exit();
  }
}

TEST(MainWindow, HelpFromF1AndFromTheMenuItem) {
  test::ProgramRun run;
  auto& d = run.driver();
  d.Key(IKeyboardEvent::f1);
  d.WaitIdle();
  d.ChooseMenuItem(run.MainWindow(), 109);
  d.WaitIdle();
  auto requests = d.HelpRequests();
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& r : requests) {
    EXPECT_EQ(r.frameId, 1001u);
    EXPECT_EQ(r.panel, 11000u);  // the first of window 1001's two rows
    EXPECT_EQ(r.title, "TAVENO Help");
    EXPECT_EQ(r.library, run.dir().file("TAVENO.HLP"));
  }
  // The help library beside the program has the panel: the viewer shows its text.
  ASSERT_TRUE(pl::testdrv::WaitForHelpViewer(d));
  auto viewers = pl::testdrv::HelpViewers();
  ASSERT_EQ(viewers.size(), 1u);
  EXPECT_EQ(viewers[0].panelTitle, "The TAVENO main window");
  EXPECT_NE(viewers[0].text.find("View Port opens an image"), std::string::npos) << viewers[0].text;
  run.Exit();
}

TEST(MainWindow, TheShippedHelpLibraryHasATextForEveryPanelOfItsTables) {
  test::ProgramRun run;  // the program registers its help tables
  const std::set<ULONG> panels = pl::help::PanelsOf(501);
  ASSERT_GE(panels.size(), 7u);
  const std::string library = run.dir().file("TAVENO.HLP");
  for (ULONG panel : panels) {
    SCOPED_TRACE(panel);
    std::string title, text;
    ASSERT_TRUE(pl::help::FindPanel({library}, panel, title, text));
    EXPECT_FALSE(title.empty());
    EXPECT_GT(text.size(), 150u);  // a few sentences: what the window is for, its keys or commands
  }
  run.Exit();
}

// A stand-in for a slot thread: an object window and a message loop, as the slot's own.
class FakeSlotThread : public IThreadFn {
 public:
  explicit FakeSlotThread(TelescopeInterface& record) : record_(record) {}
  void run() override {
    IObjectWindow window;
    record_.pObjectWindow = &window;
    IApplication::current().run();
    record_.pObjectWindow = nullptr;
  }

 private:
  TelescopeInterface& record_;
};

TEST(MainWindow, ExitEndsEveryWorkerOnItsOwn) {
  test::ProgramRun run;
  auto& d = run.driver();
  auto& w = MainWindowOf(run);
  for (int i = 0; i < 3; ++i) {
    TelescopeInterface& slot = Access::Slot(w, i);
    slot.ulStatus = TELESCOPE_IN_USE;
    slot.pThread = new IThread(new FakeSlotThread(slot));
  }
  d.WaitIdle();
  const int64_t before = d.Now();
  auto result = run.Exit();
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_FALSE(result.forced);
  EXPECT_TRUE(result.threadsLeft.empty());
  EXPECT_LT(d.Now() - before, 1000);  // well inside the layer's bound of 10 s
  for (const auto& t : d.Threads()) EXPECT_TRUE(!t.program || t.ended) << t.tid;
  EXPECT_EQ(d.LayerLog().find("ending the process"), std::string::npos);
}

// A program thread that Exit has to wait for until the test lets it end.
class HeldThread : public IThreadFn {
 public:
  explicit HeldThread(HEV release) : release_(release) {}
  void run() override { DosWaitEventSem(release_, SEM_INDEFINITE_WAIT); }

 private:
  HEV release_;
};

// While Exit waits for the other threads, the information area says so and every item of the
// menu bar is disabled.
TEST(MainWindow, ExitShowsItsTextAndDisablesTheMenu) {
  test::ProgramRun run;
  auto& d = run.driver();
  HEV release = 0;
  ASSERT_EQ(DosCreateEventSem(nullptr, &release, 0, FALSE), NO_ERROR);
  IThread held(new HeldThread(release));
  d.WaitIdle();
  for (USHORT item : {100, 101, 104, 107, 108}) EXPECT_TRUE(d.IsMenuItemEnabled(run.MainWindow(), item)) << item;
  ASSERT_TRUE(d.ChooseMenuItem(run.MainWindow(), 108));
  d.WaitIdle(500);  // well inside Exit's bound on the other threads' end
  ASSERT_TRUE(WinIsWindow(0, run.MainWindow()));
  EXPECT_EQ(d.Text(d.FindById(1003, run.MainWindow())), MessageTable[MSG_EXIT_CLEANUP]);
  for (USHORT item : {100, 101, 104, 107, 108}) EXPECT_FALSE(d.IsMenuItemEnabled(run.MainWindow(), item)) << item;
  DosPostEventSem(release);
  auto result = d.WaitForExit();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_FALSE(result.forced);
}

// F3 in viewing mode minimises the information notebook when it shows and brings it back, on
// top and with the focus, when it does not; before the first View Port it does nothing.
TEST(MainWindow, F3TogglesTheNotebook) {
  test::ProgramRun run;
  auto& d = run.driver();
  const HWND notebook = d.FindById(1049);
  ASSERT_NE(notebook, 0u);
  WinSetFocus(HWND_DESKTOP, run.MainWindow());
  d.Key(IKeyboardEvent::f3);
  d.WaitIdle();
  EXPECT_FALSE(d.Info(notebook)->visible);  // idle mode: nothing
  ASSERT_TRUE(d.ChooseMenuItem(run.MainWindow(), 100));  // View Port shows the notebook
  d.WaitIdle();
  d.Key(IKeyboardEvent::esc);  // the file dialog is cancelled; the mode stays
  d.WaitIdle();
  ASSERT_TRUE(d.Info(notebook)->showing);
  WinSetFocus(HWND_DESKTOP, run.MainWindow());
  d.Key(IKeyboardEvent::f3);
  d.WaitIdle();
  EXPECT_TRUE(d.Info(notebook)->minimized);
  WinSetFocus(HWND_DESKTOP, run.MainWindow());
  d.Key(IKeyboardEvent::f3);
  d.WaitIdle();
  auto shown = d.Info(notebook);
  EXPECT_FALSE(shown->minimized);
  EXPECT_TRUE(shown->showing);
  EXPECT_TRUE(shown->active);
  EXPECT_EQ(run.Exit().exitCode, 0);
}

// An exception at the top of a slot thread shows the exception box with the slot thread's id
// and reason, and the process ends with 1 once it is answered.
TEST(MainWindow, ExceptionBoxOfASlotThread) {
  test::ProgramRun run;
  auto& d = run.driver();
  pTavenoConfiguration->SetTempWorkFileLocation(run.dir().path());
  // The readers' file buffers all taken: the reader made for the load throws.
  while (pMemoryManager->AllocateMemoryBlock(ALLOC_FILE_BUFFER, 1)) {
  }
  test::OpenIntoSlot(run, std::string(TAVENO_DATA_DIR) + "/voyager/c4369805.img");
  auto box = d.OpenMessageBox();
  ASSERT_TRUE(box);
  const std::string prefix = "TAVENO\n\nEXCEPTION AT: \nteleres.cpp";
  EXPECT_EQ(box->text.substr(0, prefix.size()), prefix);
  const std::string suffix = "\n\nIN THREAD: [" + std::to_string(test::SlotOf(run, 0).tidThread) +
                             "]\n\nREASON: \nUnable to allocate file buffer for image processing";
  ASSERT_GT(box->text.size(), suffix.size());
  EXPECT_EQ(box->text.substr(box->text.size() - suffix.size()), suffix);
  EXPECT_TRUE(box->style & MB_ERROR);
  d.AnswerMessageBox(MBID_OK);
  EXPECT_EQ(d.WaitForExit().exitCode, 1);
}

TEST(MainWindow, CloseEndsAtOnce) {
  test::ProgramRun run;
  auto& d = run.driver();
  auto& w = MainWindowOf(run);
  TelescopeInterface& slot = Access::Slot(w, 0);
  slot.ulStatus = TELESCOPE_IN_USE;
  slot.pThread = new IThread(new FakeSlotThread(slot));
  d.WaitIdle();
  const int64_t before = d.Now();
  d.CloseFromHost();
  // The main loop ends at once, without telling the workers: they end with the process.
  ASSERT_TRUE(d.WaitUntil([] { return pl::process::Result().ended; }));
  EXPECT_EQ(d.Now(), before);
  auto result = d.WaitForExit();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_FALSE(result.forced);
}

TEST(MainWindow, ExceptionBoxWhenTheMosaicMutexCannotBeMade) {
  test::TempDir dir;
  pl::testdrv::Options o;
  o.programPath = dir.file("taveno");
  o.beforeProgram = [] { pl::sem::FailNextMutexCreates(1); };
  pl::testdrv::Driver d(o);
  d.Start(TavenoMain);
  d.WaitIdle();
  auto box = d.OpenMessageBox();
  ASSERT_TRUE(box);
  const std::string prefix = "TAVENO\n\nEXCEPTION AT: \nprocess.cppuiApplicationWindow::uiApplicationWindow(long unsigned int)";
  EXPECT_EQ(box->text.substr(0, prefix.size()), prefix);
  const std::string suffix = "\n\nIN THREAD: [1]\n\nREASON: \nUnable to create MOSAIC THREAD SEMAPHORE";
  ASSERT_GT(box->text.size(), suffix.size());
  EXPECT_EQ(box->text.substr(box->text.size() - suffix.size()), suffix);
  EXPECT_TRUE(box->style & MB_ERROR);
  d.AnswerMessageBox(MBID_OK);
  auto result = d.WaitForExit();
  EXPECT_EQ(result.exitCode, 1);  // a fatal exception is reported as a failure
}

// The real program, twice: the second instance meets the first's mosaic mutex.
TEST(MainWindow, ASecondInstanceIsRefused) {
  test::TempDir dir;
  const std::string binary = std::string(TAVENO_BINARY_DIR) + "/taveno";
  ASSERT_TRUE(std::filesystem::exists(binary));
  auto launch = [&](bool autoAnswer, const std::string& log) {
    pid_t pid = fork();
    if (pid == 0) {
      setenv("PLATFORM_BACKEND", "headless", 1);
      setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
      setenv("HOME", dir.path().c_str(), 1);
      if (autoAnswer) setenv("PLATFORM_AUTO_ANSWER", "1", 1);
      FILE* f = freopen(log.c_str(), "w", stderr);
      (void)f;
      execl(binary.c_str(), binary.c_str(), nullptr);
      _exit(127);
    }
    return pid;
  };
  pid_t first = launch(false, dir.file("first.log"));
  // The first instance holds the name once its lock file is locked.
  bool held = false;
  for (int i = 0; i < 200 && !held; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
      held |= e.path().filename().string().find("taveno-sem-") == 0;
  }
  ASSERT_TRUE(held);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  pid_t second = launch(true, dir.file("second.log"));
  int status = 0;
  waitpid(second, &status, 0);
  kill(first, SIGTERM);
  waitpid(first, nullptr, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::string log = test::ReadFile(dir.file("second.log"));
  EXPECT_NE(log.find("Unable to create MOSAIC THREAD SEMAPHORE"), std::string::npos) << log;
}

}  // namespace
