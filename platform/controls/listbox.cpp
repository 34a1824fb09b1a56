// List boxes: a column of text items in a sunken field, with a vertical scroll bar and, with
// LS_HORZSCROLL, a horizontal one.
//
// Single selection: a click or the cursor keys select one item. Multiple selection
// (LS_MULTIPLESEL): a click or Space toggles the item. Every selection change, by the user or
// by a request, raises LN_SELECT; a double click on an item and Enter raise LN_ENTER (Enter then
// goes on to the owner, so a dialog presses its default button too).
#include <algorithm>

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

ListModel* ComboModelOf(win::Window& w);  // combobox.cpp
void ComboSelectionChanged(win::Window& w);

namespace {

constexpr int32_t kBorder = 2;
constexpr int32_t kTextPad = 3;
constexpr int32_t kSideStep = 7;  // pels per horizontal arrow click: one average character

struct ListData : ControlData {
  ListModel model;
  LONG top = 0;
  int32_t offset = 0;  // pels scrolled horizontally
  ScrollDrag drag;
};

struct Layout {
  pl::Rect items;
  ScrollBar vertical, horizontal;  // horizontal.rect is empty without LS_HORZSCROLL
  LONG rows = 1;                   // whole rows in view
};

ListData* Lookup(HWND hwnd, std::shared_ptr<win::Window>& w) { return pl::controls::Lookup<ListData>(hwnd, w); }

int32_t WidestItem(const ListModel& m) {
  CharWidths widths;
  int32_t widest = 0;
  for (const auto& it : m.items()) widest = std::max(widest, widths.of(it.text, 0, it.text.size()));
  return widest + 2 * kTextPad;
}

Layout LayoutOf(const win::Window& w, const ListData& d) {
  Layout l;
  pl::Rect inner{kBorder, kBorder, std::max(0, w.rect.cx - 2 * kBorder), std::max(0, w.rect.cy - 2 * kBorder)};
  const bool horizontal = (w.style & LS_HORZSCROLL) != 0;
  const int32_t hbar = horizontal ? kScrollBarSize : 0;
  l.items = {inner.x, inner.y + hbar, std::max(0, inner.cx - kScrollBarSize), std::max(0, inner.cy - hbar)};
  l.rows = std::max<LONG>(1, l.items.cy / kLineHeight);
  l.vertical.rect = {inner.right() - kScrollBarSize, inner.y + hbar, kScrollBarSize, std::max(0, inner.cy - hbar)};
  l.vertical.total = d.model.count();
  l.vertical.visible = l.rows;
  l.vertical.position = d.top;
  if (horizontal) {
    l.horizontal.rect = {inner.x, inner.y, l.items.cx, hbar};
    l.horizontal.vertical = false;
    l.horizontal.total = WidestItem(d.model);
    l.horizontal.visible = l.items.cx;
    l.horizontal.position = d.offset;
  }
  return l;
}

void Clamp(const win::Window& w, ListData& d) {
  Layout l = LayoutOf(w, d);
  d.top = std::clamp<LONG>(d.top, 0, std::max<LONG>(0, d.model.count() - l.rows));
  d.offset = (w.style & LS_HORZSCROLL) ? std::clamp(d.offset, 0, l.horizontal.maximum()) : 0;
}

// Scrolls so that the item is in view.
void Reveal(const win::Window& w, ListData& d, LONG index) {
  if (!d.model.valid(index)) return;
  Layout l = LayoutOf(w, d);
  if (index < d.top) d.top = index;
  else if (index >= d.top + l.rows) d.top = index - l.rows + 1;
  Clamp(w, d);
}

pl::Rect ItemRect(const Layout& l, LONG top, LONG index) {
  return {l.items.x, l.items.top() - (index - top + 1) * kLineHeight, l.items.cx, kLineHeight};
}

LONG ItemAt(const Layout& l, const ListData& d, POINTL p) {
  if (!l.items.contains(p.x, p.y)) return LIT_NONE;
  LONG index = d.top + (l.items.top() - 1 - p.y) / kLineHeight;
  return d.model.valid(index) ? index : LIT_NONE;
}

// Under the lock: the notice for a selection change.
void SelectionChanged(win::Window& w) {
  desktop::InvalidateWindow(w, nullptr, false);
  RaiseNotice(w, LN_SELECT);
}

void Paint(HWND hwnd) {
  HPS hps = WinBeginPaint(hwnd, 0, nullptr);
  pl::Rect r;
  Layout l;
  std::vector<ListModel::Item> items;
  LONG top = 0, cursor = -1;
  int32_t offset = 0;
  bool enabled = true, focused = false;
  {
    desktop::Locked lock;
    std::shared_ptr<win::Window> w;
    ListData* d = Lookup(hwnd, w);
    if (!d) {
      WinEndPaint(hps);
      return;
    }
    r = {0, 0, w->rect.cx, w->rect.cy};
    l = LayoutOf(*w, *d);
    top = d->top;
    cursor = d->model.cursor;
    offset = d->offset;
    LONG last = std::min<LONG>(d->model.count(), top + l.rows + 1);
    for (LONG i = top; i < last; ++i) items.push_back(d->model.items()[static_cast<size_t>(i)]);
    enabled = w->enabled;
    focused = desktop::S().focus == hwnd;
  }
  pl::chrome::Fill(hps, r, FieldBackground(hwnd, false));
  SunkenField(hps, r);
  const uint32_t fg = ForegroundColor(hwnd, enabled);
  for (size_t k = 0; k < items.size(); ++k) {
    LONG index = top + static_cast<LONG>(k);
    pl::Rect row = Intersect(ItemRect(l, top, index), l.items);
    if (row.empty()) continue;
    if (items[k].selected) pl::chrome::Fill(hps, row, pl::chrome::kHighlight);
    TextRowClipped(hps, l.items.x + kTextPad - offset, ItemRect(l, top, index).y, items[k].text,
                   items[k].selected ? pl::chrome::kHighlightText : fg, l.items);
    if (focused && index == cursor) DottedFrame(hps, row, items[k].selected ? pl::chrome::kHighlightText : pl::chrome::kText);
  }
  if (focused && items.empty()) DottedFrame(hps, {l.items.x, l.items.top() - kLineHeight, l.items.cx, kLineHeight}, pl::chrome::kText);
  l.vertical.paint(hps, enabled, ScrollBar::Part::None);
  if (!l.horizontal.rect.empty()) {
    l.horizontal.paint(hps, enabled, ScrollBar::Part::None);
    pl::chrome::Fill(hps, {l.vertical.rect.x, l.horizontal.rect.y, kScrollBarSize, kScrollBarSize}, pl::chrome::kFace);
  }
  WinEndPaint(hps);
}

// Under the lock: a scroll-bar press; true when it hit a bar.
bool ScrollPress(win::Window& w, ListData& d, const Layout& l, POINTL p) {
  for (const ScrollBar* bar : {&l.vertical, &l.horizontal}) {
    if (bar->rect.empty() || !bar->rect.contains(p.x, p.y)) continue;
    const bool vertical = bar == &l.vertical;
    const int32_t line = vertical ? 1 : kSideStep, page = vertical ? l.rows : std::max(kSideStep, l.items.cx - kSideStep);
    int32_t& pos = vertical ? d.top : d.offset;
    switch (bar->hit(p.x, p.y)) {
      case ScrollBar::Part::LineBack: pos -= line; break;
      case ScrollBar::Part::LineForward: pos += line; break;
      case ScrollBar::Part::PageBack: pos -= page; break;
      case ScrollBar::Part::PageForward: pos += page; break;
      case ScrollBar::Part::Thumb:
        d.drag = {true, vertical, bar->along(p.x, p.y) - bar->thumbOffset()};
        break;
      case ScrollBar::Part::None: break;
    }
    Clamp(w, d);
    desktop::InvalidateWindow(w, nullptr, false);
    return true;
  }
  return false;
}

// Under the lock: a thumb being dragged follows the pointer.
void Track(win::Window& w, ListData& d, POINTL p) {
  Layout l = LayoutOf(w, d);
  const bool vertical = d.drag.vertical;
  const ScrollBar& bar = vertical ? l.vertical : l.horizontal;
  int32_t pos = bar.positionForThumbOffset(bar.along(p.x, p.y) - d.drag.grab);
  if (vertical) d.top = pos;
  else d.offset = pos;
  Clamp(w, d);
  desktop::InvalidateWindow(w, nullptr, false);
}

MRESULT Mouse(HWND hwnd, ULONG msg, MPARAM mp1) {
  POINTL p = PointOf(mp1);
  bool capture = false, focus = false, release = false;
  {
    desktop::Locked lock;
    std::shared_ptr<win::Window> w;
    ListData* d = Lookup(hwnd, w);
    if (!d) return TRUE;
    Layout l = LayoutOf(*w, *d);
    switch (msg) {
      case WM_BUTTON1DOWN:
      case WM_BUTTON1DBLCLK: {
        focus = true;
        if (ScrollPress(*w, *d, l, p)) {
          capture = d->drag.active;
          break;
        }
        LONG index = ItemAt(l, *d, p);
        if (index == LIT_NONE) break;
        bool changed = false;
        if (msg == WM_BUTTON1DBLCLK) {
          // The press before it has selected the item already; the second only enters.
          if (!d->model.selected(index)) d->model.select(index, true, changed);
          d->model.cursor = index;
          if (changed) SelectionChanged(*w);
          RaiseNotice(*w, LN_ENTER);
          break;
        }
        d->model.select(index, d->model.multiple ? !d->model.selected(index) : true, changed);
        d->model.cursor = index;
        desktop::InvalidateWindow(*w, nullptr, false);
        if (changed) SelectionChanged(*w);
        break;
      }
      case WM_MOUSEMOVE:
        if (d->drag.active) Track(*w, *d, p);
        break;
      case WM_BUTTON1UP:
        release = d->drag.active;
        d->drag = {};
        break;
    }
  }
  if (focus && WinQueryFocus(HWND_DESKTOP) != hwnd) WinSetFocus(HWND_DESKTOP, hwnd);
  if (capture) WinSetCapture(HWND_DESKTOP, hwnd);
  if (release && WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
  return TRUE;
}

MRESULT KeyInput(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  if (HandleTabKey(hwnd, mp1, mp2)) return TRUE;
  Key k = KeyOf(mp1, mp2);
  if (!k.isVirtual) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  bool passOn = false;
  {
    desktop::Locked lock;
    std::shared_ptr<win::Window> w;
    ListData* d = Lookup(hwnd, w);
    if (!d) return TRUE;
    Layout l = LayoutOf(*w, *d);
    ListModel& m = d->model;
    LONG to = m.cursor;
    switch (k.vk) {
      case IKeyboardEvent::up: to = m.cursor - 1; break;
      case IKeyboardEvent::down: to = m.cursor + 1; break;
      case IKeyboardEvent::pageUp: to = m.cursor - l.rows; break;
      case IKeyboardEvent::pageDown: to = m.cursor + l.rows; break;
      case IKeyboardEvent::home: to = 0; break;
      case IKeyboardEvent::end: to = m.count() - 1; break;
      case IKeyboardEvent::left:
      case IKeyboardEvent::right:
        if (k.down && (w->style & LS_HORZSCROLL)) {
          d->offset += k.vk == IKeyboardEvent::left ? -kSideStep : kSideStep;
          Clamp(*w, *d);
          desktop::InvalidateWindow(*w, nullptr, false);
        }
        return TRUE;
      case IKeyboardEvent::space:
        if (k.down && m.multiple && m.valid(m.cursor)) {
          bool changed = false;
          m.select(m.cursor, !m.selected(m.cursor), changed);
          if (changed) SelectionChanged(*w);
        }
        return TRUE;
      case IKeyboardEvent::enter:
      case IKeyboardEvent::newLine:
        if (k.down) RaiseNotice(*w, LN_ENTER);
        passOn = true;
        break;
      default:
        passOn = true;
    }
    if (!passOn) {
      if (!k.down || m.count() == 0) return TRUE;
      to = std::clamp<LONG>(to < 0 && m.cursor < 0 ? 0 : to, 0, m.count() - 1);
      m.cursor = to;
      bool changed = false;
      if (!m.multiple) m.select(to, true, changed);
      Reveal(*w, *d, to);
      desktop::InvalidateWindow(*w, nullptr, false);
      if (changed) SelectionChanged(*w);
      return TRUE;
    }
  }
  return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

// LM_ messages: the model's, plus the top index.
MRESULT ListMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  ListData* d = Lookup(hwnd, w);
  if (!d) return 0;
  if (msg == LM_SETTOPINDEX) {
    d->top = static_cast<SHORT>(SHORT1FROMMP(mp1));
    Clamp(*w, *d);
    desktop::InvalidateWindow(*w, nullptr, false);
    return TRUE;
  }
  if (msg == LM_QUERYTOPINDEX) return static_cast<MRESULT>(d->top);
  MRESULT result = 0;
  bool selection = false, content = false;
  d->model.handle(msg, mp1, mp2, result, selection, content);
  if (content) {
    Clamp(*w, *d);
    desktop::InvalidateWindow(*w, nullptr, false);
  }
  if (selection) SelectionChanged(*w);
  return result;
}

MRESULT ListProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: {
      desktop::Locked lock;
      if (auto w = win::Find(hwnd)) {
        auto d = std::make_unique<ListData>();
        d->model.multiple = (w->style & LS_MULTIPLESEL) != 0;
        w->extension = std::move(d);
      }
      return 0;
    }
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON1UP:
      return Mouse(hwnd, msg, mp1);
    case WM_MOUSEMOVE:
      if (WinQueryCapture(HWND_DESKTOP) == hwnd) return Mouse(hwnd, msg, mp1);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_CHAR:
      return KeyInput(hwnd, mp1, mp2);
    case WM_SIZE: {
      desktop::Locked lock;
      std::shared_ptr<win::Window> w;
      if (ListData* d = Lookup(hwnd, w)) Clamp(*w, *d);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_ENABLE:
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_CONTROL:
      return PassNoticeToOwner(hwnd, mp1, mp2);
    case LM_QUERYITEMCOUNT:
    case LM_INSERTITEM:
    case LM_SETTOPINDEX:
    case LM_DELETEITEM:
    case LM_SELECTITEM:
    case LM_QUERYSELECTION:
    case LM_SETITEMTEXT:
    case LM_QUERYITEMTEXTLENGTH:
    case LM_QUERYITEMTEXT:
    case LM_QUERYTOPINDEX:
    case LM_DELETEALL:
      return ListMessage(hwnd, msg, mp1, mp2);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The model of a list box or a combo box, and what to do after a change of it.
struct Target {
  std::shared_ptr<win::Window> w;
  ListModel* model = nullptr;
  ListData* list = nullptr;  // null for a combo box
};

Target TargetOf(HWND hwnd) {
  Target t;
  t.w = win::Find(hwnd);
  if (!t.w) return t;
  if ((t.list = DataOf<ListData>(*t.w))) t.model = &t.list->model;
  else t.model = ComboModelOf(*t.w);
  return t;
}

void AfterChange(Target& t, bool selection, bool content) {
  if (content && t.list) Clamp(*t.w, *t.list);
  if (content || selection) desktop::InvalidateWindow(*t.w, nullptr, false);
  if (!selection) return;
  if (t.list) RaiseNotice(*t.w, LN_SELECT);
  else ComboSelectionChanged(*t.w);
}

}  // namespace

namespace list {

LONG Insert(HWND hwnd, LONG index, const std::string& text) {
  desktop::Locked lock;
  Target t = TargetOf(hwnd);
  if (!t.model) return LIT_ERROR;
  LONG at = t.model->insert(index, text);
  if (at != LIT_ERROR) AfterChange(t, false, true);
  return at;
}

LONG Delete(HWND hwnd, LONG index) {
  desktop::Locked lock;
  Target t = TargetOf(hwnd);
  if (!t.model) return LIT_ERROR;
  bool wasSelected = t.model->selected(index);
  LONG left = t.model->erase(index);
  if (left != LIT_ERROR) AfterChange(t, wasSelected, true);
  return left;
}

bool DeleteAll(HWND hwnd) {
  desktop::Locked lock;
  Target t = TargetOf(hwnd);
  if (!t.model) return false;
  bool selection = t.model->nextSelected(LIT_FIRST) != LIT_NONE;
  t.model->clear();
  if (t.list) t.list->top = t.list->offset = 0;
  AfterChange(t, selection, true);
  return true;
}

LONG Count(HWND hwnd) {
  desktop::Locked lock;
  Target t = TargetOf(hwnd);
  return t.model ? t.model->count() : 0;
}

bool SetItemText(HWND hwnd, LONG index, const std::string& text) {
  desktop::Locked lock;
  Target t = TargetOf(hwnd);
  if (!t.model || !t.model->setText(index, text)) return false;
  AfterChange(t, false, true);
  return true;
}

std::optional<std::string> ItemText(HWND hwnd, LONG index) {
  desktop::Locked lock;
  Target t = TargetOf(hwnd);
  if (!t.model || !t.model->valid(index)) return std::nullopt;
  return t.model->text(index);
}

bool Select(HWND hwnd, LONG index, bool on) {
  desktop::Locked lock;
  Target t = TargetOf(hwnd);
  bool changed = false;
  if (!t.model || !t.model->select(index, on, changed)) return false;
  if (on && t.list) Reveal(*t.w, *t.list, index);
  AfterChange(t, changed, false);
  return true;
}

LONG NextSelected(HWND hwnd, LONG after) {
  desktop::Locked lock;
  Target t = TargetOf(hwnd);
  return t.model ? t.model->nextSelected(after) : LIT_NONE;
}

bool IsSelected(HWND hwnd, LONG index) {
  desktop::Locked lock;
  Target t = TargetOf(hwnd);
  return t.model && t.model->selected(index);
}

bool SetTop(HWND hwnd, LONG index) {
  desktop::Locked lock;
  Target t = TargetOf(hwnd);
  if (!t.list) return false;
  t.list->top = index;
  Clamp(*t.w, *t.list);
  desktop::InvalidateWindow(*t.w, nullptr, false);
  return true;
}

LONG Top(HWND hwnd) {
  desktop::Locked lock;
  Target t = TargetOf(hwnd);
  return t.list ? t.list->top : 0;
}

}  // namespace list

namespace testing {

ListState StateOf(const ListModel& m) {
  ListState s;
  for (LONG i = 0; i < m.count(); ++i) {
    s.items.push_back(m.text(i));
    if (m.selected(i)) s.selected.push_back(i);
  }
  s.cursor = m.cursor;
  s.multiple = m.multiple;
  return s;
}

std::optional<ListState> QueryList(HWND hwnd) {
  desktop::Locked lock;
  Target t = TargetOf(hwnd);
  if (!t.model) return std::nullopt;
  ListState s = StateOf(*t.model);
  if (t.list) {
    Layout l = LayoutOf(*t.w, *t.list);
    s.top = t.list->top;
    s.visibleRows = l.rows;
    s.horizontalOffset = t.list->offset;
  }
  return s;
}

bool ListItemRect(HWND hwnd, LONG index, pl::Rect& out) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  ListData* d = Lookup(hwnd, w);
  if (!d || !d->model.valid(index) || index < d->top) return false;
  Layout l = LayoutOf(*w, *d);
  if (index >= d->top + l.rows) return false;
  out = ItemRect(l, d->top, index);
  return true;
}

bool ListScrollArrowRect(HWND hwnd, ScrollArrow arrow, pl::Rect& out) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  ListData* d = Lookup(hwnd, w);
  if (!d) return false;
  Layout l = LayoutOf(*w, *d);
  switch (arrow) {
    case ScrollArrow::Up: out = l.vertical.backArrow(); return true;
    case ScrollArrow::Down: out = l.vertical.forwardArrow(); return true;
    case ScrollArrow::Left: out = l.horizontal.backArrow(); return !l.horizontal.rect.empty();
    case ScrollArrow::Right: out = l.horizontal.forwardArrow(); return !l.horizontal.rect.empty();
  }
  return false;
}

}  // namespace testing

void RegisterListBoxClass() { WinRegisterClass(0, WC_LISTBOX, ListProc, 0, 0); }

}  // namespace pl::controls
