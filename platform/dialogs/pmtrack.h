// Interactive tracking of a rectangle on a window: WinTrackRect.
//
// A modal loop on the calling thread with mouse capture. The rectangle moves, or its flagged
// edges move, with the pointer or with the arrow keys by the keyboard step, within the minimum
// and maximum sizes and, with TF_ALLINBOUNDARY, inside the boundary. A button-1 release or Enter
// finishes (TRUE, rclTrack updated); Esc or button 2 cancels (FALSE, rclTrack unchanged). The
// frame is drawn as an overlay of the desktop, so repaints under it leave nothing behind; the
// thread's other messages keep being dispatched. Coordinates are the window's, lower-left origin.
#pragma once

#include <optional>

#include "platform/base/geometry.h"
#include "platform/base/types.h"

inline constexpr ULONG TF_LEFT = 0x0001;
inline constexpr ULONG TF_TOP = 0x0002;
inline constexpr ULONG TF_RIGHT = 0x0004;
inline constexpr ULONG TF_BOTTOM = 0x0008;
inline constexpr ULONG TF_MOVE = TF_LEFT | TF_TOP | TF_RIGHT | TF_BOTTOM;
inline constexpr ULONG TF_SETPOINTERPOS = 0x0010;
inline constexpr ULONG TF_GRID = 0x0020;
inline constexpr ULONG TF_ALLINBOUNDARY = 0x0080;

struct TRACKINFO {
  LONG cxBorder;
  LONG cyBorder;
  LONG cxGrid;
  LONG cyGrid;
  LONG cxKeyboard;
  LONG cyKeyboard;
  RECTL rclTrack;
  RECTL rclBoundary;
  POINTL ptlMinTrackSize;
  POINTL ptlMaxTrackSize;
  ULONG fs;
};
using PTRACKINFO = TRACKINFO*;

// hps is accepted for the caller's convention; the frame is never drawn into it.
BOOL WinTrackRect(HWND hwnd, HPS hps, PTRACKINFO pti);

namespace pl::dialogs {

// What a running tracking shows, for the test driver: the window and the rectangle (window
// coordinates) as it stands now.
struct TrackingState {
  HWND hwnd = 0;
  RECTL rect{};
};
std::optional<TrackingState> CurrentTracking();

// The arithmetic of one tracking step, apart from the loop: `raw` is the rectangle the input
// asks for; the result is the rectangle shown, its moving edges held to the sizes and the
// boundary. Never outside the boundary when TF_ALLINBOUNDARY is set.
RECTL ConstrainTrackRect(const RECTL& raw, const TRACKINFO& info);

}  // namespace pl::dialogs
