// The window core's C interface: anchor blocks, queues, classes, window records and words,
// messages. Creating and destroying windows, and dispatching a retrieved message, are the
// desktop's (pmdesktop.h): a window joins the desktop's tree, and keys pass its accelerators.
#pragma once

#include "platform/base/geometry.h"
#include "platform/base/types.h"
#include "platform/base/messages.h"

// Window styles.
inline constexpr ULONG WS_VISIBLE = 0x80000000;
inline constexpr ULONG WS_DISABLED = 0x40000000;
inline constexpr ULONG WS_CLIPCHILDREN = 0x20000000;
inline constexpr ULONG WS_CLIPSIBLINGS = 0x10000000;
inline constexpr ULONG WS_PARENTCLIP = 0x08000000;
inline constexpr ULONG WS_SAVEBITS = 0x04000000;
inline constexpr ULONG WS_SYNCPAINT = 0x02000000;
inline constexpr ULONG WS_MINIMIZED = 0x01000000;
inline constexpr ULONG WS_MAXIMIZED = 0x00800000;
inline constexpr ULONG WS_TABSTOP = 0x00020000;
inline constexpr ULONG WS_GROUP = 0x00010000;

// Class styles.
inline constexpr ULONG CS_SIZEREDRAW = 0x00000004;

// WinQueryWindow codes.
inline constexpr LONG QW_NEXT = 0;
inline constexpr LONG QW_PREV = 1;
inline constexpr LONG QW_TOP = 2;
inline constexpr LONG QW_BOTTOM = 3;
inline constexpr LONG QW_OWNER = 4;
inline constexpr LONG QW_PARENT = 5;

// Window words.
inline constexpr LONG QWL_USER = 0;
inline constexpr LONG QWS_ID = -1;

// Frame control ids.
inline constexpr ULONG FID_SYSMENU = 0x8002;
inline constexpr ULONG FID_TITLEBAR = 0x8003;
inline constexpr ULONG FID_MINMAX = 0x8004;
inline constexpr ULONG FID_MENU = 0x8005;
inline constexpr ULONG FID_VERTSCROLL = 0x8006;
inline constexpr ULONG FID_HORZSCROLL = 0x8007;
inline constexpr ULONG FID_CLIENT = 0x8008;

// Anchor blocks and queues.
HAB WinInitialize(ULONG flOptions);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
HAB WinQueryAnchorBlock(HWND hwnd);
HMQ WinQueryQueueHandle(TID tid);

// What WM_SETWINDOWPARAMS carries (mp1): the text of WinSetWindowText.
inline constexpr ULONG WPM_TEXT = 0x0001;
inline constexpr ULONG WPM_CCHTEXT = 0x0008;
struct WNDPARAMS {
  ULONG fsStatus = 0;
  ULONG cchText = 0;
  PSZ pszText = nullptr;
  ULONG cbPresParams = 0;
  PVOID pPresParams = nullptr;
  ULONG cbCtlData = 0;
  PVOID pCtlData = nullptr;
};

// Classes and windows. A class needs a window procedure (WinDefWindowProc, the desktop's default
// processing, for one that handles nothing itself).
BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData);
// Gives the window a procedure of its own and returns the one it had (0 for a stale handle): the
// new procedure passes on what it does not handle itself.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp);
BOOL WinIsWindow(HAB hab, HWND hwnd);
HWND WinQueryWindow(HWND hwnd, LONG cmd);
HWND WinWindowFromID(HWND hwndParent, ULONG id);
ULONG WinQueryWindowUShort(HWND hwnd, LONG index);
BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
PVOID WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
ULONG WinQueryWindowULong(HWND hwnd, LONG index);
BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner);
BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw);
TID WinQueryWindowThread(HWND hwnd);

// Messages.
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);
// To a window of the calling thread a direct call, nested at most 64 deep (a deeper send
// returns 0 and is logged); to another thread's window it waits for the reply, serving sends.
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast);
inline constexpr ULONG PM_REMOVE = 1;
inline constexpr ULONG PM_NOREMOVE = 0;
BOOL WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast, ULONG fl);
BOOL WinInSendMsg(HAB hab);

// Posts a text the poster does not keep: the second parameter points to a copy that stays
// valid until the receiving thread retrieves its next message.
BOOL WinPostMsgText(HWND hwnd, ULONG msg, MPARAM mp1, PCSZ text);
