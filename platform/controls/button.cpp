// Push buttons: a click (press and release inside) or Space posts WM_COMMAND(id,
// CMDSRC_PUSHBUTTON) to the owner; a help-style button sends WM_HELP to its frame instead.
#include "platform/controls/pmcontrols.h"
#include "platform/desktop/chrome.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/desktop_state.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/gpi/pmgpi.h"
#include "platform/win/ievent.h"
#include "platform/win/window_table.h"

namespace {

struct ButtonData : pl::win::WindowExtension {
  bool pressed = false;
  bool inside = false;
};

ButtonData* DataOf(pl::win::Window& w) { return dynamic_cast<ButtonData*>(w.extension.get()); }

void PaintButton(HWND hwnd) {
  HPS hps = WinBeginPaint(hwnd, 0, nullptr);
  pl::Rect r;
  std::string text;
  bool enabled = true, down = false, isDefault = false, focused = false;
  {
    pl::desktop::Locked lock;
    auto w = pl::win::Find(hwnd);
    if (!w) return;
    r = {0, 0, w->rect.cx, w->rect.cy};
    text = w->text;
    enabled = w->enabled;
    isDefault = (w->style & BS_DEFAULT) != 0;
    focused = pl::desktop::S().focus == hwnd;
    if (ButtonData* d = DataOf(*w)) down = d->pressed && d->inside;
  }
  pl::chrome::Fill(hps, r, pl::chrome::kFace);
  if (isDefault) pl::chrome::Frame(hps, r, pl::chrome::kDark);
  pl::Rect face = isDefault ? pl::Rect{1, 1, r.cx - 2, r.cy - 2} : r;
  pl::chrome::Bevel(hps, face, !down, 2);
  pl::Rect label = face.translated(down ? 1 : 0, down ? -1 : 0);
  pl::chrome::Text(hps, label, text, enabled ? pl::chrome::kText : pl::chrome::kDisabledText, pl::chrome::Center, true);
  if (focused) pl::chrome::Frame(hps, {face.x + 4, face.y + 4, face.cx - 8, face.cy - 8}, pl::chrome::kShadow);
  WinEndPaint(hps);
}

void Click(HWND hwnd) {
  ULONG id = 0, style = 0;
  HWND owner = 0, frame = 0;
  {
    pl::desktop::Locked lock;
    auto w = pl::win::Find(hwnd);
    if (!w || !w->enabled) return;
    id = w->id;
    style = w->style;
    owner = w->owner ? w->owner : w->parent;
    frame = pl::desktop::ContainingFrame(hwnd);
  }
  if (style & BS_HELP) WinPostMsg(frame, WM_HELP, MPFROMSHORT(static_cast<int>(id)), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
  else WinPostMsg(owner, WM_COMMAND, MPFROMSHORT(static_cast<int>(id)), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
}

void Invalidate(HWND hwnd) { WinInvalidateRect(hwnd, nullptr, FALSE); }

MRESULT ButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: {
      pl::desktop::Locked lock;
      if (auto w = pl::win::Find(hwnd)) w->extension = std::make_unique<ButtonData>();
      return 0;
    }
    case WM_PAINT:
      PaintButton(hwnd);
      return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
      {
        pl::desktop::Locked lock;
        auto w = pl::win::Find(hwnd);
        ButtonData* d = w ? DataOf(*w) : nullptr;
        if (!d || !w->enabled) return TRUE;
        d->pressed = d->inside = true;
      }
      WinSetFocus(HWND_DESKTOP, hwnd);
      WinSetCapture(HWND_DESKTOP, hwnd);
      Invalidate(hwnd);
      return TRUE;
    }
    case WM_MOUSEMOVE: {
      pl::desktop::Locked lock;
      auto w = pl::win::Find(hwnd);
      ButtonData* d = w ? DataOf(*w) : nullptr;
      if (d && d->pressed) {
        POINTL p{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
        bool inside = p.x >= 0 && p.y >= 0 && p.x < w->rect.cx && p.y < w->rect.cy;
        if (inside != d->inside) {
          d->inside = inside;
          pl::desktop::InvalidateWindow(*w, nullptr, false);
        }
      }
      return TRUE;
    }
    case WM_BUTTON1UP: {
      bool clicked = false;
      {
        pl::desktop::Locked lock;
        auto w = pl::win::Find(hwnd);
        ButtonData* d = w ? DataOf(*w) : nullptr;
        if (!d || !d->pressed) return TRUE;
        POINTL p{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
        clicked = p.x >= 0 && p.y >= 0 && p.x < w->rect.cx && p.y < w->rect.cy;
        d->pressed = d->inside = false;
      }
      WinSetCapture(HWND_DESKTOP, 0);
      Invalidate(hwnd);
      if (clicked) Click(hwnd);
      return TRUE;
    }
    case WM_CHAR: {
      USHORT flags = SHORT1FROMMP(mp1);
      USHORT vk = SHORT2FROMMP(mp2);
      if (!(flags & KC_KEYUP) && (flags & KC_VIRTUALKEY) && vk == IKeyboardEvent::space) {
        Click(hwnd);
        return TRUE;
      }
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case BM_CLICK:
      Click(hwnd);
      return TRUE;
    case WM_SETFOCUS:
    case WM_ENABLE:
      Invalidate(hwnd);
      return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

namespace pl::controls {
void RegisterButtonClass() { WinRegisterClass(0, WC_BUTTON, ButtonProc, 0, 0); }
void RegisterStaticClass();
void RegisterControlClasses() {
  RegisterStaticClass();
  RegisterButtonClass();
}
}  // namespace pl::controls
