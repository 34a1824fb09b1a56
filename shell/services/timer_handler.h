// A Presentation Manager timer on a window, each tick turned into TimeExpired(). A timer fires
// once unless TimeExpired clears the stop flag; the deriving class attaches the handler to the
// window that receives the ticks.
#pragma once

#include "platform/iclui.h"

class TimerHandler : public IHandler {
 public:
  TimerHandler();
  ~TimerHandler() override;  // does not stop a running timer: the owner stops it first

  // Keeps `window` as the timed window and starts timer `id` on it with the calling thread's
  // anchor block; WinStartTimer's answer (the id, or 0 when no timer was started). A null
  // window returns 0 and starts nothing.
  unsigned long StartTimer(IWindow* window, unsigned long id, unsigned long ms);
  void HaltTimer(HAB hab, HWND hwnd, ULONG id);

  Boolean dispatchHandlerEvent(IEvent& event) override;

 protected:
  // Each tick, with the stop flag (true on entry); its result is the handler's result. This one
  // returns false and leaves the flag, so the timer stops after its first tick.
  virtual Boolean TimeExpired(IEvent& event, IBase::Boolean* stop);

 private:
  IWindow* pTimedWindow = nullptr;
};
