#include "shell/services/timer_handler.h"

#include "platform/os2.h"

TimerHandler::TimerHandler() { IFUNCTRACE_DEVELOP(); }

TimerHandler::~TimerHandler() { IFUNCTRACE_DEVELOP(); }

unsigned long TimerHandler::StartTimer(IWindow* window, unsigned long id, unsigned long ms) {
  IFUNCTRACE_DEVELOP();
  if (!window) return 0;
  pTimedWindow = window;
  return WinStartTimer(IThread::current().anchorBlock(), window->handle(), static_cast<ULONG>(id),
                       static_cast<ULONG>(ms));
}

void TimerHandler::HaltTimer(HAB hab, HWND hwnd, ULONG id) {
  IFUNCTRACE_DEVELOP();
  WinStopTimer(hab, hwnd, id);
}

IBase::Boolean TimerHandler::dispatchHandlerEvent(IEvent& event) {
  if (event.eventId() != WM_TIMER) return false;
  IBase::Boolean stop = true;
  IBase::Boolean result = TimeExpired(event, &stop);
  if (stop) {
    // Whatever the id: a tick of a timer nobody here started stops too. Before any StartTimer
    // there is no timed window, and the tick's own window is the one to stop.
    HWND timed = pTimedWindow ? static_cast<HWND>(pTimedWindow->handle()) : event.handle();
    WinStopTimer(IThread::current().anchorBlock(), timed, static_cast<ULONG>(event.parameter1().asUnsignedLong()));
  }
  return result;
}

IBase::Boolean TimerHandler::TimeExpired(IEvent&, IBase::Boolean*) { return false; }
