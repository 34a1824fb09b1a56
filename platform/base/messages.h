// Standard message ids with their PM numbers. The layer defines nothing at or above WM_USER:
// those ids belong to the program.
#pragma once

#include "platform/base/types.h"

// Zero is also what a value-initialised QMSG holds in msg, so an empty record reads as WM_NULL.
inline constexpr ULONG WM_NULL = 0x0000;
inline constexpr ULONG WM_CREATE = 0x0001;
inline constexpr ULONG WM_DESTROY = 0x0002;
inline constexpr ULONG WM_ENABLE = 0x0004;
inline constexpr ULONG WM_SHOW = 0x0005;
inline constexpr ULONG WM_MOVE = 0x0006;
inline constexpr ULONG WM_SIZE = 0x0007;
inline constexpr ULONG WM_ADJUSTWINDOWPOS = 0x0008;
inline constexpr ULONG WM_SETWINDOWPARAMS = 0x000A;
inline constexpr ULONG WM_QUERYWINDOWPARAMS = 0x000B;
inline constexpr ULONG WM_ACTIVATE = 0x000D;
inline constexpr ULONG WM_SETFOCUS = 0x000F;
inline constexpr ULONG WM_COMMAND = 0x0020;
inline constexpr ULONG WM_SYSCOMMAND = 0x0021;
inline constexpr ULONG WM_HELP = 0x0022;
inline constexpr ULONG WM_PAINT = 0x0023;
inline constexpr ULONG WM_TIMER = 0x0024;
inline constexpr ULONG WM_CLOSE = 0x0029;
inline constexpr ULONG WM_QUIT = 0x002A;
inline constexpr ULONG WM_PRESPARAMCHANGED = 0x002F;
inline constexpr ULONG WM_CONTROL = 0x0030;
inline constexpr ULONG WM_VSCROLL = 0x0031;
inline constexpr ULONG WM_HSCROLL = 0x0032;
inline constexpr ULONG WM_INITMENU = 0x0033;
inline constexpr ULONG WM_MENUSELECT = 0x0034;
inline constexpr ULONG WM_MENUEND = 0x0035;
inline constexpr ULONG WM_INITDLG = 0x003B;
inline constexpr ULONG WM_FORMATFRAME = 0x0041;
inline constexpr ULONG WM_FOCUSCHANGE = 0x0043;
inline constexpr ULONG WM_MINMAXFRAME = 0x0046;
inline constexpr ULONG WM_QUERYBORDERSIZE = 0x004D;
inline constexpr ULONG WM_ERASEBACKGROUND = 0x004F;
inline constexpr ULONG WM_WINDOWPOSCHANGED = 0x0055;
inline constexpr ULONG WM_REALIZEPALETTE = 0x005E;
inline constexpr ULONG WM_MOUSEMOVE = 0x0070;
// Each button has three consecutive ids, down, up and double click, so button n starts at 0x0071 +
// 3 * (n - 1): button 3 starts at 0x0077 and its double click is 0x0079. Code that computes ids
// this way, or tests a range from WM_MOUSEMOVE, relies on the block staying unbroken.
inline constexpr ULONG WM_BUTTON1DOWN = 0x0071;
inline constexpr ULONG WM_BUTTON1UP = 0x0072;
inline constexpr ULONG WM_BUTTON1DBLCLK = 0x0073;
inline constexpr ULONG WM_BUTTON2DOWN = 0x0074;
inline constexpr ULONG WM_BUTTON2UP = 0x0075;
inline constexpr ULONG WM_BUTTON2DBLCLK = 0x0076;
inline constexpr ULONG WM_BUTTON3DOWN = 0x0077;
inline constexpr ULONG WM_BUTTON3UP = 0x0078;
inline constexpr ULONG WM_BUTTON3DBLCLK = 0x0079;
inline constexpr ULONG WM_CHAR = 0x007A;
// Far above the other WM_ ids here but still below WM_USER, so a range test that ends at WM_CHAR
// misses it.
inline constexpr ULONG WM_CONTEXTMENU = 0x0424;
// Messages to menu windows (the frame's minimise and maximise buttons answer the item
// attribute ones too).
inline constexpr ULONG MM_INSERTITEM = 0x0180;
// The menu ids lie between 0x0180 and 0x0193, with gaps, and share no value with the WM_ ids, so
// one switch can handle both.
inline constexpr ULONG MM_DELETEITEM = 0x0181;
inline constexpr ULONG MM_QUERYITEM = 0x0182;
inline constexpr ULONG MM_QUERYITEMCOUNT = 0x0184;
inline constexpr ULONG MM_STARTMENUMODE = 0x0185;
inline constexpr ULONG MM_ENDMENUMODE = 0x0186;
inline constexpr ULONG MM_SELECTITEM = 0x0189;
inline constexpr ULONG MM_QUERYITEMTEXT = 0x018B;
inline constexpr ULONG MM_SETITEMTEXT = 0x018E;
inline constexpr ULONG MM_QUERYITEMATTR = 0x0191;
inline constexpr ULONG MM_SETITEMATTR = 0x0192;
inline constexpr ULONG MM_ISITEMVALID = 0x0193;
inline constexpr ULONG WM_USER = 0x1000;

// WM_SYSCOMMAND codes.
inline constexpr USHORT SC_SIZE = 0x8000;
// These are parameter values, not message ids: as numbers they lie above WM_USER, so compare them
// only with the command carried by WM_SYSCOMMAND. The top bit is set, so a signed 16-bit variable
// would hold them as negative numbers and the comparison would fail.
inline constexpr USHORT SC_MOVE = 0x8001;
inline constexpr USHORT SC_MINIMIZE = 0x8002;
inline constexpr USHORT SC_MAXIMIZE = 0x8003;
inline constexpr USHORT SC_CLOSE = 0x8004;
inline constexpr USHORT SC_RESTORE = 0x8008;
inline constexpr USHORT SC_SYSMENU = 0x800A;

// Command sources (second parameter of WM_COMMAND, low word).
inline constexpr USHORT CMDSRC_PUSHBUTTON = 1;
// The sources are small numbers that overlap message ids (2 is also WM_DESTROY), so they have
// meaning only inside WM_COMMAND.
inline constexpr USHORT CMDSRC_MENU = 2;
inline constexpr USHORT CMDSRC_ACCELERATOR = 3;
inline constexpr USHORT CMDSRC_OTHER = 0;

// Pointer-device flags in the high word of mp2 of mouse messages.
inline constexpr USHORT KC_NONE = 0;

// The message record of a queue.
struct QMSG {
  HWND hwnd;
  ULONG msg;
  // What the two parameters hold depends on msg, so test msg before unpacking them.
  MPARAM mp1;
  MPARAM mp2;
  ULONG time;
  // The position is two plain LONGs instead of a POINTL, which lets this header do without
  // geometry.h.
  LONG ptlX;
  LONG ptlY;
  ULONG reserved;
};
using PQMSG = QMSG*;
