// Backends present the desktop and feed input into it.
#pragma once

#include <cstdint>

namespace pl::backend {

bool StartHeadless();
bool StartX11();  // false, with a one-line error on stderr, when there is no display
// The X screen's work area (the screen less its panels, as the window manager tells it, else
// the whole screen); false when there is no display.
bool X11WorkArea(int32_t& width, int32_t& height);

}  // namespace pl::backend
