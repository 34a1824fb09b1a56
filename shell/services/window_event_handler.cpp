/*
 * Attaches the handler to its window on construction and detaches it on destruction, skipping a
 * null window; callback() answers each event.
 */
#include "shell/services/window_event_handler.h"

WindowEventHandler::WindowEventHandler(IWindow* window) : pWindow(window) {
  IFUNCTRACE_DEVELOP();
  if (pWindow) handleEventsFor(pWindow);
}

WindowEventHandler::~WindowEventHandler() {
  IFUNCTRACE_DEVELOP();
  if (pWindow) stopHandlingEventsFor(pWindow);
}

IBase::Boolean WindowEventHandler::dispatchHandlerEvent(IEvent& event) { return callback(event); }
