// Message delivery across threads: order, sends served while waiting, stale handles, WM_QUIT in
// modal loops, and timers on the virtual clock.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <vector>

#include "platform/dialogs/modal.h"
#include "platform/iclui.h"
#include "platform/os2.h"
#include "support/session.h"

namespace {

constexpr ULONG kMsgData = WM_USER + 1;
constexpr ULONG kMsgAsk = WM_USER + 2;
constexpr ULONG kMsgAnswer = WM_USER + 3;

// A handler that answers one message id with a function.
class FunctionHandler : public IHandler {
 public:
  FunctionHandler(ULONG id, std::function<MRESULT(IEvent&)> fn) : id_(id), fn_(std::move(fn)) {}
  Boolean dispatchHandlerEvent(IEvent& e) override {
    if (e.eventId() != id_) return false;
    e.setResult(fn_(e));
    return true;
  }

 private:
  ULONG id_;
  std::function<MRESULT(IEvent&)> fn_;
};

// A program thread that runs the body, then its message loop until WM_QUIT, then whatever
// teardown the body returned.
class LoopThread : public IThreadFn {
 public:
  using Teardown = std::function<void()>;
  explicit LoopThread(std::function<Teardown()> body) : body_(std::move(body)) {}
  void run() override {
    Teardown teardown = body_();
    IApplication::current().run();
    if (teardown) teardown();
  }

 private:
  std::function<Teardown()> body_;
};

using Threads = std::vector<std::unique_ptr<IThread>>;

void RunLoopUntil(const std::function<bool()>& done) {
  pl::dialogs::RunModalLoop(done);
}

// A one-time signal between threads, through an event semaphore (its wait serves sends).
class Signal {
 public:
  Signal() { DosCreateEventSem(nullptr, &hev_, 0, FALSE); }
  ~Signal() { DosCloseEventSem(hev_); }
  void Post() { DosPostEventSem(hev_); }
  void Wait() { DosWaitEventSem(hev_, SEM_INDEFINITE_WAIT); }

 private:
  HEV hev_ = 0;
};

TEST(Messages, PostsFromEachThreadArriveInTheirOrder) {
  constexpr int kPosters = 3, kEach = 2000;
  std::atomic<int> failures{0};
  auto d = test::StartSession([&] {
    IObjectWindow target;
    std::vector<int> last(kPosters, -1);
    int received = 0;
    FunctionHandler h(kMsgData, [&](IEvent& e) {
      int poster = static_cast<int>(e.parameter1().asUnsignedLong());
      int seq = static_cast<int>(e.parameter2().asUnsignedLong());
      if (seq != last[poster] + 1) failures++;
      last[poster] = seq;
      ++received;
      return 0;
    });
    h.handleEventsFor(&target);
    HWND hwnd = target.handle();
    Threads posters;
    for (int p = 0; p < kPosters; ++p)
      posters.push_back(std::make_unique<IThread>(new LoopThread([hwnd, p]() -> LoopThread::Teardown {
        for (int i = 0; i < kEach; ++i) WinPostMsg(hwnd, kMsgData, p, i);
        return nullptr;
      })));
    RunLoopUntil([&] { return received == kPosters * kEach; });
    h.stopHandlingEventsFor(&target);
    for (auto& t : posters) WinPostQueueMsg(t->messageQueue(), WM_QUIT, 0, 0);
    for (auto& t : posters) {
      TID tid = t->id();
      DosWaitThread(&tid, DCWW_WAIT);
    }
    return 0;
  });
  auto r = d->WaitForExit();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(failures.load(), 0);
}

TEST(Messages, SendIsAnsweredWhileTheSenderServesSendsToItsOwnWindows) {
  std::atomic<MRESULT> answer{0};
  auto d = test::StartSession([&] {
    IObjectWindow mine;
    FunctionHandler answers(kMsgAnswer, [](IEvent&) { return MRESULT(41); });
    answers.handleEventsFor(&mine);
    HWND mineHandle = mine.handle();
    std::atomic<HWND> theirs{0};
    Signal made;
    // The worker's window asks the main thread's window back before it answers.
    IThread worker(new LoopThread([&]() -> LoopThread::Teardown {
      auto* w = new IObjectWindow;
      auto* h = new FunctionHandler(kMsgAsk, [mineHandle](IEvent&) { return WinSendMsg(mineHandle, kMsgAnswer, 0, 0) + 1; });
      h->handleEventsFor(w);
      theirs = w->handle();
      made.Post();
      return [w, h] {
        delete h;
        delete w;
      };
    }));
    made.Wait();
    answer = WinSendMsg(theirs, kMsgAsk, 0, 0);
    WinPostMsg(theirs, WM_QUIT, 0, 0);
    TID any = 0;
    DosWaitThread(&any, DCWW_WAIT);
    answers.stopHandlingEventsFor(&mine);
    return 0;
  });
  d->WaitForExit();
  EXPECT_EQ(answer.load(), 42u);
}

TEST(Messages, StaleHandlesFailWithoutEffect) {
  struct Row {
    const char* what;
    bool postOk, sendNonZero;
  };
  std::map<std::string, std::pair<BOOL, MRESULT>> got;
  std::atomic<int> wrongDeliveries{0};
  auto d = test::StartSession([&] {
    auto* first = new IObjectWindow;
    HWND stale = first->handle();
    delete first;
    // A window made afterwards may take the same slot; the old handle must not reach it.
    IObjectWindow second;
    FunctionHandler h(kMsgData, [&](IEvent&) {
      wrongDeliveries++;
      return MRESULT(7);
    });
    h.handleEventsFor(&second);
    got["destroyed window"] = {WinPostMsg(stale, kMsgData, 0, 0), WinSendMsg(stale, kMsgData, 0, 0)};
    got["null handle"] = {WinPostMsg(0x4242, kMsgData, 0, 0), WinSendMsg(0x4242, kMsgData, 0, 0)};
    // A window of a thread that has ended.
    std::atomic<HWND> orphan{0};
    IObjectWindow* orphanObject = nullptr;
    Signal made;
    IThread owner(new LoopThread([&]() -> LoopThread::Teardown {
      orphanObject = new IObjectWindow;
      orphan = orphanObject->handle();
      made.Post();
      return nullptr;  // the window stays until its thread ends
    }));
    TID tid = owner.id();
    made.Wait();
    WinPostQueueMsg(WinQueryQueueHandle(tid), WM_QUIT, 0, 0);
    DosWaitThread(&tid, DCWW_WAIT);
    got["ended thread"] = {WinPostMsg(orphan, kMsgData, 0, 0), WinSendMsg(orphan, kMsgData, 0, 0)};
    delete orphanObject;  // the object may go on any thread, also after its thread ended
    // Whatever was delivered wrongly would arrive now.
    QMSG q;
    while (WinPeekMsg(0, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(0, &q);
    h.stopHandlingEventsFor(&second);
    return 0;
  });
  d->WaitForExit();
  for (const char* row : {"destroyed window", "null handle", "ended thread"}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(got[row].first, FALSE);
    EXPECT_EQ(got[row].second, 0u);
  }
  EXPECT_EQ(wrongDeliveries.load(), 0);
}

// A window destroyed by another thread while its own thread sends it message after message: each
// send either reaches the window whole or finds it gone, and the sender then stops (ThreadSanitizer
// also checks that the destruction and the dispatch share the window's record soundly).
TEST(Messages, AWindowDestroyedByAnotherThreadWhileItsMessagesRun) {
  constexpr int kRounds = 20;
  std::atomic<int> roundsEnded{0};
  auto d = test::StartSession([&] {
    for (int round = 0; round < kRounds; ++round) {
      std::atomic<HWND> window{0};
      std::atomic<int> delivered{0};
      Signal made;
      IThread owner(new LoopThread([&]() -> LoopThread::Teardown {
        FunctionHandler counts(kMsgData, [&](IEvent&) {
          delivered++;
          return MRESULT(1);
        });
        HWND hwnd = WinCreateWindow(HWND_OBJECT, "#pl_object", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
        counts.handleEventsFor(hwnd);
        window = hwnd;
        made.Post();
        while (WinSendMsg(hwnd, kMsgData, 0, 0) == 1) {
        }
        roundsEnded++;
        return nullptr;
      }));
      made.Wait();
      while (delivered.load() < 50) DosSleep(0);
      EXPECT_TRUE(WinDestroyWindow(window));
      WinPostQueueMsg(owner.messageQueue(), WM_QUIT, 0, 0);
      TID tid = owner.id();
      DosWaitThread(&tid, DCWW_WAIT);
    }
    return 0;
  });
  auto r = d->WaitForExit();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(roundsEnded.load(), kRounds);
}

TEST(Messages, QuitEndsAModalLoopAndTheLoopAroundIt) {
  std::atomic<bool> modalEnded{false}, outerEnded{false};
  auto d = test::StartSession([&] {
    std::atomic<TID> worker{0};
    IThread thread(new LoopThread([&]() -> LoopThread::Teardown {
      IObjectWindow w;
      // A modal loop that nothing dismisses: only WM_QUIT ends it.
      bool completed = pl::dialogs::RunModalLoop([] { return false; });
      modalEnded = !completed;
      return nullptr;
    }));
    worker = thread.id();
    WinPostQueueMsg(WinQueryQueueHandle(worker), WM_QUIT, 0, 0);
    TID t = worker;
    outerEnded = DosWaitThread(&t, DCWW_WAIT) == NO_ERROR;
    return 0;
  });
  auto r = d->WaitForExit();
  EXPECT_TRUE(modalEnded.load());
  EXPECT_TRUE(outerEnded.load());  // the thread's own loop ended on the reposted WM_QUIT
  EXPECT_FALSE(r.forced);
}

TEST(Timers, RepeatAndStopOnTheVirtualClock) {
  pl::testdrv::Options o;
  o.manualClock = true;
  std::atomic<int> repeating{0}, oneShot{0};
  std::atomic<bool> ready{false};
  auto d = test::StartSession(
      [&] {
        IObjectWindow w;
        HWND h = w.handle();
        FunctionHandler ticks(WM_TIMER, [&](IEvent& e) {
          if (e.parameter1().asUnsignedLong() == 1) repeating++;
          if (e.parameter1().asUnsignedLong() == 2) {
            oneShot++;
            WinStopTimer(0, h, 2);
          }
          return 0;
        });
        ticks.handleEventsFor(&w);
        EXPECT_EQ(WinStartTimer(0, h, 1, 100), 1u);
        EXPECT_EQ(WinStartTimer(0, h, 2, 250), 2u);
        EXPECT_EQ(WinStartTimer(0, 0, 3, 100), 0u);  // no window, no timer
        ready = true;
        IApplication::current().run();
        ticks.stopHandlingEventsFor(&w);
        return 0;
      },
      o);
  ASSERT_TRUE(d->WaitUntil([&] { return ready.load(); }));
  d->Advance(1000);
  EXPECT_EQ(repeating.load(), 10);
  EXPECT_EQ(oneShot.load(), 1);
  d->Advance(99);
  EXPECT_EQ(repeating.load(), 10);
  d->Advance(1);
  EXPECT_EQ(repeating.load(), 11);
  WinPostQueueMsg(WinQueryQueueHandle(1), WM_QUIT, 0, 0);
  d->WaitForExit();
}

}  // namespace
