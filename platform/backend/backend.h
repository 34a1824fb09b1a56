// Backends present the desktop and feed input into it.
#pragma once

namespace pl::backend {

bool StartHeadless();
bool StartX11();  // false, with a one-line error on stderr, when there is no display

}  // namespace pl::backend
