// The default processing of messages no handler and no window procedure consumed.
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/desktop_state.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/win/ievent.h"

using namespace pl::desktop;
using pl::win::Find;

namespace {

HWND OwnerOrParent(HWND hwnd) {
  Locked lock;
  auto w = Find(hwnd);
  if (!w) return 0;
  if (w->owner) return w->owner;
  return w->parent == HWND_DESKTOP || w->parent == HWND_OBJECT ? 0 : w->parent;
}

// Passes a message up to the owner, as PM does for keys, help and commands of controls.
MRESULT PassUp(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  thread_local int depth = 0;
  HWND up = OwnerOrParent(hwnd);
  if (!up || depth > 32) return 0;
  ++depth;
  MRESULT r = WinSendMsg(up, msg, mp1, mp2);
  --depth;
  return r;
}

}  // namespace

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT: {
      HPS hps = WinBeginPaint(hwnd, 0, nullptr);
      WinEndPaint(hps);
      return 0;
    }
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN:
      // A press nobody took activates the window's frame: to the top, with the focus.
      WinSetActiveWindow(HWND_DESKTOP, hwnd);
      return 0;
    case WM_MOUSEMOVE:
      if (!WinQueryCapture(HWND_DESKTOP)) WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
      return 0;
    case WM_CHAR:
    case WM_HELP:
      return PassUp(hwnd, msg, mp1, mp2);
    case WM_QUERYBORDERSIZE:
      if (auto* p = static_cast<POINTL*>(PVOIDFROMMP(mp1))) *p = {0, 0};
      return TRUE;
  }
  return 0;
}
