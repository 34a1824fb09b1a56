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
#include "platform/controls/listrows.h"
#include "platform/controls/pmcontrols.h"
#include "platform/controls/scrollbar.h"
#include "platform/desktop/chrome.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/desktop_state.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/gpi/pmgpi.h"
#include "platform/win/ievent.h"

namespace pl::controls {

// A null result tells TargetOf that the window is no combo box either, so WithTarget falls back.
ListModel* ComboModelOf(win::Window& w);  // combobox.cpp
void ComboSelectionChanged(win::Window& w);

namespace {

constexpr int32_t kBorder = 2;
constexpr int32_t kTextPad = 3;
constexpr int32_t kSideStep = 7;  // pels per horizontal arrow click: one average character

// State of one list box, attached to its window by the create hook in ListProc. Code that sets top
// or offset, or that changes the items or the window's size, calls Clamp afterwards, so painting
// and hit tests can take both as being in range.
struct ListData : ControlData {
  ListModel model;
  LONG top = 0;
  int32_t offset = 0;  // pels scrolled horizontally
  ScrollDrag drag;
};

// Computed afresh from the window and its ListData whenever it is needed. It holds copies of top
// and offset, so a Layout taken before a scroll is out of date after it.
struct Layout {
  ListRows list;
  ScrollBar vertical, horizontal;  // horizontal.rect is empty without LS_HORZSCROLL
};

ListData* Lookup(HWND hwnd, std::shared_ptr<win::Window>& w) { return pl::controls::Lookup<ListData>(hwnd, w); }

// Measures every item on each call. The padding counts on both sides: a widest text of 100 pels
// gives 106, and an empty list gives 6.
int32_t WidestItem(const ListModel& m) {
  CharWidths widths;
  int32_t widest = 0;
  for (const auto& it : m.items()) widest = std::max(widest, widths.of(it.text, 0, it.text.size()));
  return widest + 2 * kTextPad;
}

// Coordinates are the window's own, with y growing upwards, so the horizontal bar lies at the
// bottom and the items start above it. A window of 100 by 80 has an inner rectangle of 96 by 76 at
// (2, 2). Sizes stop at zero, so a tiny window gives empty rectangles and not negative ones.
Layout LayoutOf(const win::Window& w, const ListData& d) {
  Layout l;
  pl::Rect inner{kBorder, kBorder, std::max(0, w.rect.cx - 2 * kBorder), std::max(0, w.rect.cy - 2 * kBorder)};
  const bool horizontal = (w.style & LS_HORZSCROLL) != 0;
  const int32_t hbar = horizontal ? kScrollBarSize : 0;
  l.list.area = {inner.x, inner.y + hbar, std::max(0, inner.cx - kScrollBarSize), std::max(0, inner.cy - hbar)};
  l.list.top = d.top;
  // A part row does not count. The minimum of one keeps Page Up and Page Down moving in a field
  // lower than one line.
  l.list.rows = std::max<LONG>(1, l.list.area.cy / kLineHeight);
  l.vertical.rect = {inner.right() - kScrollBarSize, inner.y + hbar, kScrollBarSize, std::max(0, inner.cy - hbar)};
  l.vertical.total = d.model.count();
  l.vertical.visible = l.list.rows;
  l.vertical.position = d.top;
  if (horizontal) {
    l.horizontal.rect = {inner.x, inner.y, l.list.area.cx, hbar};
    l.horizontal.vertical = false;
    l.horizontal.total = WidestItem(d.model);
    l.horizontal.visible = l.list.area.cx;
    l.horizontal.position = d.offset;
  }
  return l;
}

// The layout may be taken before top and offset change, because the limits depend only on the
// window, the items and the row count. With 10 items and 4 rows, top ends up within 0 to 6.
// Without LS_HORZSCROLL the offset goes back to 0.
void Clamp(const win::Window& w, ListData& d) {
  Layout l = LayoutOf(w, d);
  d.top = l.list.clamped(d.top, d.model.count());
  d.offset = (w.style & LS_HORZSCROLL) ? std::clamp(d.offset, 0, l.horizontal.maximum()) : 0;
}

// Scrolls so that the item is in view.
void Reveal(const win::Window& w, ListData& d, LONG index) {
  if (!d.model.valid(index)) return;
  d.top = LayoutOf(w, d).list.revealing(index, d.model.count());
  Clamp(w, d);
}

// In a list shorter than its field, rowAt gives a row past the last item; the model's check turns
// a press on that blank part into LIT_NONE.
LONG ItemAt(const Layout& l, const ListData& d, POINTL p) {
  LONG index = l.list.rowAt(p);
  return d.model.valid(index) ? index : LIT_NONE;
}

// Under the lock: the notice for a selection change.
void SelectionChanged(win::Window& w) {
  desktop::InvalidateWindow(w, nullptr, false);
  RaiseNotice(w, LN_SELECT);
}

// What a paint needs, taken under the lock.
struct View : WindowLook {
  Layout l;
  std::vector<ListModel::Item> items;  // from the top item
  LONG cursor = -1;
  int32_t offset = 0;
};

// Draws from the copies in the View and reads no ListData.
void Draw(HWND hwnd, HPS hps, const View& v) {
  const ListRows& rows = v.l.list;
  pl::chrome::Fill(hps, v.r, FieldBackground(hwnd, false));
  SunkenField(hps, v.r);
  const uint32_t fg = ForegroundColor(hwnd, v.enabled);
  for (size_t k = 0; k < v.items.size(); ++k) {
    // The copied items begin at the top item: with top at 5, the third copy is item 7.
    LONG index = rows.top + static_cast<LONG>(k);
    // The last copy may be a part row. Its highlight and focus frame are trimmed to the area,
    // while its text is placed by the untrimmed rectangle so that it lines up with the rows above.
    pl::Rect row = Intersect(rows.itemRect(index), rows.area);
    if (row.empty()) continue;
    const ListModel::Item& item = v.items[k];
    if (item.selected) pl::chrome::Fill(hps, row, pl::chrome::kHighlight);
    TextRowClipped(hps, rows.area.x + kTextPad - v.offset, rows.itemRect(index).y, item.text,
                   item.selected ? pl::chrome::kHighlightText : fg, rows.area);
    if (v.focused && index == v.cursor) DottedFrame(hps, row, item.selected ? pl::chrome::kHighlightText : pl::chrome::kText);
  }
  // An empty list has no cursor row to frame, so the focus shows where the first item would be.
  if (v.focused && v.items.empty()) DottedFrame(hps, {rows.area.x, rows.area.top() - kLineHeight, rows.area.cx, kLineHeight}, pl::chrome::kText);
  PaintScrollBars(hps, v.l.vertical, v.l.horizontal, v.enabled);
}

void Paint(HWND hwnd) {
  PaintControl<ListData>(
      hwnd,
      [](win::Window& w, ListData& d) {
        const Layout l = LayoutOf(w, d);
        return View{LookOf(w), l, d.model.shown(d.top, l.list.rows), d.model.cursor, d.offset};
      },
      [hwnd](HPS hps, const View& v) { Draw(hwnd, hps, v); });
}

// Under the lock: a scroll-bar press; true when it hit a bar. A line is an item or a
// character's width, a page the rows in view or the width in view less a character.
bool ScrollPress(win::Window& w, ListData& d, const Layout& l, POINTL p) {
  // Pages overlap by one step: 100 pels in view move by 93. In a very narrow list a page is still
  // one step and never zero or negative.
  const int32_t page = std::max(kSideStep, l.list.area.cx - kSideStep);
  // The second bar is tried only when the first was missed. A hit either changes the position
  // passed in or starts a drag in d.drag.
  if (!l.vertical.press(p.x, p.y, 1, l.list.rows, d.top, &d.drag) &&
      !l.horizontal.press(p.x, p.y, kSideStep, page, d.offset, &d.drag))
    return false;
  Clamp(w, d);
  desktop::InvalidateWindow(w, nullptr, false);
  return true;
}

// Under the lock: a thumb being dragged follows the pointer.
void Track(win::Window& w, ListData& d, POINTL p) {
  Layout l = LayoutOf(w, d);
  // The drag remembers the bar it began on, so a pointer that strays off that bar does not start
  // moving the other one.
  if (d.drag.vertical) d.top = l.vertical.dragged(p.x, p.y, d.drag);
  else d.offset = l.horizontal.dragged(p.x, p.y, d.drag);
  Clamp(w, d);
  desktop::InvalidateWindow(w, nullptr, false);
}

// Under the lock: a press or double click on the list's items or its scroll bars.
void Press(win::Window& w, ListData& d, ULONG msg, POINTL p, MouseGrab& grab) {
  // Any press asks for the focus, even one on a scroll bar or on blank space. The wish is only
  // noted here; Mouse carries it out later with grab.apply.
  grab.focus = true;
  Layout l = LayoutOf(w, d);
  if (ScrollPress(w, d, l, p)) {
    // Only a thumb drag needs the mouse after the press; an arrow or page press is finished at
    // once.
    grab.capture = d.drag.active;
    return;
  }
  LONG index = ItemAt(l, d, p);
  if (index == LIT_NONE) return;
  bool changed = false;
  // A double click never toggles. In multiple selection the first press of the pair may have
  // deselected the item; it is then selected again here, so the item is selected whenever LN_ENTER
  // is raised for it.
  if (msg == WM_BUTTON1DBLCLK) {
    // The press before it has selected the item already; the second only enters.
    if (!d.model.selected(index)) d.model.select(index, true, changed);
    d.model.cursor = index;
    if (changed) SelectionChanged(w);
    RaiseNotice(w, LN_ENTER);
    return;
  }
  // In single selection a press on the item already selected leaves `changed` false, so it raises
  // no LN_SELECT.
  d.model.select(index, d.model.multiple ? !d.model.selected(index) : true, changed);
  // select moves the cursor only when it turns an item on; setting it here also brings the cursor
  // to an item that was just toggled off.
  d.model.cursor = index;
  // The cursor's frame may have moved even though the selection did not change.
  desktop::InvalidateWindow(w, nullptr, false);
  if (changed) SelectionChanged(w);
}

// Wishes for focus, capture and release are collected in `grab` and applied once WithControl has
// returned, outside the work on the list's data.
MRESULT Mouse(HWND hwnd, ULONG msg, MPARAM mp1) {
  const POINTL p = PointOf(mp1);
  MouseGrab grab;
  WithControl<ListData>(hwnd, 0, [&](win::Window& w, ListData& d) {
    switch (msg) {
      case WM_BUTTON1DOWN:
      case WM_BUTTON1DBLCLK: Press(w, d, msg, p, grab); break;
      case WM_MOUSEMOVE:
        if (d.drag.active) Track(w, d, p);
        break;
      case WM_BUTTON1UP:
        // Matches the capture in Press, which is taken for a drag only, and so must be read before
        // the drag is reset.
        grab.release = d.drag.active;
        d.drag = {};
        break;
    }
    return 0;
  });
  grab.apply(hwnd);
  return TRUE;
}

MRESULT KeyInput(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  if (HandleTabKey(hwnd, mp1, mp2)) return TRUE;
  Key k = KeyOf(mp1, mp2);
  if (!k.isVirtual) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  // Carries the decision out of the block below, so that WinDefWindowProc runs after this
  // function's lock is gone.
  bool passOn = false;
  {
    desktop::Locked lock;
    std::shared_ptr<win::Window> w;
    ListData* d = Lookup(hwnd, w);
    if (!d) return TRUE;
    const LONG rows = LayoutOf(*w, *d).list.rows;
    ListModel& m = d->model;
    // The movement keys only propose a target, which may be out of range; it is clamped, selected
    // and revealed in one place further down.
    LONG to = m.cursor;
    switch (k.vk) {
      case IKeyboardEvent::up: to = m.cursor - 1; break;
      case IKeyboardEvent::down: to = m.cursor + 1; break;
      case IKeyboardEvent::pageUp: to = m.cursor - rows; break;
      case IKeyboardEvent::pageDown: to = m.cursor + rows; break;
      case IKeyboardEvent::home: to = 0; break;
      case IKeyboardEvent::end: to = m.count() - 1; break;
      case IKeyboardEvent::left:
      case IKeyboardEvent::right:
        // Both halves of the key end here, even without LS_HORZSCROLL, so the owner sees neither.
        if (k.down && (w->style & LS_HORZSCROLL)) {
          d->offset += k.vk == IKeyboardEvent::left ? -kSideStep : kSideStep;
          Clamp(*w, *d);
          desktop::InvalidateWindow(*w, nullptr, false);
        }
        return TRUE;
      case IKeyboardEvent::space:
        // Space toggles in multiple selection only; in single selection it is taken without
        // effect.
        if (k.down && m.multiple && m.valid(m.cursor)) {
          bool changed = false;
          m.select(m.cursor, !m.selected(m.cursor), changed);
          if (changed) SelectionChanged(*w);
        }
        return TRUE;
      case IKeyboardEvent::enter:
      case IKeyboardEvent::newLine:
        // The key-up is passed on as well, but raises no second notice.
        if (k.down) RaiseNotice(*w, LN_ENTER);
        passOn = true;
        break;
      default:
        passOn = true;
    }
    if (!passOn) {
      // The empty list must leave here: the clamp below would otherwise get an upper bound of -1,
      // under its lower bound of 0.
      if (!k.down || m.count() == 0) return TRUE;
      // Without a cursor (-1), Up proposes -2 and lands on item 0, and so does Down. Page Up from
      // item 2 with 5 rows proposes -3, which also becomes 0.
      to = std::clamp<LONG>(to < 0 && m.cursor < 0 ? 0 : to, 0, m.count() - 1);
      m.cursor = to;
      bool changed = false;
      // In multiple selection the movement keys move the cursor alone and leave the selection to
      // Space.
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
  return WithControl<ListData>(hwnd, MRESULT(0), [&](win::Window& w, ListData& d) -> MRESULT {
    if (msg == LM_SETTOPINDEX) {
      // The cast back to a signed value keeps a negative index negative, so Clamp brings it to 0
      // and not to the end of the list.
      d.top = static_cast<SHORT>(SHORT1FROMMP(mp1));
      Clamp(w, d);
      desktop::InvalidateWindow(w, nullptr, false);
      return TRUE;
    }
    if (msg == LM_QUERYTOPINDEX) return static_cast<MRESULT>(d.top);
    MRESULT result = 0;
    bool selection = false, content = false;
    // The return value can be ignored: ListRequest lets through only the two messages handled
    // above and those the model knows.
    d.model.handle(msg, mp1, mp2, result, selection, content);
    // The view is put in range before the notice, so an owner that reacts to LN_SELECT finds a
    // valid top index.
    if (content) {
      Clamp(w, d);
      desktop::InvalidateWindow(w, nullptr, false);
    }
    if (selection) SelectionChanged(w);
    return result;
  });
}

// `taken` is only ever cleared here, so the caller has to pass it in as true. A new LM_ message
// must be added to this list as well as to its handler.
MRESULT ListRequest(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool& taken) {
  switch (msg) {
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
  taken = false;
  return 0;
}

MRESULT ListProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Built on the first call and shared by all list boxes; the hooks therefore capture nothing and
  // find their data through the window handle.
  static const ControlHooks hooks = [] {
    ControlHooks h;
    h.create = [](HWND list, MPARAM) {
      AttachData(list, [](win::Window& w) {
        auto d = std::make_unique<ListData>();
        // Read once, at creation, whereas LS_HORZSCROLL is looked up in the style at each layout.
        d->model.multiple = (w.style & LS_MULTIPLESEL) != 0;
        return d;
      });
    };
    h.paint = Paint;
    h.mouse = [](HWND list, ULONG m, MPARAM p1, MPARAM) { return Mouse(list, m, p1); };
    h.key = KeyInput;
    // A taller window can leave top too far down: with 10 items and top at 6, growing from 4 rows
    // to 8 brings top back to 2.
    h.size = [](HWND list) {
      WithControl<ListData>(list, 0, [](win::Window& w, ListData& d) {
        Clamp(w, d);
        return 0;
      });
    };
    h.own = ListRequest;
    return h;
  }();
  return ControlProc(hooks, hwnd, msg, mp1, mp2);
}

// The model of a list box or a combo box, and what to do after a change of it.
struct Target {
  // Held so that the window stays alive while the two pointers below are in use.
  std::shared_ptr<win::Window> w;
  ListModel* model = nullptr;
  ListData* list = nullptr;  // null for a combo box
};

Target TargetOf(HWND hwnd) {
  Target t;
  t.w = win::Find(hwnd);
  if (!t.w) return t;
  // The list box data is tried first; only when the window has none is it asked for a combo box's
  // model.
  if ((t.list = DataOf<ListData>(*t.w))) t.model = &t.list->model;
  else t.model = ComboModelOf(*t.w);
  return t;
}

// The order matters: the view is clamped first, then the repaint is requested, and the notice goes
// out last, when the control is consistent again.
void AfterChange(Target& t, bool selection, bool content) {
  if (content && t.list) Clamp(*t.w, *t.list);
  if (content || selection) desktop::InvalidateWindow(*t.w, nullptr, false);
  if (!selection) return;
  if (t.list) RaiseNotice(*t.w, LN_SELECT);
  else ComboSelectionChanged(*t.w);
}

// Takes the lock and runs f(target) for a list box or a combo box; `fallback` for any other
// window.
template <class R, class F>
R WithTarget(HWND hwnd, R fallback, F&& f) {
  desktop::Locked lock;
  Target t = TargetOf(hwnd);
  if (!t.model) return fallback;
  return f(t);
}

}  // namespace

namespace list {

LONG Insert(HWND hwnd, LONG index, const std::string& text) {
  return WithTarget(hwnd, LONG(LIT_ERROR), [&](Target& t) {
    LONG at = t.model->insert(index, text);
    // An insertion never counts as a selection change: new items arrive unselected, and the items
    // moved down take their flags with them.
    if (at != LIT_ERROR) AfterChange(t, false, true);
    return at;
  });
}

LONG Delete(HWND hwnd, LONG index) {
  return WithTarget(hwnd, LONG(LIT_ERROR), [index](Target& t) {
    // Must be read before the erase, after which the index names the following item or none.
    bool wasSelected = t.model->selected(index);
    LONG left = t.model->erase(index);
    // Zero items left is a success, so the test is against LIT_ERROR and not against zero.
    if (left != LIT_ERROR) AfterChange(t, wasSelected, true);
    return left;
  });
}

bool DeleteAll(HWND hwnd) {
  return WithTarget(hwnd, false, [](Target& t) {
    // Asked before the clear, so that emptying a list without a selection raises no LN_SELECT.
    bool selection = t.model->nextSelected(LIT_FIRST) != LIT_NONE;
    t.model->clear();
    if (t.list) t.list->top = t.list->offset = 0;
    AfterChange(t, selection, true);
    return true;
  });
}

LONG Count(HWND hwnd) {
  return WithTarget(hwnd, LONG(0), [](Target& t) { return t.model->count(); });
}

bool SetItemText(HWND hwnd, LONG index, const std::string& text) {
  return WithTarget(hwnd, false, [&](Target& t) {
    if (!t.model->setText(index, text)) return false;
    AfterChange(t, false, true);
    return true;
  });
}

std::optional<std::string> ItemText(HWND hwnd, LONG index) {
  // Stays empty for an unknown window or index, which keeps those cases apart from an item whose
  // text is empty.
  std::optional<std::string> text;
  WithTarget(hwnd, 0, [&](Target& t) {
    if (t.model->valid(index)) text = t.model->text(index);
    return 0;
  });
  return text;
}

bool Select(HWND hwnd, LONG index, bool on) {
  return WithTarget(hwnd, false, [=](Target& t) {
    bool changed = false;
    if (!t.model->select(index, on, changed)) return false;
    if (on && t.list) Reveal(*t.w, *t.list, index);
    // The notice follows `changed` and not the return value: selecting an item that is already
    // selected succeeds silently.
    AfterChange(t, changed, false);
    return true;
  });
}

// To walk a multiple selection, start with LIT_FIRST and pass each result back in until LIT_NONE
// comes.
LONG NextSelected(HWND hwnd, LONG after) {
  return WithTarget(hwnd, LONG(LIT_NONE), [after](Target& t) { return t.model->nextSelected(after); });
}

bool IsSelected(HWND hwnd, LONG index) {
  return WithTarget(hwnd, false, [index](Target& t) { return t.model->selected(index); });
}

bool SetTop(HWND hwnd, LONG index) {
  // Works on list boxes only; a combo box gets false, although the functions above accept one.
  return WithControl<ListData>(hwnd, false, [index](win::Window& w, ListData& d) {
    d.top = index;
    Clamp(w, d);
    desktop::InvalidateWindow(w, nullptr, false);
    return true;
  });
}

LONG Top(HWND hwnd) {
  return WithControl<ListData>(hwnd, LONG(0), [](win::Window&, ListData& d) { return d.top; });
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
  std::optional<ListState> state;
  WithTarget(hwnd, 0, [&](Target& t) {
    ListState& s = state.emplace(StateOf(*t.model));
    // For a combo box the three view fields keep their defaults.
    if (t.list) {
      s.top = t.list->top;
      s.visibleRows = LayoutOf(*t.w, *t.list).list.rows;
      s.horizontalOffset = t.list->offset;
    }
    return 0;
  });
  return state;
}

bool ListItemRect(HWND hwnd, LONG index, pl::Rect& out) {
  return WithControl<ListData>(hwnd, false, [&](win::Window& w, ListData& d) {
    const ListRows rows = LayoutOf(w, d).list;
    // Only whole rows count as in view; a part row at the bottom gives false.
    if (!d.model.valid(index) || index < rows.top || index >= rows.top + rows.rows) return false;
    out = rows.itemRect(index);
    return true;
  });
}

bool ListScrollArrowRect(HWND hwnd, ScrollArrow arrow, pl::Rect& out) {
  return WithControl<ListData>(hwnd, false, [&](win::Window& w, ListData& d) {
    Layout l = LayoutOf(w, d);
    switch (arrow) {
      case ScrollArrow::Up: out = l.vertical.backArrow(); return true;
      case ScrollArrow::Down: out = l.vertical.forwardArrow(); return true;
      // `out` is written even when there is no horizontal bar, so it means something only when the
      // result is true.
      case ScrollArrow::Left: out = l.horizontal.backArrow(); return !l.horizontal.rect.empty();
      case ScrollArrow::Right: out = l.horizontal.forwardArrow(); return !l.horizontal.rect.empty();
    }
    return false;
  });
}

}  // namespace testing

void RegisterListBoxClass() { WinRegisterClass(0, WC_LISTBOX, ListProc, 0, 0); }

}  // namespace pl::controls
