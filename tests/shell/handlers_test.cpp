// The handler bases: WindowEventHandler's one callback, TimerHandler's one tick per start, and
// ButtonSelectHandler's calls on the filter dialog.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

#include "platform/controls/pmcontrols.h"
#include "platform/iclui.h"
#include "platform/os2.h"
#include "shell/services/button_select_handler.h"
#include "shell/services/timer_handler.h"
#include "shell/services/window_event_handler.h"
#include "support/control_notice.h"
#include "support/session.h"

namespace {

constexpr ULONG kProgramEvent = WM_USER + 7;

// Runs `body` on thread 1 with a virtual clock the test steps itself, then the thread's loop
// until the test posts WM_QUIT.
std::unique_ptr<pl::testdrv::Driver> StartManual(std::function<void()> body, std::atomic<bool>& ready) {
  pl::testdrv::Options o;
  o.manualClock = true;
  return test::StartSession(
      [body, &ready] {
        body();
        ready = true;
        QMSG q;
        while (WinGetMsg(0, &q, 0, 0, 0)) WinDispatchMsg(0, &q);
        return 0;
      },
      o);
}

void Quit(pl::testdrv::Driver& d) {
  WinPostQueueMsg(WinQueryQueueHandle(1), WM_QUIT, 0, 0);
  d.WaitForExit();
}

class Recorder : public WindowEventHandler {
 public:
  Recorder(IWindow* w, std::vector<ULONG>& seen) : WindowEventHandler(w), seen_(seen) {}
  Boolean callback(IEvent& e) override {
    seen_.push_back(e.eventId());
    if (e.eventId() != kProgramEvent) return false;
    e.setResult(42);
    return true;
  }

 private:
  std::vector<ULONG>& seen_;
};

TEST(WindowEventHandler, EveryEventReachesTheCallbackUntilTheHandlerGoes) {
  std::vector<ULONG> seen;
  MRESULT consumed = 0, afterDetach = 1;
  auto d = test::StartSession([&] {
    IObjectWindow w;
    {
      Recorder r(&w, seen);
      WinSendMsg(w.handle(), WM_TIMER, 5, 0);  // a platform message: passed, not consumed
      consumed = WinSendMsg(w.handle(), kProgramEvent, 0, 0);
    }
    afterDetach = WinSendMsg(w.handle(), kProgramEvent, 0, 0);  // the handler has detached
    return 0;
  });
  d->WaitForExit();
  EXPECT_EQ(seen, (std::vector<ULONG>{WM_TIMER, kProgramEvent}));
  EXPECT_EQ(consumed, 42u);
  EXPECT_EQ(afterDetach, 0u);
}

// A timer handler on an object window; `keepRunning` clears the stop flag on every tick.
class Ticker : public TimerHandler {
 public:
  Ticker(IWindow& w, bool keepRunning) : window_(w), keepRunning_(keepRunning) { handleEventsFor(&window_); }
  ~Ticker() override { stopHandlingEventsFor(&window_); }
  std::atomic<int> ticks{0};
  std::atomic<unsigned long> lastId{0};

 protected:
  Boolean TimeExpired(IEvent& e, IBase::Boolean* stop) override {
    ticks++;
    lastId = e.parameter1().asUnsignedLong();
    if (keepRunning_) *stop = false;
    return TimerHandler::TimeExpired(e, stop);
  }

 private:
  IWindow& window_;
  bool keepRunning_;
};

TEST(TimerHandler, OneTickPerStartUnlessTheCalleeAsksForMore) {
  struct Row {
    const char* name;
    bool keepRunning;
    bool startWithNoWindow;
    ULONG foreignId;  // a timer started on the window behind the handler's back; 0 none
    int ticksIn1000ms;
    unsigned long startResult;
  };
  static const Row rows[] = {
      {"the base TimeExpired stops after the first tick", false, false, 0, 1, 7},
      {"a callee that clears the flag keeps it running", true, false, 0, 10, 7},
      {"a null window starts nothing", false, true, 0, 0, 0},
      {"a tick of another id is passed and stopped", false, true, 0x12345678, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::atomic<bool> ready{false};
    std::atomic<unsigned long> started{99};
    Ticker* ticker = nullptr;
    std::unique_ptr<IObjectWindow> window;
    auto d = StartManual(
        [&] {
          window = std::make_unique<IObjectWindow>();
          ticker = new Ticker(*window, row.keepRunning);
          started = ticker->StartTimer(row.startWithNoWindow ? nullptr : window.get(), 7, 100);
          if (row.foreignId) WinStartTimer(0, window->handle(), row.foreignId, 100);
        },
        ready);
    ASSERT_TRUE(d->WaitUntil([&] { return ready.load(); }));
    d->Advance(1000);
    EXPECT_EQ(started.load(), row.startResult);
    EXPECT_EQ(ticker->ticks.load(), row.ticksIn1000ms);
    if (row.foreignId) {
      EXPECT_EQ(ticker->lastId.load(), row.foreignId);  // all 32 bits
    }
    Quit(*d);
    delete ticker;
    window.reset();
  }
}

TEST(TimerHandler, ARestartGivesOneMoreTickAndHaltStops) {
  std::atomic<bool> ready{false};
  Ticker* ticker = nullptr;
  IObjectWindow* window = nullptr;
  std::atomic<bool> nonTimerPassed{false};
  auto d = StartManual(
      [&] {
        window = new IObjectWindow;
        ticker = new Ticker(*window, false);
        ticker->StartTimer(window, 7, 100);
        // Any other event: false, and TimeExpired is not called.
        nonTimerPassed = WinSendMsg(window->handle(), kProgramEvent, 0, 0) == 0 && ticker->ticks == 0;
      },
      ready);
  ASSERT_TRUE(d->WaitUntil([&] { return ready.load(); }));
  d->Advance(500);
  EXPECT_EQ(ticker->ticks.load(), 1);
  EXPECT_TRUE(nonTimerPassed.load());
  // A second start from the window's thread, and a halt before it fires.
  struct Restart : IHandler {
    Ticker* t;
    IWindow* w;
    Boolean dispatchHandlerEvent(IEvent& e) override {
      if (e.eventId() == kProgramEvent) t->StartTimer(w, 7, 100);
      if (e.eventId() == kProgramEvent + 1) t->HaltTimer(IThread::current().anchorBlock(), w->handle(), 7);
      return false;
    }
  };
  auto* restart = new Restart;
  restart->t = ticker;
  restart->w = window;
  restart->handleEventsFor(window);
  WinPostMsg(window->handle(), kProgramEvent, 0, 0);
  d->Advance(500);
  EXPECT_EQ(ticker->ticks.load(), 2);
  WinPostMsg(window->handle(), kProgramEvent, 0, 0);
  d->WaitIdle();
  WinPostMsg(window->handle(), kProgramEvent + 1, 0, 0);
  d->Advance(500);
  EXPECT_EQ(ticker->ticks.load(), 2);
  Quit(*d);
  delete restart;
  delete ticker;
  delete window;
}

// The filter dialog as the selection handler sees it: a frame with nine buttons standing for
// its radio buttons, recording the ClickButton calls.
class FakeFilters : public IFrameWindow, public FilterButtons {
 public:
  struct Call {
    BUTTON_ID button;
    BUTTON_STATE state;
    bool operator==(const Call&) const = default;
  };
  FakeFilters() : IFrameWindow(IResourceId(1700), nullptr, nullptr, IRectangle(0, 0, 400, 300), noStyle) {}
  void ClickButton(BUTTON_ID button, BUTTON_STATE state) override { calls.push_back({button, state}); }
  std::vector<Call> calls;
};

TEST(ButtonSelectHandler, EachRadioButtonMakesItsCallsInOrder) {
  using C = FakeFilters::Call;
  constexpr BUTTON_STATE ON = BUTTON_SELECTED, OFF = BUTTON_DESELECTED;
  struct Row {
    ULONG id;
    bool handled;
    std::vector<C> calls;
  };
  // The handler bases' table of calls; 9999 is no button of the dialog.
  const Row rows[] = {
      {2812, true, {{BUTTON_3X3, ON}, {BUTTON_5X5, OFF}}},
      {2814, true, {{BUTTON_5X5, ON}, {BUTTON_3X3, OFF}}},
      {2822, true, {{BUTTON_MEXICAN_HAT, OFF}, {BUTTON_CONTRAST, OFF}, {BUTTON_NNT, OFF}, {BUTTON_USER_DEFINED, OFF}, {BUTTON_SOBEL, ON}}},
      {2824, true, {{BUTTON_SOBEL, OFF}, {BUTTON_CONTRAST, OFF}, {BUTTON_NNT, OFF}, {BUTTON_USER_DEFINED, OFF}, {BUTTON_MEXICAN_HAT, ON}}},
      {2825, true, {{BUTTON_SOBEL, OFF}, {BUTTON_MEXICAN_HAT, OFF}, {BUTTON_NNT, OFF}, {BUTTON_USER_DEFINED, OFF}, {BUTTON_CONTRAST, ON}}},
      {2826, true, {{BUTTON_SOBEL, OFF}, {BUTTON_MEXICAN_HAT, OFF}, {BUTTON_CONTRAST, OFF}, {BUTTON_USER_DEFINED, OFF}, {BUTTON_NNT, ON}}},
      {2828, true, {{BUTTON_SOBEL, OFF}, {BUTTON_MEXICAN_HAT, OFF}, {BUTTON_CONTRAST, OFF}, {BUTTON_NNT, OFF}, {BUTTON_USER_DEFINED, ON}}},
      {2832, true, {{BUTTON_ENTIRE_IMAGE, ON}, {BUTTON_SELECT_REGION, OFF}}},
      {2834, true, {{BUTTON_ENTIRE_IMAGE, OFF}, {BUTTON_SELECT_REGION, ON}}},
      {9999, false, {}},
  };
  struct Result {
    bool handled = false;  // the notice went no further than the handler
    std::vector<C> calls;
    bool enterHandled = true;
    size_t callsAfterEnter = 0;
  };
  // Attached before the selection handler, so it sees only what that handler let pass.
  struct Fallback : IHandler {
    int seen = 0;
    Boolean dispatchHandlerEvent(IEvent& e) override {
      if (e.eventId() == WM_CONTROL) ++seen;
      return false;
    }
  };
  std::vector<Result> results;
  auto d = test::StartSession([&] {
    FakeFilters dialog;
    Fallback fallback;
    fallback.handleEventsFor(&dialog);
    ButtonSelectHandler handler(&dialog);
    std::vector<std::unique_ptr<IStaticText>> buttons;
    for (const Row& row : rows) {
      HWND b = WinCreateWindow(dialog.handle(), WC_BUTTON, "", WS_VISIBLE, 0, 0, 10, 10, dialog.handle(), HWND_TOP,
                               row.id, nullptr, nullptr);
      EXPECT_NE(b, 0u);
      buttons.push_back(std::make_unique<IStaticText>(row.id, &dialog));  // a wrapper to attach to
      handler.handleEventsFor(buttons.back().get());
    }
    for (const Row& row : rows) {
      Result r;
      dialog.calls.clear();
      // The notices as a button sends them to its owner.
      fallback.seen = 0;
      test::RaiseNoticeOf(dialog.handle(), int(row.id), BN_CLICKED);
      r.handled = fallback.seen == 0;
      r.calls = dialog.calls;
      fallback.seen = 0;
      test::RaiseNoticeOf(dialog.handle(), int(row.id), BN_DBLCLICKED);
      r.enterHandled = fallback.seen == 0;
      r.callsAfterEnter = dialog.calls.size() - r.calls.size();
      results.push_back(r);
    }
    for (auto& b : buttons) handler.stopHandlingEventsFor(b.get());
    fallback.stopHandlingEventsFor(&dialog);
    return 0;
  });
  d->WaitForExit();
  ASSERT_EQ(results.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].id);
    EXPECT_EQ(results[i].handled, rows[i].handled);
    EXPECT_EQ(results[i].calls, rows[i].calls);
    EXPECT_FALSE(results[i].enterHandled);  // enter does nothing and passes the notice on
    EXPECT_EQ(results[i].callsAfterEnter, 0u);
  }
}

}  // namespace
