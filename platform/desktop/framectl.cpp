// The frame controls: title bar and minimise/maximise buttons (the system-menu button is the
// menu module's, class "#pl_sysmenu").
#include "platform/clock/clock.h"
#include "platform/desktop/chrome.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/desktop_state.h"
#include "platform/desktop/frame.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/resources/resources.h"
#include "platform/gpi/pmgpi.h"

using namespace pl::desktop;
using pl::win::Find;

namespace {

// Draws and runs a frame's title bar and its minimise and maximise buttons, turning mouse input on
// them into frame moves or posted WM_SYSCOMMAND messages. Each control is a child window that
// reaches its frame through its parent handle and keeps its own state in the window's extension,
// set at WM_CREATE. The paint and mouse code copies what it needs under the desktop lock, then
// draws, moves or posts after releasing it. A title drag runs from button down, which takes the
// capture, through the mouse moves to button up.
HWND FrameOf(HWND control) {
  Locked lock;
  auto w = Find(control);
  return w ? w->parent : 0;
}

// ---------------------------------------------------------------------------------------------
// Title bar: the frame's title in the active or inactive colours (swapped while it flashes); a
// drag moves the frame, a double click maximises or restores it.

struct TitleDrag : pl::win::WindowExtension {
  bool dragging = false;
  // Pointer position and frame rectangle at button down. Each move is measured from this pair and
  // not from the previous move, so skipped mouse messages add no drift.
  POINTL start{0, 0};
  pl::Rect frameStart;
};

void PaintTitle(HWND hwnd) {
  HPS hps = WinBeginPaint(hwnd, 0, nullptr);
  pl::Rect r;
  std::string text;
  bool active = false;
  {
    Locked lock;
    auto w = Find(hwnd);
    if (!w) return;
    r = {0, 0, w->rect.cx, w->rect.cy};
    text = w->text;
    HWND frame = w->parent;
    active = S().active == frame;
    // While the frame flashes, every "on" phase shows the opposite colours: an inactive frame
    // looks active and an active one inactive.
    if (auto fw = Find(frame))
      if (FrameData* f = FrameDataOf(*fw); f && f->flashing && f->flashOn) active = !active;
  }
  pl::chrome::Fill(hps, r, active ? pl::chrome::kActiveTitle : pl::chrome::kInactiveTitle);
  // The text area is 4 pels in from each side: a bar 200 wide gives text from 4 to 196.
  pl::chrome::Text(hps, {r.x + 4, r.y, r.cx - 8, r.cy}, text,
                   active ? pl::chrome::kActiveTitleText : pl::chrome::kInactiveTitleText, pl::chrome::Center);
  WinEndPaint(hps);
}

MRESULT TitleBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: {
      Locked lock;
      // The mouse cases cast the extension to TitleDrag, so nothing else may be stored there.
      if (auto w = Find(hwnd)) w->extension = std::make_unique<TitleDrag>();
      return 0;
    }
    case WM_PAINT:
      PaintTitle(hwnd);
      return 0;
    case WM_BUTTON1DOWN: {
      HWND frame = FrameOf(hwnd);
      // Activation comes before the lock is taken, and both windows are looked up only after it,
      // so they are current when the drag starts.
      WinSetActiveWindow(HWND_DESKTOP, frame);
      Locked lock;
      auto w = Find(hwnd);
      auto f = Find(frame);
      // A maximised frame is activated by the press but cannot be dragged.
      if (!w || !f || f->maximized) return TRUE;
      auto* d = static_cast<TitleDrag*>(w->extension.get());
      d->dragging = true;
      d->start = S().pointerPos;
      d->frameStart = f->rect;
      // The capture keeps mouse moves coming here when the pointer outruns the title bar.
      WinSetCapture(HWND_DESKTOP, hwnd);
      return TRUE;
    }
    case WM_MOUSEMOVE: {
      HWND frame = 0;
      pl::Rect target;
      {
        Locked lock;
        auto w = Find(hwnd);
        auto* d = w ? static_cast<TitleDrag*>(w->extension.get()) : nullptr;
        if (!d || !d->dragging) return WinDefWindowProc(hwnd, msg, mp1, mp2);
        frame = w->parent;
        // A frame that started at (50, 60), with the pointer gone from (100, 200) to (130, 190),
        // is placed at (80, 50).
        target = d->frameStart.translated(S().pointerPos.x - d->start.x, S().pointerPos.y - d->start.y);
      }
      WinSetWindowPos(frame, 0, target.x, target.y, 0, 0, SWP_MOVE);
      return TRUE;
    }
    case WM_BUTTON1UP: {
      Locked lock;
      auto w = Find(hwnd);
      // Only a drag begun here gives up the capture; a stray button up leaves another window's
      // capture alone.
      if (auto* d = w ? static_cast<TitleDrag*>(w->extension.get()) : nullptr; d && d->dragging) {
        d->dragging = false;
        WinSetCapture(HWND_DESKTOP, 0);
      }
      return TRUE;
    }
    case WM_BUTTON1DBLCLK: {
      HWND frame = FrameOf(hwnd);
      bool maximized = false;
      {
        Locked lock;
        if (auto f = Find(frame)) maximized = f->maximized;
      }
      // Posted, not sent, so the frame changes size after this procedure has returned.
      WinPostMsg(frame, WM_SYSCOMMAND, maximized ? SC_RESTORE : SC_MAXIMIZE, MPFROM2SHORT(CMDSRC_OTHER, TRUE));
      return TRUE;
    }
    case WM_TIMER:
      if (ULONGFROMMP(mp1) == kFlashTimerId) FlashTick(FrameOf(hwnd));
      return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// ---------------------------------------------------------------------------------------------
// Minimise and maximise buttons. MM_SETITEMATTR with MIA_DISABLED on SC_MINIMIZE greys the
// minimise button and makes the frame refuse SC_MINIMIZE from any source.

struct MinMaxData : pl::win::WindowExtension {
  ULONG buttons = 0;  // FCF_MINBUTTON | FCF_MAXBUTTON
  int pressed = -1;
};

// A rectangle left empty means the button is absent; painting and hit testing both rely on that.
struct MinMaxLayout {
  pl::Rect minimize, maximize;
};

// Places the buttons from the left, each 21 pels square. With both flags minimise starts at x 0
// and maximise at 21; with FCF_MAXBUTTON alone, maximise starts at 0.
MinMaxLayout LayoutOf(const pl::win::Window& w, ULONG buttons) {
  MinMaxLayout l;
  int32_t x = 0;
  if (buttons & FCF_MINBUTTON) {
    l.minimize = {x, 0, kTitleBarHeight, kTitleBarHeight};
    x += kTitleBarHeight;
  }
  if (buttons & FCF_MAXBUTTON) l.maximize = {x, 0, kTitleBarHeight, kTitleBarHeight};
  return l;
}

void PaintMinMax(HWND hwnd) {
  HPS hps = WinBeginPaint(hwnd, 0, nullptr);
  MinMaxLayout l;
  bool minDisabled = false, maximized = false;
  {
    Locked lock;
    auto w = Find(hwnd);
    if (!w) return;
    auto* d = static_cast<MinMaxData*>(w->extension.get());
    l = LayoutOf(*w, d ? d->buttons : 0);
    minDisabled = IsMinimizeDisabled(w->parent);
    if (auto f = Find(w->parent)) maximized = f->maximized;
  }
  if (!l.minimize.empty()) {
    pl::chrome::Fill(hps, l.minimize, pl::chrome::kFace);
    pl::chrome::Bevel(hps, l.minimize, true);
    uint32_t c = minDisabled ? pl::chrome::kDisabledText : pl::chrome::kDark;
    // In a 21-pel button this is a bar 9 wide and 3 high, starting 6 from the left and 5 from the
    // bottom.
    pl::chrome::Fill(hps, {l.minimize.x + 6, l.minimize.y + 5, l.minimize.cx - 12, 3}, c);
  }
  if (!l.maximize.empty()) {
    pl::chrome::Fill(hps, l.maximize, pl::chrome::kFace);
    pl::chrome::Bevel(hps, l.maximize, true);
    pl::Rect box{l.maximize.x + 5, l.maximize.y + 5, l.maximize.cx - 10, l.maximize.cy - 10};
    // The usual box is 11 x 11; for a maximised frame it shrinks to 9 x 9 and moves 2 to the
    // right, so the button shows that a press will restore.
    if (maximized) box = {box.x + 2, box.y, box.cx - 2, box.cy - 2};
    pl::chrome::Frame(hps, box, pl::chrome::kDark);
    pl::chrome::Fill(hps, {box.x, box.top() - 2, box.cx, 2}, pl::chrome::kDark);
  }
  WinEndPaint(hps);
}

MRESULT MinMaxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: {
      Locked lock;
      if (auto w = Find(hwnd)) {
        auto d = std::make_unique<MinMaxData>();
        d->buttons = static_cast<ULONG>(mp1);
        w->extension = std::move(d);
      }
      return 0;
    }
    case WM_PAINT:
      PaintMinMax(hwnd);
      return 0;
    case MM_SETITEMATTR: {
      USHORT item = SHORT1FROMMP(mp1);
      USHORT mask = SHORT1FROMMP(mp2), value = SHORT2FROMMP(mp2);
      // The mask says whether the disabled bit is being set at all, the value says to what: mask
      // MIA_DISABLED with value 0 enables the button again.
      if (item == SC_MINIMIZE && (mask & MIA_DISABLED)) SetMinimizeDisabled(FrameOf(hwnd), (value & MIA_DISABLED) != 0);
      return TRUE;
    }
    case MM_QUERYITEMATTR: {
      USHORT item = SHORT1FROMMP(mp1);
      USHORT mask = SHORT1FROMMP(mp2);
      USHORT attr = (item == SC_MINIMIZE && IsMinimizeDisabled(FrameOf(hwnd))) ? MIA_DISABLED : 0;
      return attr & mask;
    }
    case WM_BUTTON1DOWN: {
      HWND frame = FrameOf(hwnd);
      // The coordinates are signed shorts: 0xFFFF must become -1, outside the buttons, and not
      // 65535.
      POINTL p{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
      MinMaxLayout l;
      bool maximized = false;
      {
        Locked lock;
        auto w = Find(hwnd);
        if (!w) return TRUE;
        auto* d = static_cast<MinMaxData*>(w->extension.get());
        l = LayoutOf(*w, d ? d->buttons : 0);
        if (auto f = Find(frame)) maximized = f->maximized;
      }
      // The state lives in the frame, so it is asked for on each press. A press on a disabled
      // minimise button also fails the maximise test, as the two do not overlap, and does nothing.
      if (l.minimize.contains(p.x, p.y) && !IsMinimizeDisabled(frame))
        WinPostMsg(frame, WM_SYSCOMMAND, SC_MINIMIZE, MPFROM2SHORT(CMDSRC_OTHER, TRUE));
      else if (l.maximize.contains(p.x, p.y))
        WinPostMsg(frame, WM_SYSCOMMAND, maximized ? SC_RESTORE : SC_MAXIMIZE, MPFROM2SHORT(CMDSRC_OTHER, TRUE));
      return TRUE;
    }
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

namespace pl::desktop {

// Must run before the first frame creates its controls, since windows are created by class name.
void RegisterFrameControlClasses() {
  WinRegisterClass(0, "#9", TitleBarProc, 0, 0);
  WinRegisterClass(0, "#pl_minmax", MinMaxProc, 0, 0);
}

}  // namespace pl::desktop
