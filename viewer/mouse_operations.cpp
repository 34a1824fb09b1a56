/*
 * Switches the desktop pointer among shapes fetched once at construction. The Enable methods go
 * through SetIfShowing, which does nothing for a window that is not showing; the restore has no
 * such test.
 */
#include "viewer/mouse_operations.h"

#include "platform/os2.h"

// hptrCurrent copies hptrDefault, so it must stay declared after it. FALSE asks for the shared
// system pointers, not copies, so the destructor has none to destroy.
MouseOperations::MouseOperations(IWindow* window)
    : pWindow(window),
      hptrDefault(WinQueryPointer(HWND_DESKTOP)),
      hptrCurrent(hptrDefault),
      hptrWait(WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE)),
      hptrMove(WinQuerySysPointer(HWND_DESKTOP, SPTR_MOVE, FALSE)),
      hptrSize(WinQuerySysPointer(HWND_DESKTOP, SPTR_SIZE, FALSE)) {
  IFUNCTRACE_DEVELOP();
}

MouseOperations::~MouseOperations() { IFUNCTRACE_DEVELOP(); }

void MouseOperations::SetIfShowing(HWND hwnd, HPOINTER pointer) {
  if (!WinIsWindowShowing(hwnd)) return;  // a hidden or minimised window keeps the pointer as it is
  hptrCurrent = pointer;
  WinSetPointer(HWND_DESKTOP, pointer);
}

void MouseOperations::EnableClockPointer(HWND hwnd) { SetIfShowing(hwnd, hptrWait); }
void MouseOperations::EnableMovePointer(HWND hwnd) { SetIfShowing(hwnd, hptrMove); }
void MouseOperations::EnableSizePointer(HWND hwnd) { SetIfShowing(hwnd, hptrSize); }

void MouseOperations::RestoreDefaultPointer() {
  hptrCurrent = hptrDefault;
  WinSetPointer(HWND_DESKTOP, hptrDefault);
}
