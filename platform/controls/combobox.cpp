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
  // Includes the 2 pixels of border, as ShowList takes them off again before dividing by the row
  // height.
  int32_t dropHeight = kMinDropRows * kLineHeight + 2;
  // Set by ShowList only once the window has its PopupData. It goes back to 0 before the window is
  // destroyed, so code that runs during the destruction finds the list closed.
  HWND popup = 0;
  bool pressed = false;  // the button is held down
};

struct PopupData : win::WindowExtension {
  HWND combo = 0;
  LONG top = 0;
  // The lit row, or -1 to light the selected item instead. Mouse moves and RevealInPopup both
  // write it, so the last one used wins.
  LONG hover = -1;
};

// The pointer belongs to the window, so w must stay in scope as long as the result is used.
ComboData* Lookup(HWND hwnd, std::shared_ptr<win::Window>& w) { return pl::controls::Lookup<ComboData>(hwnd, w); }

// Coordinates run upwards from the bottom left. In a window 100 wide the button starts at 100 - 2
// - 16 = 82 and leaves 2 pixels at the right; in a very narrow one x stops at 2.
pl::Rect ButtonRect(const win::Window& w) {
  return {std::max(2, w.rect.cx - 2 - kButtonWidth), 2, kButtonWidth, std::max(0, w.rect.cy - 4)};
}

// ---------------------------------------------------------------------------------------------
// The dropped list

struct PopupLayout {
  ListRows list;
  ScrollBar bar;  // rect empty when every item fits
};

// Painting, hit testing and scrolling all derive their geometry here, so they agree on which row
// lies where. Nothing is cached: a change of the item count takes effect at the next call.
PopupLayout PopupLayoutOf(const win::Window& popup, const ListModel& m, LONG top) {
  PopupLayout l;
  pl::Rect inner{1, 1, std::max(0, popup.rect.cx - 2), std::max(0, popup.rect.cy - 2)};
  l.list.top = top;
  // At least one row even in a degenerate window. A popup of height 3 * kLineHeight + 2 has an
  // inner height of 3 * kLineHeight and so 3 rows.
  l.list.rows = std::max<LONG>(1, inner.cy / kLineHeight);
  const bool scroll = m.count() > l.list.rows;
  l.list.area = {inner.x, inner.y, inner.cx - (scroll ? kScrollBarSize : 0), inner.cy};
  if (scroll) {
    l.bar.rect = {inner.right() - kScrollBarSize, inner.y, kScrollBarSize, inner.cy};
    l.bar.total = m.count();
    l.bar.visible = l.list.rows;
    l.bar.position = top;
  }
  return l;
}

// Under the lock: the open list of a combo box, with its data.
PopupData* PopupOf(const ComboData& d, std::shared_ptr<win::Window>& popup) {
  return pl::controls::Lookup<PopupData>(d.popup, popup);
}

// Under the lock: a dropped list's data and its combo box's.
ComboData* ComboOfPopup(HWND hwnd, std::shared_ptr<win::Window>& popup, PopupData*& p, std::shared_ptr<win::Window>& combo) {
  p = pl::controls::Lookup<PopupData>(hwnd, popup);
  // Null until ShowList has attached the PopupData, and also when the combo box is gone; painting
  // and mouse input then do nothing with the list.
  return p ? Lookup(p->combo, combo) : nullptr;
}

// Does nothing when the list is closed or the index is not an item, so callers may pass LIT_NONE.
void RevealInPopup(const ComboData& d, LONG index) {
  std::shared_ptr<win::Window> pw;
  PopupData* p = PopupOf(d, pw);
  if (!p || !d.model.valid(index)) return;
  // The old top serves only to get a layout with its row count; revealing then gives the top that
  // brings the index into view.
  p->top = PopupLayoutOf(*pw, d.model, p->top).list.revealing(index, d.model.count());
  p->hover = index;
  desktop::InvalidateWindow(*pw, nullptr, false);
}

// What a paint of the dropped list needs, taken under the lock.
struct PopupView {
  pl::Rect r;
  PopupLayout l;
  // Copies, so that drawing can run after the lock is released while another thread changes the
  // model.
  std::vector<ListModel::Item> items;  // from the top item
  LONG hover = -1;
  HWND combo = 0;
};

void DrawPopup(HPS hps, const PopupView& v) {
  const ListRows& rows = v.l.list;
  pl::chrome::Fill(hps, v.r, FieldBackground(v.combo, false));
  pl::chrome::Frame(hps, v.r, pl::chrome::kText);
  const uint32_t fg = ForegroundColor(v.combo, true);
  for (size_t k = 0; k < v.items.size(); ++k) {
    LONG index = rows.top + static_cast<LONG>(k);
    pl::Rect row = rows.itemRect(index);
    // A valid hover replaces the selection mark, so a single row is lit while the pointer moves.
    // With item 2 selected and hover 4 only row 4 is lit.
    bool lit = v.hover >= 0 ? index == v.hover : v.items[k].selected;
    // Clipped to the item area so the highlight stays off the border and the scroll bar.
    if (lit) pl::chrome::Fill(hps, Intersect(row, rows.area), pl::chrome::kHighlight);
    TextRowClipped(hps, row.x + 3, row.y, v.items[k].text, lit ? pl::chrome::kHighlightText : fg, rows.area);
  }
  v.l.bar.paint(hps, true, ScrollBar::Zone::None);
}

// WinBeginPaint and WinEndPaint run even when there is no data to draw, so that the paint request
// is settled.
void PaintPopup(HWND hwnd) {
  HPS hps = WinBeginPaint(hwnd, 0, nullptr);
  PopupView v;
  bool shown = false;
  {
    desktop::Locked lock;
    std::shared_ptr<win::Window> pw, cw;
    PopupData* p = nullptr;
    if (ComboData* d = ComboOfPopup(hwnd, pw, p, cw)) {
      v.r = {0, 0, pw->rect.cx, pw->rect.cy};
      v.l = PopupLayoutOf(*pw, d->model, p->top);
      v.items = d->model.shown(p->top, v.l.list.rows);
      v.hover = p->hover;
      v.combo = p->combo;
      shown = true;
    }
  }
  if (shown) DrawPopup(hps, v);
  WinEndPaint(hps);
}

// Declared ahead because PopupMouse needs it, while its body uses SelectionChangedLocked from the
// field's part below.
void Choose(HWND combo, LONG index);

// Decides under the lock and acts after it: closing the list destroys this very window, and pw and
// the data pointers must no longer be in use by then.
MRESULT PopupMouse(HWND hwnd, ULONG msg, MPARAM mp1) {
  POINTL pt = PointOf(mp1);
  HWND combo = 0;
  LONG chosen = LIT_NONE;
  bool close = false;
  {
    desktop::Locked lock;
    std::shared_ptr<win::Window> pw, cw;
    PopupData* p = nullptr;
    ComboData* d = ComboOfPopup(hwnd, pw, p, cw);
    if (!d) return TRUE;
    combo = p->combo;
    PopupLayout l = PopupLayoutOf(*pw, d->model, p->top);
    const bool inside = pt.x >= 0 && pt.y >= 0 && pt.x < pw->rect.cx && pt.y < pw->rect.cy;
    LONG at = l.list.rowAt(pt);
    // A row can lie inside the window without holding an item: an empty list still opens one row
    // high.
    if (!d->model.valid(at)) at = LIT_NONE;
    switch (msg) {
      case WM_MOUSEMOVE:
        // Leaving the items keeps the last lit row, and moves within one row cause no repaint.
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
        // The thumb of the dropped list does not drag.
        if (l.bar.press(pt.x, pt.y, 1, l.list.rows, p->top, nullptr)) {
          p->top = l.list.clamped(p->top, d->model.count());
          desktop::InvalidateWindow(*pw, nullptr, false);
        }
        return TRUE;
      case WM_BUTTON1UP:
        // The release of the click that opened the list arrives here too, because the popup has
        // the capture. Over the field it hits no item and the list stays open; dragged onto an
        // item, that same press chooses it.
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
      // The handle is copied out first, as ShowList destroys the popup that holds it. These
      // buttons close the list wherever the pointer is.
      HWND combo = WithControl<PopupData>(hwnd, HWND(0), [](win::Window&, PopupData& p) { return p.combo; });
      combo::ShowList(combo, false);
      return TRUE;
    }
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// ---------------------------------------------------------------------------------------------
// The field

// What a paint of the field needs, taken under the lock.
struct View : WindowLook {
  pl::Rect button;
  std::string text;
  bool pressed = false;
};

void Draw(HWND hwnd, HPS hps, const View& v) {
  pl::chrome::Fill(hps, v.r, FieldBackground(hwnd, false));
  SunkenField(hps, v.r);
  // Starts at 3 and ends one pixel short of the button: with the button at 82 the width is 78,
  // covering 3 to 80.
  pl::Rect field{3, 2, std::max(0, v.button.x - 4), std::max(0, v.r.cy - 4)};
  // At the normal field height field.cy is kLineHeight + 2, so the text row sits one pixel above
  // the bottom of the field.
  const int32_t rowY = field.y + (field.cy - kLineHeight) / 2;
  if (v.focused) pl::chrome::Fill(hps, field, pl::chrome::kHighlight);
  TextRowClipped(hps, field.x + 2, rowY, v.text, v.focused ? pl::chrome::kHighlightText : ForegroundColor(hwnd, v.enabled), field);
  ArrowButton(hps, v.button, Direction::Down, v.pressed, v.enabled);
}

void Paint(HWND hwnd) {
  PaintControl<ComboData>(
      hwnd,
      [](win::Window& w, ComboData& d) { return View{LookOf(w), ButtonRect(w), w.text, d.pressed || d.popup}; },
      [hwnd](HPS hps, const View& v) { Draw(hwnd, hps, v); });
}

// Under the lock: the field follows the selection; CBN_LBSELECT tells the owner.
void SelectionChangedLocked(win::Window& w, ComboData& d) {
  // The notice goes out last, so that an owner asking back from its handler finds the text and the
  // open list already updated.
  LONG sel = d.model.nextSelected(LIT_FIRST);
  w.text = sel == LIT_NONE ? std::string() : d.model.text(sel);
  desktop::InvalidateWindow(w, nullptr, false);
  RevealInPopup(d, sel);
  RaiseNotice(w, CBN_LBSELECT);
}

void Choose(HWND combo, LONG index) {
  if (!WithControl<ComboData>(combo, false, [&](win::Window& w, ComboData& d) {
        bool changed = false;
        // Choosing the item that is already selected changes nothing and raises no notice, but the
        // list still closes below.
        d.model.select(index, true, changed);
        if (changed) SelectionChangedLocked(w, d);
        return true;
      }))
    return;
  combo::ShowList(combo, false);
  RepaintIfOwner(combo);
}

// With nothing selected either direction picks item 0. At the ends the selection stays: from item
// 2 of 3, a step of +1 gives 3, clamped to 2, so no change and no notice.
void Step(HWND combo, LONG delta) {
  WithControl<ComboData>(combo, 0, [&](win::Window& w, ComboData& d) {
    // Needed before the clamp: an empty list would give it an upper bound of -1 below its lower
    // bound of 0, which std::clamp does not allow.
    if (d.model.count() == 0) return 0;
    LONG sel = d.model.nextSelected(LIT_FIRST);
    LONG to = std::clamp<LONG>(sel == LIT_NONE ? 0 : sel + delta, 0, d.model.count() - 1);
    bool changed = false;
    d.model.select(to, true, changed);
    if (changed) SelectionChangedLocked(w, d);
    return 0;
  });
}

MRESULT KeyInput(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  Key k = KeyOf(mp1, mp2);
  const bool open = combo::IsListShowing(hwnd);
  // Closes the list before HandleTabKey gets the key, which may move the focus away.
  if (k.isVirtual && (k.vk == IKeyboardEvent::tab || k.vk == IKeyboardEvent::backTab) && open && k.down)
    combo::ShowList(hwnd, false);
  if (HandleTabKey(hwnd, mp1, mp2)) return TRUE;
  if (!k.isVirtual) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  switch (k.vk) {
    case IKeyboardEvent::f4:
      // Releases of the handled keys are consumed as well, but only the press acts; otherwise one
      // keystroke would open the list and close it again.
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
      // With the list closed these keys go on to the default processing instead of being swallowed
      // by the combo box.
      if (!open) break;
      if (k.down) combo::ShowList(hwnd, false);
      return TRUE;
  }
  return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

// Splits the height given by the maker. If kFieldHeight were 20, a window at y 10 with height 100
// would keep its top at 110, move to y 90 and leave 80 for the list.
void Create(HWND hwnd) {
  LONG x = 0, y = 0, cx = 0, cy = 0;
  {
    desktop::Locked lock;
    auto w = win::Find(hwnd);
    if (!w) return;
    auto d = std::make_unique<ComboData>();
    cx = w->rect.cx;
    cy = std::min(w->rect.cy, kFieldHeight);
    // A maker that leaves little or no room for the list still gets three rows.
    d->dropHeight = std::max(w->rect.cy - cy, kMinDropRows * kLineHeight + 2);
    x = w->rect.x;
    y = w->rect.top() - cy;  // the top edge stays where the maker put it
    w->extension = std::move(d);
  }
  // Comes after the data is attached and the lock released, so messages caused by the resize find
  // a complete combo box.
  WinSetWindowPos(hwnd, 0, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
}

MRESULT ComboMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool& taken) {
  switch (msg) {
    case WM_SETWINDOWPARAMS:
      return MRFROMLONG(SetTextOfCombo(hwnd, static_cast<WNDPARAMS*>(PVOIDFROMMP(mp1))->pszText));
    case WM_DESTROY:
      // The popup is a child of the desktop, not of this window, so it is destroyed explicitly.
      // The handle is taken out under the lock and the window destroyed outside it.
      if (HWND popup = WithControl<ComboData>(hwnd, HWND(0), [](win::Window&, ComboData& d) { return std::exchange(d.popup, 0); }))
        WinDestroyWindow(popup);
      return 0;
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
    case LM_DELETEALL:
      return WithControl<ComboData>(hwnd, MRESULT(0), [&](win::Window& w, ComboData& d) {
        MRESULT result = 0;
        bool selection = false, content = false;
        d.model.handle(msg, mp1, mp2, result, selection, content);
        // One request can report both flags, as when the selected item is deleted or its text is
        // set; the field and the open list are then refreshed separately.
        if (selection) SelectionChangedLocked(w, d);
        if (content)
          if (std::shared_ptr<win::Window> pw; PopupOf(d, pw)) desktop::InvalidateWindow(*pw, nullptr, false);
        return result;
      });
  }
  // Reached only by messages not handled above; it hands them back to ControlProc.
  taken = false;
  return 0;
}

MRESULT ComboProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Built once and shared by every combo box, so the hooks hold no window state and get the handle
  // as an argument.
  static const ControlHooks hooks = [] {
    ControlHooks h;
    h.create = [](HWND combo, MPARAM) { Create(combo); };
    h.paint = Paint;
    // A press opens or closes the list; its release is the default's.
    h.mouse = [](HWND combo, ULONG m, MPARAM p1, MPARAM p2) -> MRESULT {
      if (m != WM_BUTTON1DOWN && m != WM_BUTTON1DBLCLK) return DefControlProc(combo, m, p1, p2);
      // The focus moves first, because losing it is what closes a list; the list then opens on a
      // combo box that already has it.
      if (WinQueryFocus(HWND_DESKTOP) != combo) WinSetFocus(HWND_DESKTOP, combo);
      combo::ShowList(combo, !combo::IsListShowing(combo));
      return TRUE;
    };
    h.key = KeyInput;
    h.focus = [](HWND combo, bool gained) {
      if (!gained) combo::ShowList(combo, false);
    };
    h.own = ComboMessage;
    return h;
  }();
  return ControlProc(hooks, hwnd, msg, mp1, mp2);
}

}  // namespace

// Null for a window that is not a combo box. Code that changes the selection through this pointer
// must call ComboSelectionChanged afterwards, or the field keeps the old text.
ListModel* ComboModelOf(win::Window& w) {
  auto* d = DataOf<ComboData>(w);
  return d ? &d->model : nullptr;
}

void ComboSelectionChanged(win::Window& w) {
  if (auto* d = DataOf<ComboData>(w)) SelectionChangedLocked(w, *d);
}

bool SetTextOfCombo(HWND hwnd, PCSZ text) {
  if (!WithControl<ComboData>(hwnd, false, [&](win::Window& w, ComboData& d) {
        // A drop-down list shows only its items: the text selects the first item that has it.
        std::string t = text ? text : "";
        // The comparison is exact. With items Red, Blue, Blue the text Blue selects index 1; Green
        // matches nothing, so the selection is cleared and the field goes empty, yet the call
        // returns true.
        LONG match = LIT_NONE;
        for (LONG i = 0; i < d.model.count() && match == LIT_NONE; ++i)
          if (d.model.text(i) == t) match = i;
        bool changed = false;
        d.model.select(match, match != LIT_NONE, changed);
        if (changed) SelectionChangedLocked(w, d);
        return true;
      }))
    return false;
  RepaintIfOwner(hwnd);
  return true;
}

namespace combo {

// Works in steps: the state is checked and the place computed under the lock, windows are created
// or destroyed outside it, and the new popup is tied to the combo box under the lock again. True
// from another thread means only that the request was posted.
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
    // Already in the wanted state: no second popup and no repeated CBN_SHOWLIST.
    if (show == (d->popup != 0)) return true;
    if (!show) {
      old = std::exchange(d->popup, 0);
      desktop::InvalidateWindow(*w, nullptr, false);
    } else {
      pl::Rect at = desktop::DesktopRect(*w);
      // As many rows as there are items, within what dropHeight holds. With room for 5 rows, 8
      // items give 5, 2 items give 2 and an empty list gives 1.
      LONG rows = std::clamp<LONG>(d->model.count(), 1, std::max<LONG>(1, (d->dropHeight - 2) / kLineHeight));
      int32_t height = rows * kLineHeight + 2;
      // The list's top edge meets the field's bottom edge. A field at y 30 with a list 50 high
      // gives -20, below the screen, so the list moves to the field's top edge.
      place = {at.x, at.y - height, at.cx, height};
      if (place.y < 0) place.y = at.top();  // no room below: the list opens upwards
    }
  }
  if (!show) {
    // The capture is released only if this popup still holds it, so another window's capture is
    // left alone.
    if (WinQueryCapture(HWND_DESKTOP) == old) WinSetCapture(HWND_DESKTOP, 0);
    WinDestroyWindow(old);
    return true;
  }
  // Style 0 leaves the window hidden until its data is attached.
  HWND popup = WinCreateWindow(HWND_DESKTOP, kListClass, "", 0, place.x, place.y, place.cx, place.cy, hwnd, HWND_TOP, 0,
                               nullptr, nullptr);
  if (!popup) return false;
  {
    desktop::Locked lock;
    auto pw = win::Find(popup);
    std::shared_ptr<win::Window> w;
    // Looked up again, since the combo box may have been destroyed while the lock was released.
    ComboData* d = Lookup(hwnd, w);
    if (!pw || !d) return false;
    auto p = std::make_unique<PopupData>();
    p->combo = hwnd;
    pw->extension = std::move(p);
    d->popup = popup;
    // Must follow both assignments above, because RevealInPopup finds the list through d->popup
    // and its PopupData.
    RevealInPopup(*d, d->model.nextSelected(LIT_FIRST));
    desktop::InvalidateWindow(*w, nullptr, false);
    RaiseNotice(*w, CBN_SHOWLIST);
  }
  WinShowWindow(popup, TRUE);
  // From here on clicks anywhere reach PopupMouse, which is how a click outside closes the list.
  WinSetCapture(HWND_DESKTOP, popup);
  return true;
}

bool IsListShowing(HWND hwnd) { return ListWindow(hwnd) != 0; }

HWND ListWindow(HWND hwnd) {
  // Checked against the live windows, so a handle whose window has gone counts as closed.
  return WithControl<ComboData>(hwnd, HWND(0), [](win::Window&, ComboData& d) { return win::Find(d.popup) ? d.popup : 0; });
}

}  // namespace combo

namespace testing {

std::optional<ComboState> QueryCombo(HWND hwnd) {
  return QueryControl<ComboData>(hwnd, [](win::Window& w, ComboData& d) {
    ComboState s;
    s.list = StateOf(d.model);
    s.text = w.text;
    s.listShowing = win::Find(d.popup) != nullptr;
    // An open list keeps its scroll position in the popup, not in the model, so both values are
    // filled in from there.
    if (std::shared_ptr<win::Window> pw; PopupData* p = PopupOf(d, pw)) {
      s.list.top = p->top;
      s.list.visibleRows = PopupLayoutOf(*pw, d.model, p->top).list.rows;
    }
    return s;
  });
}

bool ComboButtonRect(HWND hwnd, pl::Rect& out) {
  return WithControl<ComboData>(hwnd, false, [&](win::Window& w, ComboData&) {
    out = ButtonRect(w);
    return true;
  });
}

bool ComboListItemRect(HWND hwnd, LONG index, pl::Rect& out) {
  return WithControl<ComboData>(hwnd, false, [&](win::Window&, ComboData& d) {
    std::shared_ptr<win::Window> pw;
    PopupData* p = PopupOf(d, pw);
    if (!p || !d.model.valid(index)) return false;
    const ListRows rows = PopupLayoutOf(*pw, d.model, p->top).list;
    // Scrolled-out items have no rectangle: with top 2 and 5 rows only indices 2 to 6 pass.
    if (index < rows.top || index >= rows.top + rows.rows) return false;
    // From the popup's own coordinates to those of its parent, the desktop.
    out = rows.itemRect(index).translated(pw->rect.x, pw->rect.y);
    return true;
  });
}

}  // namespace testing

void RegisterComboBoxClass() {
  WinRegisterClass(0, WC_COMBOBOX, ComboProc, win::CS_PL_REQUESTS_ON_ANY_THREAD, 0);
  // Needs no request flag of its own, as ShowList creates the list on the combo box's thread.
  WinRegisterClass(0, kListClass, PopupProc, 0, 0);
}

}  // namespace pl::controls
