// WinTrackRect: the interactive tracking rectangle (pmtrack.h).
//
// The loop reads the thread's messages itself: the mouse (captured by the tracked window) and
// the keys (the tracked window holds the focus while it runs) drive the rectangle; everything
// else is dispatched as usual. The rectangle follows the pointer's movement, not its place: a
// pointer that has been pushed past the boundary must come back as far before the frame moves
// again, which keeps the frame and the pointer in step.
#include "platform/dialogs/pmtrack.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/desktop_state.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/thread/kernel.h"
#include "platform/win/ievent.h"
#include "platform/win/pmwin.h"
#include "platform/win/window_table.h"

namespace pl::dialogs {

namespace {

std::mutex g_trackingMutex;
std::optional<TrackingState> g_tracking;

void Publish(HWND hwnd, const RECTL& rect, int32_t border, bool show) {
  {
    std::lock_guard<std::mutex> lock(g_trackingMutex);
    if (show) g_tracking = TrackingState{hwnd, rect};
    else g_tracking.reset();
  }
  if (!show) {
    pl::desktop::SetOverlay(std::nullopt);
    return;
  }
  POINTL origin{0, 0};
  WinMapWindowPoints(hwnd, HWND_DESKTOP, &origin, 1);
  pl::desktop::SetOverlay(pl::desktop::State::Overlay{
      pl::Rect::fromRectl(rect).translated(origin.x, origin.y), std::max<int32_t>(1, border)});
}

// Holds [lo, hi) edges of one axis: the moving edges keep the size within its limits, and
// with a boundary the whole span stays inside it. `lowMoves`, `highMoves`: which edges move.
void ConstrainAxis(LONG& lo, LONG& hi, bool lowMoves, bool highMoves, LONG minSize, LONG maxSize, bool bounded,
                   LONG boundLo, LONG boundHi) {
  const bool moving = lowMoves && highMoves;
  if (!moving) {
    LONG size = hi - lo;
    const LONG limited = std::clamp(size, std::max<LONG>(0, minSize), std::max(std::max<LONG>(0, minSize), maxSize));
    if (limited != size) {
      if (highMoves) hi = lo + limited;
      else if (lowMoves) lo = hi - limited;
    }
  }
  if (!bounded) return;
  if (moving) {
    const LONG size = std::min(hi - lo, boundHi - boundLo);
    lo = std::clamp(lo, boundLo, boundHi - size);
    hi = lo + size;
    return;
  }
  lo = std::clamp(lo, boundLo, boundHi);
  hi = std::clamp(hi, boundLo, boundHi);
  if (hi < lo) (highMoves ? hi : lo) = highMoves ? lo : hi;
}

}  // namespace

RECTL ConstrainTrackRect(const RECTL& raw, const TRACKINFO& info) {
  RECTL r = raw;
  const bool bounded = info.fs & TF_ALLINBOUNDARY;
  ConstrainAxis(r.xLeft, r.xRight, info.fs & TF_LEFT, info.fs & TF_RIGHT, info.ptlMinTrackSize.x,
                info.ptlMaxTrackSize.x, bounded, info.rclBoundary.xLeft, info.rclBoundary.xRight);
  ConstrainAxis(r.yBottom, r.yTop, info.fs & TF_BOTTOM, info.fs & TF_TOP, info.ptlMinTrackSize.y,
                info.ptlMaxTrackSize.y, bounded, info.rclBoundary.yBottom, info.rclBoundary.yTop);
  return r;
}

std::optional<TrackingState> CurrentTracking() {
  std::lock_guard<std::mutex> lock(g_trackingMutex);
  return g_tracking;
}

}  // namespace pl::dialogs

namespace {

using pl::dialogs::ConstrainTrackRect;

// The rectangle the input asks for: the flagged edges shifted by (dx, dy).
void Shift(RECTL& raw, ULONG fs, LONG dx, LONG dy) {
  if (fs & TF_LEFT) raw.xLeft += dx;
  if (fs & TF_RIGHT) raw.xRight += dx;
  if (fs & TF_BOTTOM) raw.yBottom += dy;
  if (fs & TF_TOP) raw.yTop += dy;
}

// Where TF_SETPOINTERPOS puts the pointer: the centre when the whole rectangle moves, else the
// corner (or edge middle) that moves.
POINTL PointerSpot(const RECTL& r, ULONG fs) {
  POINTL p{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
  if ((fs & TF_MOVE) == TF_MOVE) return p;
  if (fs & TF_LEFT) p.x = r.xLeft;
  if (fs & TF_RIGHT) p.x = r.xRight;
  if (fs & TF_BOTTOM) p.y = r.yBottom;
  if (fs & TF_TOP) p.y = r.yTop;
  return p;
}

POINTL MousePoint(MPARAM mp1) {
  return {static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
}

bool IsMouseMessage(ULONG msg) {
  return msg == WM_MOUSEMOVE || (msg >= WM_BUTTON1DOWN && msg <= WM_BUTTON3DBLCLK);
}

enum class Outcome { Running, Finished, Cancelled };

// One key of the tracking: arrows move by the keyboard step, Enter finishes, Esc cancels.
Outcome TrackKey(MPARAM mp1, MPARAM mp2, const TRACKINFO& info, RECTL& raw) {
  const USHORT flags = SHORT1FROMMP(mp1);
  if ((flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY)) return Outcome::Running;
  const LONG sx = std::max<LONG>(1, info.cxKeyboard), sy = std::max<LONG>(1, info.cyKeyboard);
  switch (SHORT2FROMMP(mp2)) {
    case IKeyboardEvent::esc: return Outcome::Cancelled;
    case IKeyboardEvent::enter:
    case IKeyboardEvent::newLine: return Outcome::Finished;
    case IKeyboardEvent::left: Shift(raw, info.fs, -sx, 0); break;
    case IKeyboardEvent::right: Shift(raw, info.fs, sx, 0); break;
    case IKeyboardEvent::down: Shift(raw, info.fs, 0, -sy); break;
    case IKeyboardEvent::up: Shift(raw, info.fs, 0, sy); break;
  }
  return Outcome::Running;
}

// Takes the mouse and the keys for the loop and gives them back after it.
class InputGrab {
 public:
  explicit InputGrab(HWND hwnd) : hwnd_(hwnd) {
    pl::desktop::Locked lock;
    previousFocus_ = pl::desktop::S().focus;
    pl::desktop::S().focus = hwnd;
    WinSetCapture(HWND_DESKTOP, hwnd);
  }
  ~InputGrab() {
    if (WinQueryCapture(HWND_DESKTOP) == hwnd_) WinSetCapture(HWND_DESKTOP, 0);
    pl::desktop::Locked lock;
    if (pl::desktop::S().focus == hwnd_)
      pl::desktop::S().focus = pl::win::Find(previousFocus_) ? previousFocus_ : 0;
  }
  InputGrab(const InputGrab&) = delete;
  InputGrab& operator=(const InputGrab&) = delete;

 private:
  HWND hwnd_;
  HWND previousFocus_ = 0;
};

}  // namespace

BOOL WinTrackRect(HWND hwnd, HPS, PTRACKINFO pti) {
  if (!pti || !WinIsWindow(0, hwnd)) return FALSE;
  auto self = pl::kernel::Current();
  const HAB hab = WinInitialize(0);
  const TRACKINFO& info = *pti;
  RECTL raw = info.rclTrack;
  RECTL shown = ConstrainTrackRect(raw, info);
  raw = shown;
  const int32_t border = std::max(info.cxBorder, info.cyBorder);

  InputGrab grab(hwnd);
  POINTL last{0, 0};
  WinQueryPointerPos(HWND_DESKTOP, &last);
  WinMapWindowPoints(HWND_DESKTOP, hwnd, &last, 1);
  if (info.fs & TF_SETPOINTERPOS) {
    last = PointerSpot(shown, info.fs);
    POINTL onDesktop = last;
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &onDesktop, 1);
    pl::desktop::WarpPointer(onDesktop.x, onDesktop.y);
  }
  pl::dialogs::Publish(hwnd, shown, border, true);

  Outcome outcome = Outcome::Running;
  QMSG q;
  while (outcome == Outcome::Running) {
    if (!WinGetMsg(hab, &q, 0, 0, 0)) {
      // WM_QUIT ends the tracking as a cancel and still ends the thread's own loop.
      if (self) WinPostQueueMsg(WinQueryQueueHandle(self->tid), WM_QUIT, q.mp1, q.mp2);
      outcome = Outcome::Cancelled;
      break;
    }
    if (!WinIsWindow(0, hwnd)) {
      outcome = Outcome::Cancelled;  // the window went while its rectangle was tracked
      break;
    }
    if (q.msg == WM_CHAR) {
      outcome = TrackKey(q.mp1, q.mp2, info, raw);
    } else if (IsMouseMessage(q.msg) && q.hwnd == hwnd) {
      const POINTL p = MousePoint(q.mp1);
      Shift(raw, info.fs, p.x - last.x, p.y - last.y);
      last = p;
      if (q.msg == WM_BUTTON1UP) outcome = Outcome::Finished;
      if (q.msg == WM_BUTTON2DOWN) outcome = Outcome::Cancelled;
    } else if (IsMouseMessage(q.msg)) {
      continue;  // input of another window while the mouse is held: nothing
    } else {
      WinDispatchMsg(hab, &q);
      continue;
    }
    const RECTL next = ConstrainTrackRect(raw, info);
    if (std::memcmp(&next, &shown, sizeof next) != 0) {
      shown = next;
      pl::dialogs::Publish(hwnd, shown, border, true);
    }
  }
  pl::dialogs::Publish(hwnd, shown, border, false);
  if (outcome != Outcome::Finished) return FALSE;
  pti->rclTrack = shown;
  return TRUE;
}
