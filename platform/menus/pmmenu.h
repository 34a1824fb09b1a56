// Menus: menu bars of frames, pop-up menus and the system menu.
//
// A pop-up menu reports as follows, so that a chosen item runs exactly once and Escape runs
// nothing: opening sends one WM_MENUSELECT (the first enabled item, not chosen); moving the
// highlight sends nothing; choosing an enabled item sends WM_MENUSELECT(id, TRUE), closes the
// menu, sends WM_MENUEND and then posts WM_COMMAND(id, CMDSRC_MENU) (WM_SYSCOMMAND for the
// system menu); Escape or a click outside closes it and sends only WM_MENUEND.
#pragma once

#include "platform/base/geometry.h"
#include "platform/base/types.h"
#include "platform/resources/resources.h"
#include "platform/base/messages.h"  // the MM_ messages

// WinPopupMenu options.
inline constexpr ULONG PU_POSITIONONITEM = 0x0001;
inline constexpr ULONG PU_KEYBOARD = 0x0004;
inline constexpr ULONG PU_MOUSEBUTTON1 = 0x0008;
inline constexpr ULONG PU_MOUSEBUTTON2 = 0x0010;

namespace pl::menus {

// Opens a pop-up menu of `menuId` for `owner` with its top-left corner at (x, y) in the owner's
// coordinates, moved to stay on the desktop. Returns the menu window at once; the menu then
// runs through the owner thread's dispatch. `ignoreFirstRelease`: the release of the button
// whose double click opened the menu chooses nothing.
HWND ShowPopup(HWND owner, ULONG menuId, LONG x, LONG y, bool ignoreFirstRelease);
// The same for a menu given as data (the system menu, tests).
HWND ShowPopupMenu(HWND owner, const pl::res::Menu& menu, LONG x, LONG y, bool ignoreFirstRelease, bool system);
void ShowSystemMenu(HWND frame, HWND anchor);
void CloseMenu(HWND menu);  // as Escape does
bool IsMenuOpen(HWND menu);
HWND OpenPopupOf(HWND owner);  // the pop-up menu now open for this owner, if any

// Items of a menu window (bar or pop-up).
bool SetItemEnabled(HWND menu, USHORT id, bool enabled);
bool IsItemEnabled(HWND menu, USHORT id);

// Where an item sits, in the menu window's coordinates (bar or pop-up); false if none.
bool ItemRect(HWND menu, USHORT id, pl::Rect& out);

void RegisterMenuClass();  // menu windows and the frames' system-menu buttons

}  // namespace pl::menus
