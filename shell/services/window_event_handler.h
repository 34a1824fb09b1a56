// Turns every event of its windows into one call, callback(), which each deriving class answers:
// true when it consumed the event, false to let it pass on.
#pragma once

#include "platform/iclui.h"

class WindowEventHandler : public IHandler {
 public:
  explicit WindowEventHandler(IWindow* window);
  ~WindowEventHandler() override;

  Boolean dispatchHandlerEvent(IEvent& event) override;
  virtual Boolean callback(IEvent& event) = 0;

 private:
  IWindow* pWindow;
};
