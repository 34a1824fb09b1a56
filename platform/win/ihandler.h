// The class library's handlers. A handler sees every message of the windows it is attached to,
// most recently attached first, before their default processing; the first that returns true
// ends the message's processing.
#pragma once

#include <vector>

#include "platform/base/ibase.h"
#include "platform/base/types.h"
#include "platform/win/ievent.h"

class IHandler : public IBase {
 public:
  IHandler() = default;
  IHandler(const IHandler&) = delete;
  IHandler& operator=(const IHandler&) = delete;
  virtual ~IHandler();  // detaches from every window still attached

  // May be called from any thread; the handler then runs on each window's own thread.
  // `window` is a class-library window (IWindow or one derived from it), attached by its handle.
  template <class Window>
  IHandler& handleEventsFor(Window* window) {
    return window ? handleEventsFor(static_cast<HWND>(window->handle())) : *this;
  }
  template <class Window>
  IHandler& stopHandlingEventsFor(Window* window) {
    return window ? stopHandlingEventsFor(static_cast<HWND>(window->handle())) : *this;
  }
  IHandler& handleEventsFor(HWND hwnd);
  IHandler& stopHandlingEventsFor(HWND hwnd);

  IHandler& enable(bool on = true) { enabled_ = on; return *this; }
  IHandler& disable() { return enable(false); }
  bool isEnabled() const { return enabled_; }

  virtual Boolean dispatchHandlerEvent(IEvent& event) = 0;

 private:
  std::vector<HWND> windows_;
  bool enabled_ = true;
};

// WM_COMMAND to command(), WM_SYSCOMMAND to systemCommand().
class ICommandHandler : public IHandler {
 public:
  Boolean dispatchHandlerEvent(IEvent& event) override;

 protected:
  virtual Boolean command(ICommandEvent& event) { return false; }
  virtual Boolean systemCommand(ICommandEvent& event) { return false; }
};

// WM_CHAR to key().
class IKeyboardHandler : public IHandler {
 public:
  Boolean dispatchHandlerEvent(IEvent& event) override;

 protected:
  virtual Boolean key(IKeyboardEvent& event) { return false; }
};
