// The system-menu button of a frame (class "#pl_sysmenu", made by the frame): a click opens the
// system menu; a double click closes the frame.
#include "platform/desktop/chrome.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/gpi/pmgpi.h"
#include "platform/menus/pmmenu.h"
#include "platform/win/window_table.h"

namespace {

void PaintSysMenu(HWND hwnd) {
  HPS hps = WinBeginPaint(hwnd, 0, nullptr);
  pl::Rect r;
  {
    pl::desktop::Locked lock;
    auto w = pl::win::Find(hwnd);
    if (!w) return;
    r = {0, 0, w->rect.cx, w->rect.cy};
  }
  pl::chrome::Fill(hps, r, pl::chrome::kFace);
  pl::chrome::Bevel(hps, r, true);
  pl::chrome::Fill(hps, {r.x + 5, r.y + r.cy / 2 - 2, r.cx - 10, 4}, pl::chrome::kDark);
  WinEndPaint(hps);
}

MRESULT SysMenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT:
      PaintSysMenu(hwnd);
      return 0;
    case WM_BUTTON1DOWN: {
      HWND frame = WinQueryWindow(hwnd, QW_PARENT);
      WinSetActiveWindow(HWND_DESKTOP, frame);
      pl::menus::ShowSystemMenu(frame, hwnd);
      return TRUE;
    }
    case WM_BUTTON1DBLCLK: {
      // The first click's system menu goes before the frame closes.
      HWND frame = WinQueryWindow(hwnd, QW_PARENT);
      if (HWND menu = pl::menus::OpenPopupOf(frame)) pl::menus::CloseMenu(menu);
      WinPostMsg(frame, WM_SYSCOMMAND, SC_CLOSE, MPFROM2SHORT(CMDSRC_MENU, TRUE));
      return TRUE;
    }
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

namespace pl::menus {

void RegisterSystemMenuButtonClass() { WinRegisterClass(0, "#pl_sysmenu", SysMenuProc, 0, 0); }

}  // namespace pl::menus
