// Combo boxes, as drop-down lists: a field showing the selected item and a button that drops
// the list down.
//
// The height a combo box is made with is the field and its dropped list together, as in PM;
// the window keeps the field's height (its top edge stays) and the list opens as a window of
// its own below it (above it when the screen ends), so it may reach past the dialog. The list
// takes the mouse while open: a click on an item chooses it, a click elsewhere closes it. The
// cursor keys change the selection, Alt+Down or F4 opens and closes the list, Enter and Esc
// close it. A selection change raises CBN_LBSELECT; the window text is the selected item's.
#include <algorithm>
#include <utility>

#include "platform/controls/controls_api.h"
#include "platform/controls/controls_internal.h"
#include "platform/controls/controls_testing.h"
#include "platform/controls/listmodel.h"
#include "platform/controls/pmcontrols.h"
#include "platform/controls/scrollbar.h"
#include "platform/desktop/chrome.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/desktop_state.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/gpi/pmgpi.h"
#include "platform/win/ievent.h"

namespace pl::controls {

namespace testing {
ListState StateOf(const ListModel& m);  // listbox.cpp
}

namespace {

constexpr char kListClass[] = "#pl_combolist";
constexpr int32_t kFieldHeight = kLineHeight + 6;
constexpr int32_t kButtonWidth = 16;
constexpr int32_t kMinDropRows = 3;

struct ComboData : ControlData {
  ListModel model;
  int32_t dropHeight = kMinDropRows * kLineHeight + 2;
  HWND popup = 0;
  bool pressed = false;  // the button is held down
};

struct PopupData : win::WindowExtension {
  HWND combo = 0;
  LONG top = 0;
  LONG hover = -1;
};

ComboData* Lookup(HWND hwnd, std::shared_ptr<win::Window>& w) { return pl::controls::Lookup<ComboData>(hwnd, w); }

pl::Rect ButtonRect(const win::Window& w) {
  return {std::max(2, w.rect.cx - 2 - kButtonWidth), 2, kButtonWidth, std::max(0, w.rect.cy - 4)};
}

// ---------------------------------------------------------------------------------------------
// The dropped list

struct PopupLayout {
  pl::Rect items;
  ScrollBar bar;  // rect empty when every item fits
  LONG rows = 1;
};

PopupLayout PopupLayoutOf(const win::Window& popup, const ListModel& m, LONG top) {
  PopupLayout l;
  pl::Rect inner{1, 1, std::max(0, popup.rect.cx - 2), std::max(0, popup.rect.cy - 2)};
  l.rows = std::max<LONG>(1, inner.cy / kLineHeight);
  const bool scroll = m.count() > l.rows;
  l.items = {inner.x, inner.y, inner.cx - (scroll ? kScrollBarSize : 0), inner.cy};
  if (scroll) {
    l.bar.rect = {inner.right() - kScrollBarSize, inner.y, kScrollBarSize, inner.cy};
    l.bar.total = m.count();
    l.bar.visible = l.rows;
    l.bar.position = top;
  }
  return l;
}

pl::Rect PopupItemRect(const PopupLayout& l, LONG top, LONG index) {
  return {l.items.x, l.items.top() - (index - top + 1) * kLineHeight, l.items.cx, kLineHeight};
}

// Under the lock: the open list of a combo box, with its data.
PopupData* PopupOf(const ComboData& d, std::shared_ptr<win::Window>& popup) {
  popup = win::Find(d.popup);
  return popup ? dynamic_cast<PopupData*>(popup->extension.get()) : nullptr;
}

void RevealInPopup(const ComboData& d, LONG index) {
  std::shared_ptr<win::Window> pw;
  PopupData* p = PopupOf(d, pw);
  if (!p || !d.model.valid(index)) return;
  PopupLayout l = PopupLayoutOf(*pw, d.model, p->top);
  if (index < p->top) p->top = index;
  else if (index >= p->top + l.rows) p->top = index - l.rows + 1;
  p->top = std::clamp<LONG>(p->top, 0, std::max<LONG>(0, d.model.count() - l.rows));
  p->hover = index;
  desktop::InvalidateWindow(*pw, nullptr, false);
}

void PaintPopup(HWND hwnd) {
  HPS hps = WinBeginPaint(hwnd, 0, nullptr);
  pl::Rect r;
  PopupLayout l;
  std::vector<ListModel::Item> items;
  LONG top = 0, hover = -1;
  HWND combo = 0;
  {
    desktop::Locked lock;
    auto pw = win::Find(hwnd);
    auto* p = pw ? dynamic_cast<PopupData*>(pw->extension.get()) : nullptr;
    std::shared_ptr<win::Window> cw;
    ComboData* d = p ? Lookup(p->combo, cw) : nullptr;
    if (!d) {
      WinEndPaint(hps);
      return;
    }
    r = {0, 0, pw->rect.cx, pw->rect.cy};
    l = PopupLayoutOf(*pw, d->model, p->top);
    top = p->top;
    hover = p->hover;
    combo = p->combo;
    LONG last = std::min<LONG>(d->model.count(), top + l.rows + 1);
    for (LONG i = top; i < last; ++i) items.push_back(d->model.items()[static_cast<size_t>(i)]);
  }
  pl::chrome::Fill(hps, r, FieldBackground(combo, false));
  pl::chrome::Frame(hps, r, pl::chrome::kText);
  const uint32_t fg = ForegroundColor(combo, true);
  for (size_t k = 0; k < items.size(); ++k) {
    LONG index = top + static_cast<LONG>(k);
    pl::Rect row = PopupItemRect(l, top, index);
    bool lit = hover >= 0 ? index == hover : items[k].selected;
    if (lit) pl::chrome::Fill(hps, Intersect(row, l.items), pl::chrome::kHighlight);
    TextRowClipped(hps, row.x + 3, row.y, items[k].text, lit ? pl::chrome::kHighlightText : fg, l.items);
  }
  if (!l.bar.rect.empty()) l.bar.paint(hps, true, ScrollBar::Part::None);
  WinEndPaint(hps);
}

void Choose(HWND combo, LONG index);

MRESULT PopupMouse(HWND hwnd, ULONG msg, MPARAM mp1) {
  POINTL pt = PointOf(mp1);
  HWND combo = 0;
  LONG chosen = LIT_NONE;
  bool close = false;
  {
    desktop::Locked lock;
    auto pw = win::Find(hwnd);
    auto* p = pw ? dynamic_cast<PopupData*>(pw->extension.get()) : nullptr;
    std::shared_ptr<win::Window> cw;
    ComboData* d = p ? Lookup(p->combo, cw) : nullptr;
    if (!d) return TRUE;
    combo = p->combo;
    PopupLayout l = PopupLayoutOf(*pw, d->model, p->top);
    const bool inside = pt.x >= 0 && pt.y >= 0 && pt.x < pw->rect.cx && pt.y < pw->rect.cy;
    LONG at = l.items.contains(pt.x, pt.y) ? p->top + (l.items.top() - 1 - pt.y) / kLineHeight : LIT_NONE;
    if (!d->model.valid(at)) at = LIT_NONE;
    switch (msg) {
      case WM_MOUSEMOVE:
        if (at != LIT_NONE && at != p->hover) {
          p->hover = at;
          desktop::InvalidateWindow(*pw, nullptr, false);
        }
        return TRUE;
      case WM_BUTTON1DOWN:
      case WM_BUTTON1DBLCLK:
        if (!inside) {
          close = true;
          break;
        }
        if (!l.bar.rect.empty() && l.bar.rect.contains(pt.x, pt.y)) {
          switch (l.bar.hit(pt.x, pt.y)) {
            case ScrollBar::Part::LineBack: p->top -= 1; break;
            case ScrollBar::Part::LineForward: p->top += 1; break;
            case ScrollBar::Part::PageBack: p->top -= l.rows; break;
            case ScrollBar::Part::PageForward: p->top += l.rows; break;
            default: break;
          }
          p->top = std::clamp<LONG>(p->top, 0, std::max<LONG>(0, d->model.count() - l.rows));
          desktop::InvalidateWindow(*pw, nullptr, false);
        }
        return TRUE;
      case WM_BUTTON1UP:
        chosen = at;
        break;
    }
  }
  if (close) combo::ShowList(combo, false);
  else if (chosen != LIT_NONE) Choose(combo, chosen);
  return TRUE;
}

MRESULT PopupProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT:
      PaintPopup(hwnd);
      return 0;
    case WM_MOUSEMOVE:
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON1UP:
      return PopupMouse(hwnd, msg, mp1);
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN: {
      HWND combo = 0;
      {
        desktop::Locked lock;
        auto pw = win::Find(hwnd);
        if (auto* p = pw ? dynamic_cast<PopupData*>(pw->extension.get()) : nullptr) combo = p->combo;
      }
      combo::ShowList(combo, false);
      return TRUE;
    }
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// ---------------------------------------------------------------------------------------------
// The field

void Paint(HWND hwnd) {
  HPS hps = WinBeginPaint(hwnd, 0, nullptr);
  pl::Rect r, button;
  std::string text;
  bool enabled = true, focused = false, pressed = false;
  {
    desktop::Locked lock;
    std::shared_ptr<win::Window> w;
    ComboData* d = Lookup(hwnd, w);
    if (!d) {
      WinEndPaint(hps);
      return;
    }
    r = {0, 0, w->rect.cx, w->rect.cy};
    button = ButtonRect(*w);
    text = w->text;
    enabled = w->enabled;
    focused = desktop::S().focus == hwnd;
    pressed = d->pressed || d->popup;
  }
  pl::chrome::Fill(hps, r, FieldBackground(hwnd, false));
  SunkenField(hps, r);
  pl::Rect field{3, 2, std::max(0, button.x - 4), std::max(0, r.cy - 4)};
  const int32_t rowY = field.y + (field.cy - kLineHeight) / 2;
  if (focused) pl::chrome::Fill(hps, field, pl::chrome::kHighlight);
  TextRowClipped(hps, field.x + 2, rowY, text, focused ? pl::chrome::kHighlightText : ForegroundColor(hwnd, enabled), field);
  ArrowButton(hps, button, Direction::Down, pressed, enabled);
  WinEndPaint(hps);
}

// Under the lock: the field follows the selection; CBN_LBSELECT tells the owner.
void SelectionChangedLocked(win::Window& w, ComboData& d) {
  LONG sel = d.model.nextSelected(LIT_FIRST);
  w.text = sel == LIT_NONE ? std::string() : d.model.text(sel);
  desktop::InvalidateWindow(w, nullptr, false);
  RevealInPopup(d, sel);
  RaiseNotice(w, CBN_LBSELECT);
}

void Choose(HWND combo, LONG index) {
  {
    desktop::Locked lock;
    std::shared_ptr<win::Window> w;
    ComboData* d = Lookup(combo, w);
    if (!d) return;
    bool changed = false;
    d->model.select(index, true, changed);
    if (changed) SelectionChangedLocked(*w, *d);
  }
  combo::ShowList(combo, false);
  RepaintIfOwner(combo);
}

void Step(HWND combo, LONG delta) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  ComboData* d = Lookup(combo, w);
  if (!d || d->model.count() == 0) return;
  LONG sel = d->model.nextSelected(LIT_FIRST);
  LONG to = std::clamp<LONG>(sel == LIT_NONE ? 0 : sel + delta, 0, d->model.count() - 1);
  bool changed = false;
  d->model.select(to, true, changed);
  if (changed) SelectionChangedLocked(*w, *d);
}

MRESULT KeyInput(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  Key k = KeyOf(mp1, mp2);
  const bool open = combo::IsListShowing(hwnd);
  if (k.isVirtual && (k.vk == IKeyboardEvent::tab || k.vk == IKeyboardEvent::backTab) && open && k.down)
    combo::ShowList(hwnd, false);
  if (HandleTabKey(hwnd, mp1, mp2)) return TRUE;
  if (!k.isVirtual) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  switch (k.vk) {
    case IKeyboardEvent::f4:
      if (k.down) combo::ShowList(hwnd, !open);
      return TRUE;
    case IKeyboardEvent::down:
      if (k.down) {
        if (k.alt) combo::ShowList(hwnd, !open);
        else Step(hwnd, 1);
      }
      return TRUE;
    case IKeyboardEvent::up:
      if (k.down) Step(hwnd, -1);
      return TRUE;
    case IKeyboardEvent::enter:
    case IKeyboardEvent::newLine:
    case IKeyboardEvent::esc:
      if (!open) break;
      if (k.down) combo::ShowList(hwnd, false);
      return TRUE;
  }
  return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

void Create(HWND hwnd) {
  LONG x = 0, y = 0, cx = 0, cy = 0;
  {
    desktop::Locked lock;
    auto w = win::Find(hwnd);
    if (!w) return;
    auto d = std::make_unique<ComboData>();
    cx = w->rect.cx;
    cy = std::min(w->rect.cy, kFieldHeight);
    d->dropHeight = std::max(w->rect.cy - cy, kMinDropRows * kLineHeight + 2);
    x = w->rect.x;
    y = w->rect.top() - cy;  // the top edge stays where the maker put it
    w->extension = std::move(d);
  }
  WinSetWindowPos(hwnd, 0, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
}

MRESULT ComboProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE:
      Create(hwnd);
      return 0;
    case WM_DESTROY: {
      HWND popup = 0;
      {
        desktop::Locked lock;
        std::shared_ptr<win::Window> w;
        if (ComboData* d = Lookup(hwnd, w)) popup = std::exchange(d->popup, 0);
      }
      if (popup) WinDestroyWindow(popup);
      return 0;
    }
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
      if (WinQueryFocus(HWND_DESKTOP) != hwnd) WinSetFocus(HWND_DESKTOP, hwnd);
      combo::ShowList(hwnd, !combo::IsListShowing(hwnd));
      return TRUE;
    case WM_CHAR:
      return KeyInput(hwnd, mp1, mp2);
    case WM_SETFOCUS:
      if (!SHORT1FROMMP(mp2)) combo::ShowList(hwnd, false);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_ENABLE:
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_CONTROL:
      return PassNoticeToOwner(hwnd, mp1, mp2);
    case CBM_SHOWLIST:
      return combo::ShowList(hwnd, SHORT1FROMMP(mp1) != 0) ? TRUE : FALSE;
    case CBM_ISLISTSHOWING:
      return combo::IsListShowing(hwnd) ? TRUE : FALSE;
    case LM_QUERYITEMCOUNT:
    case LM_INSERTITEM:
    case LM_DELETEITEM:
    case LM_SELECTITEM:
    case LM_QUERYSELECTION:
    case LM_SETITEMTEXT:
    case LM_QUERYITEMTEXTLENGTH:
    case LM_QUERYITEMTEXT:
    case LM_DELETEALL: {
      desktop::Locked lock;
      std::shared_ptr<win::Window> w;
      ComboData* d = Lookup(hwnd, w);
      if (!d) return 0;
      MRESULT result = 0;
      bool selection = false, content = false;
      d->model.handle(msg, mp1, mp2, result, selection, content);
      if (selection) SelectionChangedLocked(*w, *d);
      if (content)
        if (std::shared_ptr<win::Window> pw; PopupOf(*d, pw)) desktop::InvalidateWindow(*pw, nullptr, false);
      return result;
    }
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

ListModel* ComboModelOf(win::Window& w) {
  auto* d = DataOf<ComboData>(w);
  return d ? &d->model : nullptr;
}

void ComboSelectionChanged(win::Window& w) {
  if (auto* d = DataOf<ComboData>(w)) SelectionChangedLocked(w, *d);
}

bool SetTextOfCombo(HWND hwnd, PCSZ text) {
  {
    desktop::Locked lock;
    std::shared_ptr<win::Window> w;
    ComboData* d = Lookup(hwnd, w);
    if (!d) return false;
    // A drop-down list shows only its items: the text selects the first item that has it.
    std::string t = text ? text : "";
    LONG match = LIT_NONE;
    for (LONG i = 0; i < d->model.count() && match == LIT_NONE; ++i)
      if (d->model.text(i) == t) match = i;
    bool changed = false;
    d->model.select(match, match != LIT_NONE, changed);
    if (changed) SelectionChangedLocked(*w, *d);
  }
  RepaintIfOwner(hwnd);
  return true;
}

namespace combo {

bool ShowList(HWND hwnd, bool show) {
  pl::Rect place;
  HWND old = 0;
  {
    desktop::Locked lock;
    std::shared_ptr<win::Window> w;
    ComboData* d = Lookup(hwnd, w);
    if (!d) return false;
    if (!CallerOwns(*w)) {
      // The list is a window of the combo box's thread; that thread opens it.
      WinPostMsg(hwnd, CBM_SHOWLIST, show ? TRUE : FALSE, 0);
      return true;
    }
    if (show == (d->popup != 0)) return true;
    if (!show) {
      old = std::exchange(d->popup, 0);
      desktop::InvalidateWindow(*w, nullptr, false);
    } else {
      pl::Rect at = desktop::DesktopRect(*w);
      LONG rows = std::clamp<LONG>(d->model.count(), 1, std::max<LONG>(1, (d->dropHeight - 2) / kLineHeight));
      int32_t height = rows * kLineHeight + 2;
      place = {at.x, at.y - height, at.cx, height};
      if (place.y < 0) place.y = at.top();  // no room below: the list opens upwards
    }
  }
  if (!show) {
    if (WinQueryCapture(HWND_DESKTOP) == old) WinSetCapture(HWND_DESKTOP, 0);
    WinDestroyWindow(old);
    return true;
  }
  HWND popup = WinCreateWindow(HWND_DESKTOP, kListClass, "", 0, place.x, place.y, place.cx, place.cy, hwnd, HWND_TOP, 0,
                               nullptr, nullptr);
  if (!popup) return false;
  {
    desktop::Locked lock;
    auto pw = win::Find(popup);
    std::shared_ptr<win::Window> w;
    ComboData* d = Lookup(hwnd, w);
    if (!pw || !d) return false;
    auto p = std::make_unique<PopupData>();
    p->combo = hwnd;
    pw->extension = std::move(p);
    d->popup = popup;
    RevealInPopup(*d, d->model.nextSelected(LIT_FIRST));
    desktop::InvalidateWindow(*w, nullptr, false);
    RaiseNotice(*w, CBN_SHOWLIST);
  }
  WinShowWindow(popup, TRUE);
  WinSetCapture(HWND_DESKTOP, popup);
  return true;
}

bool IsListShowing(HWND hwnd) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  ComboData* d = Lookup(hwnd, w);
  return d && win::Find(d->popup);
}

HWND ListWindow(HWND hwnd) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  ComboData* d = Lookup(hwnd, w);
  return d && win::Find(d->popup) ? d->popup : 0;
}

}  // namespace combo

namespace testing {

std::optional<ComboState> QueryCombo(HWND hwnd) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  ComboData* d = Lookup(hwnd, w);
  if (!d) return std::nullopt;
  ComboState s;
  s.list = StateOf(d->model);
  s.text = w->text;
  s.listShowing = win::Find(d->popup) != nullptr;
  if (std::shared_ptr<win::Window> pw; PopupData* p = PopupOf(*d, pw)) {
    s.list.top = p->top;
    s.list.visibleRows = PopupLayoutOf(*pw, d->model, p->top).rows;
  }
  return s;
}

bool ComboButtonRect(HWND hwnd, pl::Rect& out) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  if (!Lookup(hwnd, w)) return false;
  out = ButtonRect(*w);
  return true;
}

bool ComboListItemRect(HWND hwnd, LONG index, pl::Rect& out) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  ComboData* d = Lookup(hwnd, w);
  std::shared_ptr<win::Window> pw;
  PopupData* p = d ? PopupOf(*d, pw) : nullptr;
  if (!p || !d->model.valid(index)) return false;
  PopupLayout l = PopupLayoutOf(*pw, d->model, p->top);
  if (index < p->top || index >= p->top + l.rows) return false;
  out = PopupItemRect(l, p->top, index).translated(pw->rect.x, pw->rect.y);
  return true;
}

}  // namespace testing

void RegisterComboBoxClass() {
  WinRegisterClass(0, WC_COMBOBOX, ComboProc, 0, 0);
  WinRegisterClass(0, kListClass, PopupProc, 0, 0);
}

}  // namespace pl::controls
