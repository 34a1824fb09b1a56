// Frame windows: creation with their frame controls, layout, painting, minimise, maximise,
// restore, close, flashing and the border-size query.
#include <algorithm>

#include "platform/clock/clock.h"
#include "platform/desktop/chrome.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/desktop_state.h"
#include "platform/desktop/frame.h"
#include "platform/desktop/frame_internal.h"
#include "platform/desktop/help_instance.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/resources/resources.h"
#include "platform/gpi/pmgpi.h"
#include "platform/thread/kernel.h"

using namespace pl::desktop;
using pl::win::Find;

namespace pl::desktop {

// The pointer belongs to the window's extension and is good only while the window lives. It is
// null for other windows and for a frame whose data CreateFrame has not yet attached, so callers
// test it.
FrameData* FrameDataOf(win::Window& w) {
  return IsFrame(w) ? static_cast<FrameData*>(w.extension.get()) : nullptr;
}

// The wide border wins when several border flags are set.
int32_t FrameBorder(const FrameData& f) {
  if (f.flags & (FCF_SIZEBORDER | FCF_DLGBORDER)) return 4;
  if (f.flags & FCF_BORDER) return 1;
  return 0;
}

static int32_t MinMaxButtons(const FrameData& f) {
  return ((f.flags & FCF_MINBUTTON) ? 1 : 0) + ((f.flags & FCF_MAXBUTTON) ? 1 : 0);
}

// A frame without any title strip gets an empty rectangle, so CreateFrame's maximum leaves its
// size alone. With a border of 4, a system menu and both buttons, the width is 8 plus three title
// bar heights plus the title text, and the height is 8 plus one title bar height.
pl::Rect MinimumFrameSize(const FrameData& f) {
  if (!(f.flags & (FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX))) return {};
  // Room for the system-menu icon, a few characters of the title and the minimise and maximise
  // buttons, so a frame can always be held by its title bar and closed from its system menu.
  const int32_t border = FrameBorder(f);
  const int32_t buttons = ((f.flags & FCF_SYSMENU) ? 1 : 0) + MinMaxButtons(f);
  return {0, 0, 2 * border + buttons * kTitleBarHeight + kMinimumTitleText, 2 * border + kTitleBarHeight};
}

// Works out the client area in the frame's own coordinates, with y growing upwards, by the same
// deductions FormatFrame makes; a change to one needs the same change in the other. A 200 x 100
// frame with a border of 4, no bars and one extension 20 high below the client gives {4, 24, 192,
// 72}.
pl::Rect FrameClientRect(win::Window& frame) {
  FrameData* f = FrameDataOf(frame);
  if (!f) return {0, 0, frame.rect.cx, frame.rect.cy};
  const int32_t b = FrameBorder(*f);
  int32_t top = frame.rect.cy - b;
  if (f->flags & FCF_TITLEBAR || f->flags & FCF_SYSMENU || MinMaxButtons(*f)) top -= kTitleBarHeight;
  if (f->flags & FCF_MENU) top -= kMenuHeight;
  int32_t bottom = b;
  for (const FrameExtension& e : f->extensions)
    if (e.belowClient) bottom += e.height;
    else top -= e.height;
  return {b, bottom, std::max(0, frame.rect.cx - 2 * b), std::max(0, top - bottom)};
}

pl::Rect MinimizedTileRect(win::Window& frame) {
  // The next free place along the bottom of the parent, left to right.
  pl::Rect area{0, 0, S().width, S().height};
  if (auto p = Find(frame.parent)) area = IsFrame(*p) ? FrameClientRect(*p) : pl::Rect{0, 0, p->rect.cx, p->rect.cy};
  std::vector<HWND>* siblings = ChildrenOf(frame.parent);
  // A place is taken only when another minimised sibling has exactly that rectangle, so a gap left
  // by a restored frame is filled again. Past slot 64 the tile is returned even if it is taken,
  // which bounds the search.
  for (int32_t slot = 0;; ++slot) {
    pl::Rect tile{area.x + slot * kTileWidth, area.y, kTileWidth, kTileHeight};
    bool taken = false;
    if (siblings)
      for (HWND s : *siblings) {
        auto sw = Find(s);
        if (sw && sw->hwnd != frame.hwnd && sw->minimized && sw->rect == tile) taken = true;
      }
    if (!taken || slot > 64) return tile;
  }
}

pl::Rect MaximizedRect(win::Window& frame) {
  // Inside a frame, maximising fills only the client area, so the parent's title bar, menu and
  // extensions stay uncovered. The desktop's size serves when the parent handle finds no window.
  if (auto p = Find(frame.parent)) return IsFrame(*p) ? FrameClientRect(*p) : pl::Rect{0, 0, p->rect.cx, p->rect.cy};
  return {0, 0, S().width, S().height};
}

// Writes the rectangle straight into the control without sending or repainting anything;
// FormatFrame reports the change once at its end. A control the frame does not have is skipped.
static void Place(HWND frame, ULONG id, const pl::Rect& r) {
  auto c = Find(WinWindowFromID(frame, id));
  if (!c || c->rect == r) return;
  c->rect = r;
}

// Lays the frame out from the outside in: the title strip, the menu, then the extensions, with the
// client taking what is left. The caller holds the lock and does any repainting.
void FormatFrame(win::Window& frame) {
  FrameData* f = FrameDataOf(frame);
  if (!f) return;
  const int32_t b = FrameBorder(*f);
  const int32_t w = frame.rect.cx, h = frame.rect.cy;
  int32_t top = h - b;
  if (f->flags & (FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX)) {
    const int32_t y = top - kTitleBarHeight;
    int32_t left = b, right = w - b;
    if (f->flags & FCF_SYSMENU) {
      Place(frame.hwnd, FID_SYSMENU, {left, y, kTitleBarHeight, kTitleBarHeight});
      left += kTitleBarHeight;
    }
    // The minimise and maximise buttons share one window, as wide as the number of buttons. In a
    // frame 300 wide with a border of 4, a system menu and both buttons, the title bar gets 292
    // less three title bar heights.
    if (int32_t n = MinMaxButtons(*f)) {
      right -= n * kTitleBarHeight;
      Place(frame.hwnd, FID_MINMAX, {right, y, n * kTitleBarHeight, kTitleBarHeight});
    }
    Place(frame.hwnd, FID_TITLEBAR, {left, y, std::max(0, right - left), kTitleBarHeight});
    top = y;
  }
  if (f->flags & FCF_MENU) {
    top -= kMenuHeight;
    Place(frame.hwnd, FID_MENU, {b, top, std::max(0, w - 2 * b), kMenuHeight});
  }
  int32_t bottom = b;
  for (const FrameExtension& e : f->extensions) {
    auto ew = Find(e.hwnd);
    if (!ew) continue;
    pl::Rect r;
    // Extensions stack in the order they were added: below the client the first lies lowest, above
    // it the first lies right under the menu or title strip.
    if (e.belowClient) {
      r = {b, bottom, std::max(0, w - 2 * b), e.height};
      bottom += e.height;
    } else {
      top -= e.height;
      r = {b, top, std::max(0, w - 2 * b), e.height};
    }
    ew->rect = r;
  }
  // The client comes last because it needs the final top and bottom. Clamping to zero keeps a
  // frame smaller than its controls from giving it a negative size.
  Place(frame.hwnd, FID_CLIENT, {b, bottom, std::max(0, w - 2 * b), std::max(0, top - bottom)});
  GeometryChanged();
}

}  // namespace pl::desktop

namespace {

// Only a colour set on the window itself counts; inheritance is switched off, so an owner's colour
// does not show up here.
uint32_t PresColor(HWND hwnd, ULONG id, uint32_t fallback) {
  ULONG v = 0;
  return WinQueryPresParam(hwnd, id, 0, nullptr, sizeof v, &v, QPF_NOINHERIT) ? v : fallback;
}

// Copies what it needs under the lock and draws after letting it go, because the erase message at
// the end can run a program's own handler, which must not run with the desktop locked by this
// scope.
void PaintFrame(HWND hwnd) {
  RECTL paint;
  HPS hps = WinBeginPaint(hwnd, 0, &paint);
  pl::Rect whole, client;
  bool minimized = false, active = false, dialog = false;
  std::string title;
  int32_t border = 0;
  {
    Locked lock;
    auto w = Find(hwnd);
    if (!w) {
      // The window can vanish between the start of painting and the lookup; the paint must still
      // be ended to match its beginning.
      WinEndPaint(hps);
      return;
    }
    whole = {0, 0, w->rect.cx, w->rect.cy};
    client = FrameClientRect(*w);
    minimized = w->minimized;
    FrameData* f = FrameDataOf(*w);
    border = f ? FrameBorder(*f) : 0;
    dialog = f && f->dialog;
    active = S().active == hwnd;
    // Flashing inverts the look and not the state: in its "on" phase an active frame is drawn as
    // inactive and an inactive one as active.
    if (f && f->flashing && f->flashOn) active = !active;
    title = w->text;
  }
  // A minimised frame is one raised tile in title colours with its title on it. It returns before
  // the erase message, so client handlers are not asked to draw on the tile.
  if (minimized) {
    pl::chrome::Fill(hps, whole, active ? pl::chrome::kActiveTitle : pl::chrome::kInactiveTitle);
    pl::chrome::Bevel(hps, whole, true);
    pl::chrome::Text(hps, {whole.x + 4, whole.y, whole.cx - 8, whole.cy}, title,
                     active ? pl::chrome::kActiveTitleText : pl::chrome::kInactiveTitleText, pl::chrome::Left);
    WinEndPaint(hps);
    return;
  }
  // Four strips cover just the border, leaving the inside to the title bar, the other controls and
  // the client. A dialog may colour its border, other frames use the standard face; a border of 4
  // gets a bevel 2 thick, a border of 1 a bevel 1 thick.
  if (border > 0) {
    uint32_t face = dialog ? PresColor(hwnd, PP_BACKGROUNDCOLOR, pl::chrome::kFace) : pl::chrome::kFace;
    pl::chrome::Fill(hps, {0, 0, whole.cx, border}, face);
    pl::chrome::Fill(hps, {0, whole.cy - border, whole.cx, border}, face);
    pl::chrome::Fill(hps, {0, 0, border, whole.cy}, face);
    pl::chrome::Fill(hps, {whole.cx - border, 0, border, whole.cy}, face);
    pl::chrome::Bevel(hps, whole, true, border > 1 ? 2 : 1);
  }
  // The client area: the frame's handlers may draw it (the main window's mosaic does);
  // otherwise it is filled with the frame's background colour.
  RECTL rc = client.toRectl();
  // The message is sent and not posted, since the rectangle lives on this stack and the
  // presentation space is valid only until painting ends.
  WinSendMsg(hwnd, WM_ERASEBACKGROUND, MPFROMP(reinterpret_cast<void*>(hps)), MPFROMP(&rc));
  WinEndPaint(hps);
}

// The default answer to the erase message PaintFrame sends: the window's own background colour if
// it has one, else the face colour for a dialog and white for other frames. Without a rectangle
// nothing is drawn.
void EraseClient(HWND hwnd, HPS hps, const RECTL* prc) {
  bool dialog = false;
  {
    Locked lock;
    if (auto w = Find(hwnd))
      if (FrameData* f = FrameDataOf(*w)) dialog = f->dialog;
  }
  uint32_t bg = PresColor(hwnd, PP_BACKGROUNDCOLOR, dialog ? pl::chrome::kFace : 0xFFFFFF);
  if (prc) pl::chrome::Fill(hps, pl::Rect::fromRectl(*prc), bg);
}

MRESULT FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT:
      PaintFrame(hwnd);
      return 0;
    case WM_ERASEBACKGROUND:
      EraseClient(hwnd, static_cast<HPS>(mp1), static_cast<const RECTL*>(PVOIDFROMMP(mp2)));
      return 0;
    case WM_QUERYBORDERSIZE: {
      int32_t b = 0;
      {
        Locked lock;
        if (auto w = Find(hwnd))
          if (FrameData* f = FrameDataOf(*w)) b = FrameBorder(*f);
      }
      // The caller's pointer may be null; the message still answers TRUE.
      if (auto* p = static_cast<POINTL*>(PVOIDFROMMP(mp1))) *p = {b, b};
      return TRUE;
    }
    case WM_SYSCOMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case SC_CLOSE:
          // Closing goes through WM_CLOSE instead of hiding the frame here, so a procedure that
          // handles WM_CLOSE itself decides what closing means.
          WinSendMsg(hwnd, WM_CLOSE, 0, 0);
          return 0;
        case SC_MINIMIZE:
          WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_MINIMIZE);
          return 0;
        case SC_MAXIMIZE:
          // Maximising also raises the frame; minimising and restoring through this message ask
          // for no change of z-order.
          WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_ZORDER);
          return 0;
        case SC_RESTORE:
          WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_RESTORE);
          return 0;
      }
      // System commands not listed above are swallowed and do not reach the default procedure.
      return 0;
    case WM_HELP:
      // Help nobody took: the help window associated with this frame (or its owners) shows
      // the panel for the active window and the focus.
      if (RequestHelp(hwnd)) return 0;
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_CLOSE:
      WinShowWindow(hwnd, FALSE);  // a plain frame hides; it never ends the program (a dialog's frame has its own rule)
      return 0;
    case WM_BUTTON1DBLCLK: {
      bool minimized = false;
      {
        Locked lock;
        if (auto w = Find(hwnd)) minimized = w->minimized;
      }
      if (minimized) {
        // A double click on a minimised tile restores it on top and then activates it, which also
        // brings the focus into it. On a frame of normal size it is left to the default procedure.
        WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE | SWP_ZORDER);
        WinSetActiveWindow(HWND_DESKTOP, hwnd);
        return TRUE;
      }
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

namespace pl::desktop {

// One beat of the flashing: turns the look over and repaints. A beat that comes after flashing was
// stopped changes nothing. The frame is repainted along with its title bar because a minimised
// frame draws the flash itself.
void FlashTick(HWND frame) {
  Locked lock;
  auto w = Find(frame);
  if (!w) return;
  FrameData* f = FrameDataOf(*w);
  if (!f || !f->flashing) return;
  f->flashOn = !f->flashOn;
  InvalidateWindow(*w, nullptr, false);
  if (auto t = Find(WinWindowFromID(frame, FID_TITLEBAR))) InvalidateWindow(*t, nullptr, false);
}

void RegisterFrameClass() { WinRegisterClass(0, "#1", FrameProc, 0, 16); }

HWND CreateFrame(HWND parent, HWND owner, ULONG frameFlags, ULONG style, ULONG id, const std::string& title,
                 const pl::Rect& rect, bool dialog) {
  // The frame is created hidden even when WS_VISIBLE is asked for, so it is not seen without its
  // controls and layout; it is shown at the very end. Until its data is attached below,
  // FrameDataOf gives null for it.
  HWND hwnd = WinCreateWindow(parent, "#1", title.c_str(), style & ~WS_VISIBLE, rect.x, rect.y, rect.cx, rect.cy,
                              owner, HWND_TOP, id, nullptr, nullptr);
  if (!hwnd) return 0;
  {
    Locked lock;
    auto w = Find(hwnd);
    auto data = std::make_unique<FrameData>();
    data->flags = frameFlags;
    data->dialog = dialog;
    const pl::Rect least = MinimumFrameSize(*data);
    // The size only grows to the minimum; position and larger sizes stay as given.
    w->rect.cx = std::max(w->rect.cx, least.cx);
    w->rect.cy = std::max(w->rect.cy, least.cy);
    w->extension = std::move(data);
  }
  // The title bar is made for a system menu or buttons alone too, matching the strip FormatFrame
  // lays out for any of these flags. The controls start with no size because FormatFrame places
  // them.
  if (frameFlags & (FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX))
    WinCreateWindow(hwnd, "#9", title.c_str(), WS_VISIBLE, 0, 0, 0, 0, hwnd, HWND_TOP, FID_TITLEBAR, nullptr, nullptr);
  if (frameFlags & FCF_SYSMENU)
    WinCreateWindow(hwnd, "#pl_sysmenu", "", WS_VISIBLE, 0, 0, 0, 0, hwnd, HWND_TOP, FID_SYSMENU, nullptr, nullptr);
  if (frameFlags & FCF_MINMAX) {
    // The button flags travel as a number inside the control data pointer; it does not point at
    // memory.
    ULONG buttons = frameFlags & FCF_MINMAX;
    WinCreateWindow(hwnd, "#pl_minmax", "", WS_VISIBLE, 0, 0, 0, 0, hwnd, HWND_TOP, FID_MINMAX,
                    reinterpret_cast<PVOID>(static_cast<uintptr_t>(buttons)), nullptr);
  }
  if (frameFlags & FCF_MENU) {
    // The menu bar is a window of the menu module's class, its menu given as the control data.
    if (auto menu = pl::res::FindMenu(id))
      WinCreateWindow(hwnd, "#4", "", WS_VISIBLE, 0, 0, 0, kMenuHeight, hwnd, HWND_TOP, FID_MENU,
                      const_cast<pl::res::Menu*>(menu.get()), nullptr);
  }
  {
    Locked lock;
    if (auto w = Find(hwnd)) {
      FrameData* f = FrameDataOf(*w);
      // Without a menu resource of this id no menu window was made, so the flag is dropped. This
      // must come before FormatFrame, which, like FrameClientRect, reserves the menu's height on
      // the flag alone.
      if (f && !pl::res::FindMenu(id)) f->flags &= ~FCF_MENU;
      FormatFrame(*w);
    }
  }
  if (style & WS_VISIBLE) WinShowWindow(hwnd, TRUE);
  return hwnd;
}

bool AddFrameExtension(HWND frame, HWND extension, bool belowClient, int32_t height, bool separator) {
  Locked lock;
  auto w = Find(frame);
  FrameData* f = w ? FrameDataOf(*w) : nullptr;
  auto e = Find(extension);
  if (!f || !e) return false;
  // From here on the layout reserves this height. The whole tree is repainted because the client
  // and other extensions may have moved; if either window is unknown, nothing is changed.
  f->extensions.push_back({extension, belowClient, height, separator});
  e->separatorTop = separator;
  FormatFrame(*w);
  InvalidateWindow(*w, nullptr, true);
  return true;
}

bool SetMinimizeDisabled(HWND frame, bool disabled) {
  Locked lock;
  auto w = Find(frame);
  FrameData* f = w ? FrameDataOf(*w) : nullptr;
  if (!f) return false;
  f->minimizeDisabled = disabled;
  // Only the button window is repainted, as nothing else in the frame is invalidated by this flag.
  if (auto mm = Find(WinWindowFromID(frame, FID_MINMAX))) InvalidateWindow(*mm, nullptr, false);
  return true;
}

bool IsMinimizeDisabled(HWND frame) {
  Locked lock;
  auto w = Find(frame);
  FrameData* f = w ? FrameDataOf(*w) : nullptr;
  return f && f->minimizeDisabled;
}

bool IsFlashing(HWND frame) {
  Locked lock;
  auto w = Find(frame);
  FrameData* f = w ? FrameDataOf(*w) : nullptr;
  return f && f->flashing;
}

}  // namespace pl::desktop

BOOL WinFlashWindow(HWND hwndFrame, BOOL fFlash) {
  {
    Locked lock;
    auto w = Find(hwndFrame);
    FrameData* f = w ? FrameDataOf(*w) : nullptr;
    if (!f) return FALSE;
    // Asking again for the state already set returns before the timer is touched, so repeated
    // calls do not disturb the beat.
    if (f->flashing == (fFlash != FALSE)) return TRUE;
    f->flashing = fFlash != FALSE;
    // Starting shows the inverted look at once and not after the first beat; stopping clears it,
    // so the frame never stays inverted.
    f->flashOn = f->flashing;
    InvalidateWindow(*w, nullptr, false);
    if (auto t = Find(WinWindowFromID(hwndFrame, FID_TITLEBAR))) InvalidateWindow(*t, nullptr, false);
  }
  // The title bar, a window of the layer's own, keeps the 500 ms beat: program windows never
  // see a timer they did not start.
  HWND title = WinWindowFromID(hwndFrame, FID_TITLEBAR);
  if (title) {
    if (fFlash) pl::clock::StartTimerFor(title, kFlashTimerId, 500);
    else WinStopTimer(0, title, kFlashTimerId);
  }
  return TRUE;
}

BOOL WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient) {
  if (!prcl) return FALSE;
  Locked lock;
  auto w = Find(hwndFrame);
  if (!w) return FALSE;
  // The margins come from the frame's present size and are then applied to the caller's rectangle,
  // which may have another size. With a border of 4 and no bars, the frame rectangle (10, 10, 210,
  // 110) gives the client rectangle (14, 14, 206, 106), and the other direction turns it back.
  pl::Rect client = FrameClientRect(*w);
  const int32_t left = client.x, bottom = client.y;
  const int32_t right = w->rect.cx - client.right(), top = w->rect.cy - client.top();
  if (fClient) {  // frame rectangle in, client rectangle out
    *prcl = {prcl->xLeft + left, prcl->yBottom + bottom, prcl->xRight - right, prcl->yTop - top};
  } else {        // client rectangle in, frame rectangle out
    *prcl = {prcl->xLeft - left, prcl->yBottom - bottom, prcl->xRight + right, prcl->yTop + top};
  }
  return TRUE;
}
