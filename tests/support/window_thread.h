// Runs some of a test on the thread that owns a window (an image slot's thread, say), as
// that thread's own code would run: through a message sent to the window, so the call returns
// when that code has run.
#pragma once

#include <functional>

#include "platform/iclui.h"
#include "platform/os2.h"

namespace test {

class WindowThreadRunner : public IHandler {
 public:
  // An id above the program's own events.
  static constexpr ULONG kRun = WM_USER + 0x7F00;
  Boolean dispatchHandlerEvent(IEvent& event) override {
    if (event.eventId() != kRun) return false;
    (*static_cast<std::function<void()>*>(static_cast<void*>(event.parameter2())))();
    return true;
  }
};

inline void OnThreadOf(IWindow* window, std::function<void()> body) {
  WindowThreadRunner runner;
  runner.handleEventsFor(window);
  WinSendMsg(window->handle(), WindowThreadRunner::kRun, 0, MPFROMP(&body));
  runner.stopHandlingEventsFor(window);
}

}  // namespace test
