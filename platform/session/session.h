// One run of the program inside the layer: every table reset, the system classes registered,
// and the backend that presents the desktop.
#pragma once

#include "platform/thread/kernel.h"

namespace pl::session {

void ResetLayer(kernel::ClockMode mode = kernel::ClockMode::Real);
// A new run: no result yet, and every table of the layer reset.
void BeginSession(bool inProcess, kernel::ClockMode mode = kernel::ClockMode::Real);
// On X11 without PLATFORM_DESKTOP: the desktop takes the largest usual size that fits the
// screen below its panels. Before the session begins; headless runs keep their size.
void ChooseDesktopSize();
// Starts the backend chosen by the configuration (headless, or X11 on the current display).
// False, with a one-line error on stderr, when X11 is asked for and there is no display.
bool StartBackend();

}  // namespace pl::session
