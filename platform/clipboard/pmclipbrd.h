// The clipboard: one store for the process, holding at most one bitmap. A thread opens it,
// sets or queries its data and closes it; while one thread has it open, another's open waits
// (serving messages sent to it meanwhile). Under X11 the layer offers the bitmap to other
// programs as the CLIPBOARD selection ("image/png", "image/bmp").
#pragma once

#include "platform/base/types.h"

// Formats and format flags (PM values). Only CF_BITMAP with CFI_HANDLE is kept.
inline constexpr ULONG CF_TEXT = 1;
inline constexpr ULONG CF_BITMAP = 2;
inline constexpr ULONG CF_DSPTEXT = 3;
inline constexpr ULONG CF_DSPBITMAP = 4;
inline constexpr ULONG CF_METAFILE = 5;
inline constexpr ULONG CFI_OWNERFREE = 0x0001;
inline constexpr ULONG CFI_OWNERDISPLAY = 0x0002;
inline constexpr ULONG CFI_HANDLE = 0x0200;
inline constexpr ULONG CFI_POINTER = 0x0400;

// Opens the clipboard for the calling thread, waiting until no other thread has it open.
// FALSE when the wait is interrupted (the thread is asked to stop, the process ends).
BOOL WinOpenClipbrd(HAB hab);
// Frees the clipboard's data. FALSE unless the caller has the clipboard open.
BOOL WinEmptyClipbrd(HAB hab);
// Sets a bitmap (`data` = the HBITMAP) as the CF_BITMAP data: the clipboard takes ownership and
// deletes the bitmap it held. FALSE, and no change, unless the caller has the clipboard open,
// the format is CF_BITMAP with CFI_HANDLE, and the bitmap exists and is selected in no
// presentation space.
BOOL WinSetClipbrdData(HAB hab, LHANDLE data, ULONG fmt, ULONG rgfFmtInfo);
// The data of a format (the HBITMAP for CF_BITMAP), or 0; the clipboard keeps owning it.
// 0 unless the caller has the clipboard open.
LHANDLE WinQueryClipbrdData(HAB hab, ULONG fmt);
// FALSE unless the caller has the clipboard open.
BOOL WinCloseClipbrd(HAB hab);
