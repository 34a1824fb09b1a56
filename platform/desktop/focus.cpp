// Focus, activation, mouse capture and pointers.
#include <algorithm>

#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/desktop_state.h"
#include "platform/desktop/frame_internal.h"
#include "platform/desktop/pmdesktop.h"

using namespace pl::desktop;
using pl::win::Find;

namespace {

// Raises each frame from the window up to the desktop to the top of its siblings.
void RaiseChain(HWND hwnd) {
  // The walk ends at the desktop, at the object window, or at the first handle with no window.
  // Frames are raised from the inside outwards, and windows that are not frames keep their place.
  for (HWND h = hwnd; h && h != HWND_DESKTOP && h != HWND_OBJECT;) {
    auto w = Find(h);
    if (!w) return;
    HWND parent = w->parent;
    if (IsFrame(*w)) {
      std::vector<HWND>* siblings = ChildrenOf(parent);
      size_t top = TopIndexFor(parent, h);
      // TopIndexFor leaves the parent's own controls in front, so the frame is compared with that
      // slot and not with slot 0. A frame already there is not moved, and the size test keeps the
      // index inside the list.
      if (siblings && siblings->size() > top && (*siblings)[top] != h) {
        WinSetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
      }
    }
    h = parent;
  }
}

void RepaintTitle(HWND frame) {
  if (auto t = Find(WinWindowFromID(frame, FID_TITLEBAR))) InvalidateWindow(*t, nullptr, false);
}

// Makes `frame` the active frame; false when it already was.
bool Activate(HWND frame) {
  State& s = S();
  if (s.active == frame) return false;
  HWND old = s.active;
  // The new frame is stored before either window is told, so a handler that queries the active
  // window already gets the new one. The old frame hears of it first, and each message carries the
  // other frame's handle.
  s.active = frame;
  if (old) {
    RepaintTitle(old);
    Notify(old, WM_ACTIVATE, FALSE, MPFROMHWND(frame));
  }
  if (frame) {
    RepaintTitle(frame);
    Notify(frame, WM_ACTIVATE, TRUE, MPFROMHWND(old));
  }
  return true;
}

// A window counts as inside itself, so a frame that holds the focus directly also passes. A broken
// parent chain gives false.
bool IsInside(HWND child, HWND ancestor) {
  for (HWND h = child; h && h != HWND_DESKTOP && h != HWND_OBJECT;) {
    if (h == ancestor) return true;
    auto w = Find(h);
    if (!w) return false;
    h = w->parent;
  }
  return false;
}

void ChangeFocus(HWND to) {
  State& s = S();
  HWND from = s.focus;
  if (from == to) return;
  s.focus = to;  // the focus moves whatever the handlers answer
  // The window that had the focus may be gone by now; it then gets no messages, but the new one is
  // still told.
  if (from && Find(from)) {
    Notify(from, WM_FOCUSCHANGE, MPFROMHWND(to), MPFROM2SHORT(FALSE, 0));
    Notify(from, WM_SETFOCUS, MPFROMHWND(to), FALSE);
  }
  if (to) {
    Notify(to, WM_FOCUSCHANGE, MPFROMHWND(from), MPFROM2SHORT(TRUE, 0));
    Notify(to, WM_SETFOCUS, MPFROMHWND(from), TRUE);
  }
}

}  // namespace

BOOL WinSetFocus(HWND, HWND hwnd) {
  Locked lock;
  // Taking the focus away leaves the active frame and the z-order as they are.
  if (hwnd == 0 || hwnd == HWND_DESKTOP) {
    ChangeFocus(0);
    return TRUE;
  }
  // An unknown handle is refused before anything is raised or activated.
  if (!Find(hwnd)) return FALSE;
  HWND frame = ContainingFrame(hwnd);
  RaiseChain(hwnd);
  if (frame) Activate(frame);
  ChangeFocus(hwnd);
  return TRUE;
}

HWND WinQueryFocus(HWND) {
  Locked lock;
  // The stored handle can outlive its window, so it is looked up again and a stale one is reported
  // as 0.
  return Find(S().focus) ? S().focus : 0;
}

BOOL WinSetActiveWindow(HWND, HWND hwnd) {
  Locked lock;
  if (!Find(hwnd)) return FALSE;
  HWND frame = ContainingFrame(hwnd);
  if (!frame) frame = hwnd;
  RaiseChain(frame);
  Activate(frame);
  // An activated frame takes the focus unless it is already inside it; a frame without a
  // client takes it itself, so its keyboard handler gets the keys.
  if (!S().focus || !IsInside(S().focus, frame)) {
    HWND client = WinWindowFromID(frame, FID_CLIENT);
    ChangeFocus(client ? client : frame);
  }
  return TRUE;
}

HWND WinQueryActiveWindow(HWND) {
  Locked lock;
  return Find(S().active) ? S().active : 0;
}

namespace {
// A pointer handle is only a number: the kind in the top byte and the system pointer's index in
// the low bits.
constexpr uint64_t kPointerTag = uint64_t(pl::HandleKind::Pointer) << 56;
}

HPOINTER WinQuerySysPointer(HWND, LONG iptr, BOOL) {
  // The range check also keeps a negative index from overwriting the tag when it is widened to 64
  // bits.
  if (iptr < SPTR_ARROW || iptr > SPTR_SIZENS) return 0;
  return kPointerTag | static_cast<uint64_t>(iptr);
}

BOOL WinSetPointer(HWND, HPOINTER hptrNew) {
  Locked lock;
  S().pointer = hptrNew;
  return TRUE;
}

HPOINTER WinQueryPointer(HWND) {
  Locked lock;
  return S().pointer ? S().pointer : WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
}

BOOL WinSetCapture(HWND, HWND hwnd) {
  Locked lock;
  if (hwnd && hwnd != HWND_DESKTOP && !Find(hwnd)) return FALSE;
  // The desktop is stored as 0, so capturing to it releases the capture just as a null handle
  // does.
  S().capture = hwnd == HWND_DESKTOP ? 0 : hwnd;
  return TRUE;
}

HWND WinQueryCapture(HWND) {
  Locked lock;
  return Find(S().capture) ? S().capture : 0;
}

BOOL WinQueryPointerPos(HWND, PPOINTL pptl) {
  Locked lock;
  if (!pptl) return FALSE;
  *pptl = S().pointerPos;
  return TRUE;
}

namespace pl::desktop {

// The deepest visible window under a desktop point, starting among `siblings`.
HWND HitTest(const std::vector<HWND>& siblings, int32_t x, int32_t y) {
  // The list runs from the top window down, so the first match is the one the user sees. Children
  // are tried only when their parent contains the point, and a minimised window answers for itself
  // without looking at its children.
  for (HWND h : siblings) {
    auto w = Find(h);
    if (!w || !w->visible) continue;
    if (!DesktopRect(*w).contains(x, y)) continue;
    if (!w->minimized) {
      HWND inner = HitTest(w->children, x, y);
      if (inner) return inner;
    }
    return h;
  }
  return 0;
}

}  // namespace pl::desktop

HWND WinWindowFromPoint(HWND hwnd, PPOINTL pptl, BOOL fChildren) {
  Locked lock;
  if (!pptl) return 0;
  POINTL p = *pptl;
  const std::vector<HWND>* list = nullptr;
  if (hwnd == HWND_DESKTOP) {
    list = &S().topLevel;
  } else {
    auto w = Find(hwnd);
    if (!w) return 0;
    // The point arrives relative to the window and is moved to desktop coordinates: with the
    // origin at (100, 50), the point (5, 5) becomes (105, 55).
    POINTL o = DesktopOrigin(*w);
    p.x += o.x;
    p.y += o.y;
    if (!DesktopRect(*w).contains(p.x, p.y)) return 0;
    list = &w->children;
  }
  if (!fChildren) {
    for (HWND h : *list) {
      auto c = Find(h);
      if (c && c->visible && DesktopRect(*c).contains(p.x, p.y)) return h;
    }
    return hwnd;
  }
  HWND hit = HitTest(*list, p.x, p.y);
  // When no child is hit the answer is the window asked about, which may be the desktop itself.
  return hit ? hit : hwnd;
}
