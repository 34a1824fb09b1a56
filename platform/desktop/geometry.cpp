// Window positions, z-order, visibility, enabling, painting calls, texts and system values.
#include <algorithm>
#include <cstring>

#include "platform/base/config.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/desktop_state.h"
#include "platform/desktop/frame_internal.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/gpi/window_surface.h"
#include "platform/thread/kernel.h"

using namespace pl::desktop;
using pl::win::Find;

namespace {

// Holds the window calls that change or report position, z-order, visibility, enabling, text,
// presentation parameters and update regions, working on the shared window table under the desktop
// lock. Window rectangles are relative to the parent, while update regions are in desktop
// coordinates, so rectangles passed in or out are shifted by the window's desktop origin. Painting
// goes in a circle: a change adds to update regions, WinUpdateWindow dispatches the paints,
// WinBeginPaint turns the region into a clip and empties it, and WinEndPaint lifts the clip.
// Direct procedure calls, paint dispatch and activation wait until the lock is released.
bool CallerOwns(const pl::win::Window& w) {
  auto* self = pl::kernel::CurrentRaw();
  return self && self->tid == w.tid;
}

// Moves the window within its parent's child list, whose front is the top of the z-order. In A, B,
// C, putting C behind A first removes C and then inserts it after A, giving A, C, B. A sibling
// that is not in the list puts the window at the front.
void Reorder(pl::win::Window& w, HWND behind) {
  std::vector<HWND>* siblings = ChildrenOf(w.parent);
  if (!siblings) return;
  auto& s = *siblings;
  s.erase(std::remove(s.begin(), s.end(), w.hwnd), s.end());
  if (behind == HWND_BOTTOM) {
    s.push_back(w.hwnd);
  } else if (behind == HWND_TOP || behind == 0) {
    // The index is worked out after the window has been taken out of the list, so it fits the
    // shortened list.
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(TopIndexFor(w.parent, w.hwnd)), w.hwnd);
  } else {
    auto it = std::find(s.begin(), s.end(), behind);
    s.insert(it == s.end() ? s.begin() : it + 1, w.hwnd);
  }
}

size_t IndexIn(const pl::win::Window& w) {
  std::vector<HWND>* siblings = ChildrenOf(w.parent);
  if (!siblings) return 0;
  return static_cast<size_t>(std::find(siblings->begin(), siblings->end(), w.hwnd) - siblings->begin());
}

}  // namespace

// Applies the flags in a fixed order: minimise, maximise or restore, then size, move, z-order and
// visibility. It then compares the result with the state saved at the start, and repaints and
// notifies only for real differences. A call that changes nothing produces no messages.
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  bool activate = false;
  HWND nextActive = 0;
  {
    Locked lock;
    auto w = Find(hwnd);
    if (!w) return FALSE;
    // Object windows are never on the screen, so the call succeeds without doing anything.
    if (w->parent == HWND_OBJECT) return TRUE;
    const pl::Rect oldRect = w->rect;
    const bool oldVisible = w->visible, oldMin = w->minimized, oldMax = w->maximized;
    const size_t oldIndex = IndexIn(*w);
    // Must be taken before any change below, as it records the screen area that the window may
    // give up.
    const pl::Region before = OccupiedRegion(*w);
    FrameData* frame = FrameDataOf(*w);

    if ((fl & SWP_MINIMIZE) && frame && !w->minimized && !frame->minimizeDisabled) {
      // The restore rectangle is saved only from the normal state. Going from maximised to
      // minimised keeps the earlier one, so a later restore returns to the normal size and not to
      // the full screen or the tile.
      if (!w->maximized) w->restoreRect = w->rect;
      w->minimized = true;
      w->maximized = false;
      w->rect = MinimizedTileRect(*w);
    } else if ((fl & SWP_MAXIMIZE) && frame && !w->maximized) {
      if (!w->minimized) w->restoreRect = w->rect;
      w->minimized = false;
      w->maximized = true;
      w->rect = MaximizedRect(*w);
    } else if ((fl & SWP_RESTORE) && frame && (w->minimized || w->maximized)) {
      w->minimized = w->maximized = false;
      w->rect = w->restoreRect;
    }
    if (fl & SWP_SIZE) {
      // While minimised or maximised, a new size or position goes into the restore rectangle and
      // shows only after a restore. The state flags were handled above, so SWP_RESTORE together
      // with SWP_SIZE sets the real size.
      if (w->minimized || w->maximized) {
        w->restoreRect.cx = cx;
        w->restoreRect.cy = cy;
      } else {
        // Only frames have a least size; for other windows it is 0 x 0, which just stops negative
        // sizes.
        const pl::Rect least = frame ? MinimumFrameSize(*frame) : pl::Rect{};
        w->rect.cx = std::max<LONG>(cx, least.cx);  // size alone keeps the lower-left corner
        w->rect.cy = std::max<LONG>(cy, least.cy);
      }
    }
    if (fl & SWP_MOVE) {
      if (w->minimized || w->maximized) {
        w->restoreRect.x = x;
        w->restoreRect.y = y;
      } else {
        w->rect.x = x;
        w->rect.y = y;
      }
    }
    if (fl & SWP_ZORDER) Reorder(*w, hwndInsertBehind);
    if (fl & SWP_SHOW) w->visible = true;  // a minimised frame stays minimised
    if (fl & SWP_HIDE) w->visible = false;
    activate = (fl & SWP_ACTIVATE) && w->visible;
    // A top-level frame hidden while active hands the activation (and the keys) to the
    // frame that shows on top after it, as closing a window does.
    if (!w->visible && oldVisible && w->parent == HWND_DESKTOP && S().active == hwnd)
      for (HWND h : S().topLevel)
        if (auto next = Find(h); h != hwnd && next && next->visible && next->enabled && frame && FrameDataOf(*next)) {
          nextActive = h;
          break;
        }

    const bool sized = w->rect.cx != oldRect.cx || w->rect.cy != oldRect.cy || w->minimized != oldMin ||
                       w->maximized != oldMax;
    const bool moved = w->rect.x != oldRect.x || w->rect.y != oldRect.y;
    const bool shown = w->visible != oldVisible;
    const bool reordered = IndexIn(*w) != oldIndex;
    if (sized || moved || shown || reordered) {
      GeometryChanged();
      // The controls and client depend on the frame's size and state, not on its place, so a plain
      // move needs no new layout.
      if (sized && frame) FormatFrame(*w);
      const pl::Region after = OccupiedRegion(*w);
      // Only what the window covered before and does not cover now needs painting by others. An
      // uncovered window 100 wide that moves 30 to the right exposes a strip 30 wide at its old
      // left edge.
      pl::Region exposed = before;
      exposed.subtract(after);
      InvalidateDesktop(exposed);
      if (w->visible) {
        // The window and its children show anew where they show now.
        w->update.clear();
        InvalidateWindow(*w, &after, true);
      }
      if (sized)
        Notify(hwnd, WM_SIZE, MPFROM2SHORT(oldRect.cx, oldRect.cy), MPFROM2SHORT(w->rect.cx, w->rect.cy));
      if (moved) Notify(hwnd, WM_MOVE, 0, 0);
      if (shown) Notify(hwnd, WM_SHOW, w->visible ? TRUE : FALSE, 0);
      if (w->minimized != oldMin || w->maximized != oldMax) Notify(hwnd, WM_MINMAXFRAME, 0, 0);
    }
  }
  // Done outside the lock. An explicit activation wins; the two cannot both apply, because one
  // needs the window visible and the other hidden.
  if (activate) WinSetActiveWindow(HWND_DESKTOP, hwnd);
  else if (nextActive) WinSetActiveWindow(HWND_DESKTOP, nextActive);
  return TRUE;
}

// Reports the rectangle relative to the parent and rebuilds the flags from the current state. For
// a minimised or maximised window this is the tile or full rectangle, not the restore rectangle.
BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp) {
  Locked lock;
  if (hwnd == HWND_DESKTOP && pswp) {  // the screen itself
    *pswp = {};
    pswp->cx = S().width;
    pswp->cy = S().height;
    pswp->hwnd = hwnd;
    pswp->fl = SWP_SHOW;
    return TRUE;
  }
  auto w = Find(hwnd);
  if (!w || !pswp) return FALSE;
  *pswp = {};
  pswp->x = w->rect.x;
  pswp->y = w->rect.y;
  pswp->cx = w->rect.cx;
  pswp->cy = w->rect.cy;
  pswp->hwnd = hwnd;
  if (w->visible) pswp->fl |= SWP_SHOW;
  if (w->minimized) pswp->fl |= SWP_MINIMIZE;
  if (w->maximized) pswp->fl |= SWP_MAXIMIZE;
  return TRUE;
}

BOOL WinQueryWindowRect(HWND hwnd, PRECTL prcl) {
  if (!prcl) return FALSE;
  if (hwnd == HWND_DESKTOP) {
    Locked lock;
    *prcl = {0, 0, S().width, S().height};
    return TRUE;
  }
  Locked lock;
  auto w = Find(hwnd);
  if (!w) return FALSE;
  *prcl = {0, 0, w->rect.cx, w->rect.cy};
  return TRUE;
}

// Converts through desktop coordinates: with origins (100, 50) and (30, 20), point (5, 5) becomes
// (75, 35). Handle 0 counts as the desktop. Both windows are checked first, so on failure no point
// has been changed.
BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL pts, LONG count) {
  Locked lock;
  auto origin = [](HWND h, POINTL& o) {
    if (h == HWND_DESKTOP || h == 0) {
      o = {0, 0};
      return true;
    }
    auto w = Find(h);
    if (!w) return false;
    o = DesktopOrigin(*w);
    return true;
  };
  POINTL a, b;
  if (!origin(hwndFrom, a) || !origin(hwndTo, b) || !pts) return FALSE;
  for (LONG i = 0; i < count; ++i) {
    pts[i].x += a.x - b.x;
    pts[i].y += a.y - b.y;
  }
  return TRUE;
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow) {
  return WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, fShow ? SWP_SHOW : SWP_HIDE);
}

// Needs every window up to the desktop to be visible, but ignores covering by others, which
// WinIsWindowShowing tests. A parent chain that ends before the desktop gives FALSE.
BOOL WinIsWindowVisible(HWND hwnd) {
  Locked lock;
  auto w = Find(hwnd);
  if (!w) return FALSE;
  for (auto p = w; p;) {
    if (!p->visible) return FALSE;
    if (p->parent == HWND_DESKTOP) return TRUE;
    p = Find(p->parent);
  }
  return FALSE;
}

BOOL WinIsWindowShowing(HWND hwnd) {
  Locked lock;
  auto w = Find(hwnd);
  if (!w || w->minimized) return FALSE;
  // Some pel on the screen that no higher window covers (its own children count as its own).
  return OccupiedRegion(*w).empty() ? FALSE : TRUE;
}

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable) {
  Locked lock;
  auto w = Find(hwnd);
  if (!w) return FALSE;
  bool on = fEnable != FALSE;
  // Setting the same state again sends no WM_ENABLE and repaints nothing.
  if (w->enabled == on) return TRUE;
  w->enabled = on;
  if (on) w->style &= ~WS_DISABLED;
  else w->style |= WS_DISABLED;
  InvalidateWindow(*w, nullptr, true);
  Notify(hwnd, WM_ENABLE, on ? TRUE : FALSE, 0);
  return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd) {
  Locked lock;
  auto w = Find(hwnd);
  return w && w->enabled ? TRUE : FALSE;
}

BOOL WinEnableWindowUpdate(HWND hwnd, BOOL) { return Find(hwnd) ? TRUE : FALSE; }

BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren) {
  Locked lock;
  if (hwnd == HWND_DESKTOP || hwnd == 0) {
    pl::Region all(prcl ? pl::Rect::fromRectl(*prcl) : pl::Rect{0, 0, S().width, S().height});
    InvalidateDesktop(all);
    return TRUE;
  }
  auto w = Find(hwnd);
  if (!w) return FALSE;
  if (prcl) {
    POINTL o = DesktopOrigin(*w);
    // With the window's origin at (100, 50), a rectangle from (0, 0) to (10, 10) becomes (100, 50)
    // to (110, 60) on the desktop.
    pl::Region r(pl::Rect::fromRectl(*prcl).translated(o.x, o.y));
    InvalidateWindow(*w, &r, fIncludeChildren != FALSE);
  } else {
    pl::Region r(DesktopRect(*w));
    InvalidateWindow(*w, &r, fIncludeChildren != FALSE);
  }
  return TRUE;
}

BOOL WinValidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren) {
  Locked lock;
  auto w = Find(hwnd);
  if (!w) return FALSE;
  std::function<void(pl::win::Window&)> validate = [&](pl::win::Window& x) {
    if (prcl) {
      // The rectangle is in the coordinates of the window named in the call, so its origin is used
      // for the children too, not that of x.
      POINTL o = DesktopOrigin(*w);
      pl::Region r(pl::Rect::fromRectl(*prcl).translated(o.x, o.y));
      ValidateWindow(x, &r);
    } else {
      ValidateWindow(x, nullptr);
    }
    if (fIncludeChildren)
      for (HWND c : x.children)
        if (auto cw = Find(c)) validate(*cw);
  };
  validate(*w);
  return TRUE;
}

// Paints at once what is pending in the window and its descendants, parents before their children.
BOOL WinUpdateWindow(HWND hwnd) {
  std::vector<HWND> order;
  {
    Locked lock;
    auto w = Find(hwnd);
    if (!w) return FALSE;
    std::function<void(pl::win::Window&)> collect = [&](pl::win::Window& x) {
      // Only windows of the calling thread are taken, so no procedure runs on a thread that does
      // not own its window. The search still goes on below a window of another thread.
      if (CallerOwns(x) && !x.update.empty()) order.push_back(x.hwnd);
      for (HWND c : x.children)
        if (auto cw = Find(c)) collect(*cw);
    };
    collect(*w);
  }
  // The handles were collected first so that the paint procedures run without the lock.
  for (HWND h : order) DispatchPaint(h);
  return TRUE;
}

HPS WinGetPS(HWND hwnd) {
  Locked lock;
  auto w = Find(hwnd);
  if (!w) return 0;
  // One presentation space per window, made on first use and shared with WinBeginPaint.
  if (!w->persistentPs) w->persistentPs = pl::gpi::CreateWindowPresSpace(hwnd);
  w->psRefs++;
  return w->persistentPs;
}

BOOL WinReleasePS(HPS hps) {
  // The window's PS lives as long as the window: releasing it never invalidates it.
  return hps ? TRUE : FALSE;
}

HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint) {
  Locked lock;
  auto w = Find(hwnd);
  if (!w) return 0;
  if (!hps) {
    if (!w->persistentPs) w->persistentPs = pl::gpi::CreateWindowPresSpace(hwnd);
    hps = w->persistentPs;
  }
  POINTL o = DesktopOrigin(*w);
  // With nothing pending, the whole visible part may be painted. The intersection drops pending
  // areas that have since been covered.
  pl::Region clip = w->update.empty() ? VisibleRegion(*w) : w->update;
  clip.intersect(VisibleRegion(*w));
  pl::gpi::SetPaintClip(hps, &clip);
  if (prclPaint) {
    // The clip is in desktop coordinates: bounds starting at (130, 70) in a window at (100, 50)
    // are returned as starting at (30, 20).
    pl::Rect b = clip.bounds();
    *prclPaint = b.empty() ? RECTL{0, 0, 0, 0} : b.translated(-o.x, -o.y).toRectl();
  }
  // Comes after the clip has been copied from the update region, which this call empties; in the
  // other order the pending area would be lost.
  ValidateWindow(*w, nullptr);
  return hps;
}

BOOL WinEndPaint(HPS hps) {
  if (!hps) return FALSE;
  pl::gpi::SetPaintClip(hps, nullptr);
  return TRUE;
}

// Only reports the pending area and leaves it pending, unlike WinBeginPaint. FALSE means nothing
// is pending.
BOOL WinQueryUpdateRect(HWND hwnd, PRECTL prcl) {
  Locked lock;
  auto w = Find(hwnd);
  if (!w) return FALSE;
  pl::Rect b = w->update.bounds();
  POINTL o = DesktopOrigin(*w);
  if (prcl) *prcl = b.empty() ? RECTL{0, 0, 0, 0} : b.translated(-o.x, -o.y).toRectl();
  return b.empty() ? FALSE : TRUE;
}

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
  // A control whose text is more than the window's (an entry field's limit, a combo box's list)
  // answers WM_SETWINDOWPARAMS in its own procedure, on this thread as its other requests.
  PFNWP controlProc = nullptr;
  {
    Locked lock;
    auto w = Find(hwnd);
    if (!w) return FALSE;
    const pl::win::WindowClass* cls = pl::win::FindClass(w->className);
    if (cls && (cls->style & pl::win::CS_PL_REQUESTS_ON_ANY_THREAD)) controlProc = w->proc;
  }
  // Called without the lock. If the procedure answers zero, the text is stored below as for an
  // ordinary window.
  if (controlProc) {
    WNDPARAMS params;
    params.fsStatus = WPM_TEXT | WPM_CCHTEXT;
    params.pszText = const_cast<PSZ>(pszText ? pszText : "");
    params.cchText = static_cast<ULONG>(std::strlen(params.pszText));
    if (controlProc(hwnd, WM_SETWINDOWPARAMS, MPFROMP(&params), 0)) return TRUE;
  }
  bool paintNow = false;
  {
    Locked lock;
    // Looked up again, since the window may have gone while the lock was free.
    auto w = Find(hwnd);
    if (!w) return FALSE;
    w->text = pszText ? pszText : "";
    if (IsFrame(*w))
      if (auto title = Find(WinWindowFromID(hwnd, FID_TITLEBAR))) {
        // The title bar paints its own text and not the frame's, so it needs a copy.
        title->text = w->text;
        InvalidateWindow(*title, nullptr, false);
      }
    InvalidateWindow(*w, nullptr, false);
    paintNow = CallerOwns(*w);
  }
  // On the owning thread the new text shows at once, before any pause that follows.
  if (paintNow) WinUpdateWindow(hwnd);
  return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCHAR pchBuffer) {
  Locked lock;
  auto w = Find(hwnd);
  if (!w || !pchBuffer || cchBufferMax <= 0) return 0;
  // One byte is kept for the ending zero: a text of 10 with a buffer of 5 copies 4 bytes, ends at
  // index 4 and returns 4.
  LONG n = std::min<LONG>(static_cast<LONG>(w->text.size()), cchBufferMax - 1);
  std::memcpy(pchBuffer, w->text.data(), static_cast<size_t>(n));
  pchBuffer[n] = 0;
  return n;
}

LONG WinQueryWindowTextLength(HWND hwnd) {
  Locked lock;
  auto w = Find(hwnd);
  return w ? static_cast<LONG>(w->text.size()) : 0;
}

LONG WinQuerySysValue(HWND, LONG i) {
  Locked lock;
  const State& s = S();
  switch (i) {
    case SV_SWAPBUTTON: return 0;
    case SV_DBLCLKTIME: return 500;
    case SV_CXDBLCLK:
    case SV_CYDBLCLK: return 4;
    case SV_CXSIZEBORDER:
    case SV_CYSIZEBORDER:
    case SV_CXDLGFRAME:
    case SV_CYDLGFRAME: return 4;
    case SV_CXBORDER:
    case SV_CYBORDER: return 1;
    case SV_CXSCREEN: return s.width;
    case SV_CYSCREEN: return s.height;
    case SV_CYTITLEBAR: return kTitleBarHeight;
    case SV_CXMINMAXBUTTON:
    case SV_CYMINMAXBUTTON: return kTitleBarHeight;
    case SV_CYMENU: return kMenuHeight;
    case SV_CXFULLSCREEN: return s.width;
    // The height left under a title bar: a screen 768 high gives 747. Unlisted values return 0.
    case SV_CYFULLSCREEN: return s.height - kTitleBarHeight;
  }
  return 0;
}

BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam) {
  Locked lock;
  auto w = Find(hwnd);
  // Values are kept as four bytes; shorter data is refused and anything beyond the fourth byte is
  // ignored.
  if (!w || !pbParam || cbParam < 4) return FALSE;
  uint32_t v;
  std::memcpy(&v, pbParam, 4);
  w->presParams[id] = v;
  // The children are repainted too, since they may inherit this value.
  InvalidateWindow(*w, nullptr, true);
  Notify(hwnd, WM_PRESPARAMCHANGED, id, 0);
  return TRUE;
}

ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf, ULONG fs) {
  Locked lock;
  // A window without its own value inherits its parent's, as in PM: a control takes its
  // dialog's colours, and a top-level dialog takes none of its owner's (a dialog owned by the
  // black main window keeps the dialog background behind its texts).
  int hops = 0;
  for (auto w = Find(hwnd); w && hops < 32; ++hops) {
    // Both ids are tried on one window before its parent is asked, so a control's own id2 wins
    // over its parent's id1. An id of 0 is skipped.
    for (ULONG id : {id1, id2}) {
      if (id == 0) continue;
      auto it = w->presParams.find(id);
      if (it == w->presParams.end()) continue;
      if (pulId) *pulId = id;
      if (pbBuf && cbBuf >= 4) std::memcpy(pbBuf, &it->second, 4);
      // Returns the value's size even when the buffer is missing or too small and nothing was
      // copied; 0 means not found.
      return 4;
    }
    if (fs & QPF_NOINHERIT) break;
    if (w->parent == HWND_DESKTOP || w->parent == HWND_OBJECT) break;
    w = Find(w->parent);
  }
  return 0;
}
