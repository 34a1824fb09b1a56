// What the window module needs of the desktop: its lock, the tree, visibility, destruction,
// painting and accelerators. Internal to the layer.
#pragma once

#include <mutex>

#include "platform/base/types.h"
#include "platform/win/messages.h"

namespace pl::win {
struct Window;
}

namespace pl::desktop {

// Guards the window tree, every window's fields and the framebuffer. Never held while program
// code runs; taken before the kernel's lock when both are needed.
std::recursive_mutex& Lock();

void Link(win::Window& w, HWND insertBehind);  // a new window joins its parent's children
void SetVisible(HWND hwnd, bool visible);
void Destroy(HWND hwnd);
void DestroyWindowsOfThread(TID tid);
bool TranslateAccelerator(const QMSG& qmsg);  // true when the key became another message
MRESULT DispatchPaint(HWND hwnd);              // WM_PAINT, validated afterwards

}  // namespace pl::desktop
