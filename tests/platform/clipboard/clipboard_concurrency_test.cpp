// The clipboard between threads: an open waits while another thread has it open, serving the
// messages sent to the waiting thread meanwhile, and a thread that ends with the clipboard
// open leaves it to the next.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/iclui.h"
#include "platform/os2.h"
#include "support/session.h"

namespace {

constexpr ULONG kMsgPing = WM_USER + 1;

class Answerer : public IHandler {
 public:
  Boolean dispatchHandlerEvent(IEvent& e) override {
    if (e.eventId() != kMsgPing) return false;
    e.setResult(42);
    return true;
  }
};

class Body : public IThreadFn {
 public:
  explicit Body(std::function<void()> fn) : fn_(std::move(fn)) {}
  void run() override { fn_(); }

 private:
  std::function<void()> fn_;
};

TEST(ClipboardThreads, AnOpenWaitsForTheCloseAndServesSends) {
  std::atomic<int> step{0};
  std::atomic<HWND> waiterWindow{0};
  std::atomic<bool> openedWhileHeld{false};
  auto d = test::StartSession([&] {
    const HAB hab = IThread::current().anchorBlock();
    EXPECT_TRUE(WinOpenClipbrd(hab));
    EXPECT_TRUE(WinOpenClipbrd(hab));  // the holder may open again
    auto* waiterBody = new Body([&] {
      IObjectWindow window;
      Answerer answerer;
      answerer.handleEventsFor(&window);
      waiterWindow = window.handle();
      step = 1;
      const bool opened = WinOpenClipbrd(IThread::current().anchorBlock());
      openedWhileHeld = step.load() < 3;
      EXPECT_TRUE(opened);
      EXPECT_TRUE(WinCloseClipbrd(IThread::current().anchorBlock()));
      answerer.stopHandlingEventsFor(&window);
    });
    IThread waiter(waiterBody);  // the thread owns its body
    while (step.load() < 1) DosSleep(1);
    DosSleep(50);  // the waiter is inside its open by now
    step = 2;
    // A message sent to the waiting thread is answered from inside its wait.
    EXPECT_EQ(WinSendMsg(waiterWindow.load(), kMsgPing, 0, 0), 42u);
    step = 3;
    EXPECT_TRUE(WinCloseClipbrd(hab));
    TID tid = waiter.id();
    DosWaitThread(&tid, DCWW_WAIT);
    EXPECT_FALSE(openedWhileHeld.load());
    return 0;
  });
  EXPECT_EQ(d->WaitForExit().exitCode, 0);
}

TEST(ClipboardThreads, AHolderThatEndsLeavesTheClipboardFree) {
  auto d = test::StartSession([&] {
    {
      IThread holder(new Body([] { WinOpenClipbrd(IThread::current().anchorBlock()); }));
      TID tid = holder.id();
      DosWaitThread(&tid, DCWW_WAIT);
    }
    const HAB hab = IThread::current().anchorBlock();
    EXPECT_TRUE(WinOpenClipbrd(hab));
    EXPECT_TRUE(WinCloseClipbrd(hab));
    return 0;
  });
  EXPECT_EQ(d->WaitForExit().exitCode, 0);
}

}  // namespace
