// What the layer's other modules need of the desktop: its lock, destruction and accelerators.
// Internal to the layer.
#pragma once

#include <mutex>

#include "platform/base/messages.h"
#include "platform/base/types.h"
#include "platform/thread/kernel.h"
#include "platform/win/window_table.h"

namespace pl::desktop {

// The window lock: it guards the desktop's state and framebuffer as well as the windows.
inline std::recursive_mutex& Lock() { return win::Lock(); }

void Link(win::Window& w, HWND insertBehind);  // a new window joins its parent's children
void Destroy(HWND hwnd);
void DestroyWindowsOfThread(TID tid);
bool TranslateAccelerator(const QMSG& qmsg);  // true when the key became another message

// The windows as the kernel sees them: sent messages are dispatched, and an ending thread's
// windows destroyed.
kernel::Windows& KernelWindows();

}  // namespace pl::desktop
