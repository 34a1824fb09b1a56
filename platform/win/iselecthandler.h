// The class library's selection handler: click and select notices (WM_CONTROL) of a control go
// to selected(), double-click and enter notices to enter(). Attached to a control, it sees that
// control's notices, which PM sends to the control's owner; attached to a dialog, it sees the
// notices of every control the dialog owns.
#pragma once

#include <mutex>
#include <vector>

#include "platform/win/ihandler.h"

class ISelectHandler : public IHandler {
 public:
  using IHandler::handleEventsFor;
  using IHandler::stopHandlingEventsFor;
  IHandler& handleEventsFor(IWindow* window) override;
  IHandler& stopHandlingEventsFor(IWindow* window) override;
  Boolean dispatchHandlerEvent(IEvent& event) override;

 protected:
  virtual Boolean enter(IControlEvent& event) { return false; }
  virtual Boolean selected(IControlEvent& event) { return false; }

 private:
  struct Routed {
    HWND control;
    HWND owner;  // where the control's notices arrive
  };
  bool IsRoutedOwner(HWND owner) const;
  bool IsRoutedControl(HWND control) const;
  mutable std::mutex mutex_;
  std::vector<Routed> routed_;
};
