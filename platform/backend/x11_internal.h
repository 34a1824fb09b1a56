// What the X11 clipboard needs of the backend. Internal to the layer.
#pragma once

#include <X11/Xlib.h>

namespace pl::backend {
Display* X11Display();
::Window X11Window();
// For a call made outside the event thread that may have read events into Xlib's queue (a
// round trip, a flush): wakes the event thread, which sleeps on the connection alone.
void WakeEventsIfQueued(Display* display);
// Selection requests (the CLIPBOARD) arrive on the backend's event thread.
void HandleSelectionEvent(Display* display, ::Window window, XEvent& event);
// The clipboard's selection from the backend's start (its window exists) to its stop (before
// the display closes).
void StartSelection(Display* display, ::Window window);
void StopSelection();
}  // namespace pl::backend
