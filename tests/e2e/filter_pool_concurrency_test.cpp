// The filter-thread pool: hand-out order, give-back, a fifth request, and many images filtering
// at once while the main thread takes the slots back.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "filters/filter_service_thread.h"
#include "platform/os2.h"
#include "shell/process.h"
#include "shell/services/taveno.h"
#include "shell/services/taveno_configuration.h"
#include "support/load_helpers.h"
#include "support/main_window_access.h"
#include "support/program.h"

namespace {

// A stand-in for an image window: a thread with a window that waits for its filter's report.
class FakeImage : public IThreadFn {
 public:
  FakeImage(uiApplicationWindow* main, int runs, std::atomic<int>& done, std::atomic<int>& failures)
      : main_(main), runs_(runs), done_(done), failures_(failures) {}
  void run() override {
    IObjectWindow window;
    std::vector<BYTE> source(64 * 64, 7), target(64 * 64, 0);
    for (int i = 0; i < runs_; ++i) {
      FILTER_THREAD_SLOT* slot = nullptr;
      while (!(slot = main_->AvailableFilterThread())) DosSleep(1);  // all busy: try again
      IMAGE_FILTER_REQUEST& r = slot->Request;
      r.hwndImage = window.handle();
      r.bOperation = i % 2 ? OPERATION_CONTRAST : OPERATION_CONVOLUTION;
      r.pbSource = source.data();
      r.pbTarget = target.data();
      r.ulWidth = r.ulHeight = 64;
      const ULONG index = r.ulSlot;
      r.pServiceWindow->postEvent(WM_USER_START_PROCESSING, 0, MPFROMP(&r));
      QMSG q;
      while (WinGetMsg(0, &q, 0, 0, 0)) {
        if (q.msg == WM_USER_FILTER_DONE) break;
        WinDispatchMsg(0, &q);
      }
      if (target[100] != 7) failures_++;
      target.assign(target.size(), 0);
      WinPostMsg(main_->handle(), WM_USER_FILTER_DONE, 0, MPFROMLONG(index));  // the slot goes back
      done_++;
    }
  }

 private:
  uiApplicationWindow* main_;
  int runs_;
  std::atomic<int>& done_;
  std::atomic<int>& failures_;
};

// Runs a function on a program thread of the session and waits for it.
void OnProgramThread(pl::testdrv::Driver& d, std::function<void()> fn) {
  std::atomic<bool> finished{false};
  struct Fn : IThreadFn {
    std::function<void()> f;
    std::atomic<bool>& flag;
    Fn(std::function<void()> g, std::atomic<bool>& done) : f(std::move(g)), flag(done) {}
    void run() override {
      f();
      flag = true;
    }
  };
  IThread t(new Fn(std::move(fn), finished));
  ASSERT_TRUE(d.WaitUntil([&] { return finished.load(); }));
}

TEST(FilterPool, HandOutOrderAndGiveBack) {
  test::ProgramRun run;
  auto& d = run.driver();
  uiApplicationWindow* main = &test::MainWindowObject(run);
  std::vector<FILTER_THREAD_SLOT*> taken;
  OnProgramThread(d, [&] {
    for (int i = 0; i < 5; ++i) taken.push_back(main->AvailableFilterThread());
  });
  ASSERT_EQ(taken.size(), 5u);
  for (ULONG i = 0; i < 4; ++i) {
    ASSERT_NE(taken[i], nullptr);
    EXPECT_EQ(taken[i]->Request.ulSlot, i);
    EXPECT_EQ(taken[i]->bSlotState, FILTER_SLOT_BUSY);
    EXPECT_EQ(taken[i]->Request.bState.load(), REQUEST_ARMED);
    EXPECT_NE(taken[i]->Request.pServiceWindow, nullptr);  // usable as soon as it is handed out
  }
  EXPECT_EQ(taken[4], nullptr);  // the fifth finds all busy
  const TID firstThread = taken[0]->Request.tidService;
  // Slots 0 and 1 given back (a cancel leaves the request armed): slot 0 is taken again, on
  // its existing thread.
  WinPostMsg(main->handle(), WM_USER_FILTER_CANCELLED, 0, MPFROMLONG(1));
  WinPostMsg(main->handle(), WM_USER_FILTER_DONE, 0, MPFROMLONG(0));
  WinPostMsg(main->handle(), WM_USER_FILTER_HALTED, 0, MPFROMLONG(9));  // no such slot: ignored
  d.WaitIdle();
  EXPECT_EQ(taken[0]->bSlotState, FILTER_SLOT_IDLE);
  EXPECT_EQ(taken[1]->bSlotState, FILTER_SLOT_IDLE);
  EXPECT_EQ(taken[1]->Request.bState.load(), REQUEST_ARMED);
  FILTER_THREAD_SLOT* again = nullptr;
  OnProgramThread(d, [&] { again = main->AvailableFilterThread(); });
  EXPECT_EQ(again, taken[0]);
  EXPECT_EQ(again->Request.tidService, firstThread);
  auto r = run.Exit();  // four busy filter threads end on their own
  EXPECT_FALSE(r.forced);
  EXPECT_EQ(r.exitCode, 0);
}

// Once Exit has told the filter threads to end, an image thread asking for a slot gets none, so
// no thread is started or armed that nobody stops.
TEST(FilterPool, NoHandOutOnceTheThreadsWereToldToEnd) {
  test::ProgramRun run;
  auto& d = run.driver();
  uiApplicationWindow* main = &test::MainWindowObject(run);
  FILTER_THREAD_SLOT* before = nullptr;
  FILTER_THREAD_SLOT* after = reinterpret_cast<FILTER_THREAD_SLOT*>(1);
  OnProgramThread(d, [&] {
    before = main->AvailableFilterThread();
    WinPostMsg(main->handle(), WM_USER_FILTER_DONE, 0, MPFROMLONG(0));
  });
  ASSERT_NE(before, nullptr);
  d.WaitIdle();
  ASSERT_EQ(before->bSlotState, FILTER_SLOT_IDLE);  // given back: free to be handed out again
  OnProgramThread(d, [&] {
    main->ShutdownFilterThreads();
    after = main->AvailableFilterThread();
  });
  EXPECT_EQ(after, nullptr);
  EXPECT_EQ(before->Request.pServiceThread, nullptr);
  EXPECT_EQ(before->bSlotState, FILTER_SLOT_IDLE);
  auto r = run.Exit();
  EXPECT_FALSE(r.forced);
  EXPECT_EQ(r.exitCode, 0);
}

// Closing an image halts the requests handed to it while they are busy; another image's request,
// and a slot already given back whose request still names the image, stay as they are (that
// request must not stop before its next run).
TEST(FilterPool, ClosingAnImageHaltsOnlyItsBusyRequests) {
  test::ProgramRun run;
  auto& d = run.driver();
  pTavenoConfiguration->SetTempWorkFileLocation(run.dir().path());
  uiApplicationWindow* main = &test::MainWindowObject(run);
  const std::string voyager = std::string(TAVENO_DATA_DIR) + "/voyager/c4369805.img";
  test::OpenIntoSlot(run, voyager);
  test::OpenIntoSlot(run, voyager);
  const HWND closing = test::SlotOf(run, 0).hwndImageWindow, staying = test::SlotOf(run, 1).hwndImageWindow;
  ASSERT_NE(closing, 0u);
  ASSERT_NE(staying, 0u);
  FILTER_THREAD_SLOT *mine = nullptr, *other = nullptr, *idle = nullptr;
  OnProgramThread(d, [&] {
    mine = main->AvailableFilterThread();
    other = main->AvailableFilterThread();
    idle = main->AvailableFilterThread();
  });
  ASSERT_TRUE(mine && other && idle);
  mine->Request.hwndImage = closing;  // as the image windows fill them
  other->Request.hwndImage = staying;
  WinPostMsg(main->handle(), WM_USER_FILTER_CANCELLED, 0, MPFROMLONG(idle->Request.ulSlot));
  d.WaitIdle();
  ASSERT_EQ(idle->bSlotState, FILTER_SLOT_IDLE);
  idle->Request.hwndImage = closing;
  WinPostMsg(closing, WM_SYSCOMMAND, SC_CLOSE, 0);
  d.WaitIdle();
  EXPECT_EQ(mine->Request.bState.load(), REQUEST_HALT);
  EXPECT_EQ(other->Request.bState.load(), REQUEST_ARMED);
  EXPECT_EQ(idle->Request.bState.load(), REQUEST_ARMED);
  auto r = run.Exit();
  EXPECT_FALSE(r.forced);
}

TEST(FilterPool, ManyImagesFilterAtOnce) {
  test::ProgramRun run;
  auto& d = run.driver();
  uiApplicationWindow* main = &test::MainWindowObject(run);
  std::atomic<int> done{0}, failures{0};
  constexpr int kImages = 6, kRuns = 25;
  std::vector<std::unique_ptr<IThread>> images;
  for (int i = 0; i < kImages; ++i) images.push_back(std::make_unique<IThread>(new FakeImage(main, kRuns, done, failures)));
  ASSERT_TRUE(d.WaitUntil([&] { return done.load() == kImages * kRuns; }, 600000, 60000));
  d.WaitIdle();
  EXPECT_EQ(failures.load(), 0);
  // No slot is left busy once every report is handled.
  OnProgramThread(d, [&] {
    std::vector<FILTER_THREAD_SLOT*> all;
    for (int i = 0; i < 4; ++i) all.push_back(main->AvailableFilterThread());
    for (auto* s : all) EXPECT_NE(s, nullptr);
  });
  for (auto& t : images) WinPostQueueMsg(t->messageQueue(), WM_QUIT, 0, 0);
  auto r = run.Exit();
  EXPECT_FALSE(r.forced);
}

}  // namespace
