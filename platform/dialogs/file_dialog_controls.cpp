// The file dialog's list and name field: small classes of its own, so the dialog needs no
// control of the controls module. The list shows one name a row on white, the selection in the
// highlight colour, and scrolls by its arrow strip, the arrow keys and Page Up and Down. The
// field takes typed characters and Backspace; Enter, Esc and Tab go up to the dialog.
#include <algorithm>

#include "platform/desktop/chrome.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/desktop_state.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/dialogs/file_dialog_internal.h"
#include "platform/gpi/pmgpi.h"
#include "platform/win/ievent.h"
#include "platform/win/window_table.h"

namespace pl::dialogs::filedlg {

namespace {

constexpr int32_t kInset = 2;        // the sunken edge
constexpr int32_t kStripWidth = 14;  // the scroll strip, shown when the rows do not all fit

// The list's state, owned by its window and used under the desktop lock. `selected` has one flag
// for each entry of `items`, so both must change together. `cursor` is -1 only while there are no
// rows, and it is separate from the selection: a multiple list can have its cursor on an
// unselected row.
struct ListData : win::WindowExtension {
  std::vector<std::string> items;
  std::vector<bool> selected;
  bool multiple = false;
  int top = 0;      // first row shown
  int cursor = -1;  // the row the keyboard moves
};

// Null for a window without an extension or with one of another type, so callers test the result
// before using it.
ListData* ListOf(win::Window& w) { return dynamic_cast<ListData*>(w.extension.get()); }

// Counts whole rows only, and at least 1 even in a window too low for one, so that paging always
// moves and the thumb arithmetic has a row to work with.
int VisibleRows(const win::Window& w) { return std::max(1, (w.rect.cy - 2 * kInset) / kRowHeight); }
bool HasStrip(const win::Window& w, const ListData& d) { return static_cast<int>(d.items.size()) > VisibleRows(w); }

// Keeps the last page full: with 10 items and 4 visible rows, `top` stays within 0 to 6. When
// everything fits it is 0.
void ClampTop(const win::Window& w, ListData& d) {
  int maxTop = std::max(0, static_cast<int>(d.items.size()) - VisibleRows(w));
  d.top = std::clamp(d.top, 0, maxTop);
}

// Scrolls no further than needed to show the row. With 4 visible rows and `top` at 2, index 7
// gives 7 - 4 + 1 = 4, so the row becomes the last one shown; index 1 gives 1, so it becomes the
// first.
void ScrollTo(const win::Window& w, ListData& d, int index) {
  if (index < d.top) d.top = index;
  if (index >= d.top + VisibleRows(w)) d.top = index - VisibleRows(w) + 1;
  ClampTop(w, d);
}

// Under the lock: the owner and id for a notice.
void NoticeLater(win::Window& w, USHORT code) {
  // A window made without an owner reports to its parent.
  HWND owner = w.owner ? w.owner : w.parent;
  HWND self = w.hwnd;
  ULONG id = w.id;
  // The lambda captures plain values rather than `w`, so it does not depend on the window object
  // still being there when it runs.
  pl::desktop::Defer([owner, self, id, code] {
    pl::desktop::Notify(owner, WM_CONTROL, MPFROM2SHORT(static_cast<int>(id), code), MPFROMHWND(self));
  });
}

// A small filled triangle in the middle of a strip button.
void Arrow(HPS hps, const pl::Rect& r, bool up) {
  // y grows upwards. The four lines run from 6 pels long down to a single point, starting at the
  // wide side: below the middle for an up arrow, above it for a down arrow.
  const int32_t cx = r.x + r.cx / 2, base = r.y + r.cy / 2 + (up ? -2 : 2);
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t y = up ? base + i : base - i;
    pl::chrome::Line(hps, cx - 3 + i, y, cx + 3 - i, y, pl::chrome::kText);
  }
}

// Copies what it needs under the lock and draws from the copies after releasing it, so the drawing
// never reads a list that another thread is changing. Each way out must pass WinEndPaint to match
// WinBeginPaint.
void PaintList(HWND hwnd) {
  HPS hps = WinBeginPaint(hwnd, 0, nullptr);
  pl::Rect r;
  std::vector<std::string> items;
  std::vector<bool> selected;
  int top = 0, cursor = -1, rows = 1;
  bool strip = false, focused = false, enabled = true;
  {
    pl::desktop::Locked lock;
    auto w = win::Find(hwnd);
    ListData* d = w ? ListOf(*w) : nullptr;
    if (!d) {
      WinEndPaint(hps);
      return;
    }
    r = {0, 0, w->rect.cx, w->rect.cy};
    items = d->items;
    selected = d->selected;
    top = d->top;
    cursor = d->cursor;
    rows = VisibleRows(*w);
    strip = HasStrip(*w, *d);
    focused = pl::desktop::S().focus == hwnd;
    enabled = w->enabled;
  }
  pl::chrome::Fill(hps, r, pl::chrome::kLight);
  pl::chrome::Bevel(hps, r, false, kInset);
  const int32_t textRight = r.cx - kInset - (strip ? kStripWidth : 0);
  for (int i = 0; i < rows && top + i < static_cast<int>(items.size()); ++i) {
    const int index = top + i;
    // Rows are counted from the top while y starts at the bottom, so the first row's lower edge is
    // one row height below the upper inset. RowRect and the hit test in ListButton use the same
    // geometry and must change with it.
    pl::Rect row{kInset, r.cy - kInset - (i + 1) * kRowHeight, textRight - kInset, kRowHeight};
    uint32_t fg = enabled ? pl::chrome::kText : pl::chrome::kDisabledText;
    if (selected[static_cast<size_t>(index)]) {
      pl::chrome::Fill(hps, row, pl::chrome::kHighlight);
      fg = pl::chrome::kHighlightText;
    }
    pl::chrome::Text(hps, {row.x + 3, row.y, row.cx - 3, row.cy}, items[static_cast<size_t>(index)], fg,
                     pl::chrome::Left);
    // The cursor row is framed only while the list has the focus; the highlight for selected rows
    // stays either way.
    if (focused && index == cursor) pl::chrome::Frame(hps, row, pl::chrome::kShadow);
  }
  if (strip) {
    // The strip: an up arrow at the top, a down arrow at the bottom, the thumb between.
    pl::Rect s{textRight, kInset, kStripWidth, r.cy - 2 * kInset};
    pl::chrome::Fill(hps, s, pl::chrome::kFace);
    pl::Rect up{s.x, s.top() - kStripWidth, kStripWidth, kStripWidth}, down{s.x, s.y, kStripWidth, kStripWidth};
    pl::chrome::Bevel(hps, up, true);
    pl::chrome::Bevel(hps, down, true);
    Arrow(hps, up, true);
    Arrow(hps, down, false);
    const int32_t track = s.cy - 2 * kStripWidth;
    const int n = static_cast<int>(items.size());
    // The thumb's length is the visible share of the track, but at least 8 pels. With a track of
    // 100, 5 rows shown and 20 items it is 25, leaving 75 to travel; `top` = 6 of at most 15 puts
    // it 75 * 6 / 15 = 30 below the up arrow, and 15 puts it right at the down arrow.
    int32_t thumb = std::max<int32_t>(8, track * rows / std::max(1, n));
    int32_t offset = n > rows ? (track - thumb) * top / (n - rows) : 0;
    pl::chrome::Bevel(hps, {s.x, s.top() - kStripWidth - offset - thumb, kStripWidth, thumb}, true);
  }
  WinEndPaint(hps);
}

// A click or key on row `index`: the cursor moves there; a single list selects it alone, a
// multiple one toggles it unless `keepOn`.
void ChooseRow(win::Window& w, ListData& d, int index, bool keepOn) {
  if (index < 0 || index >= static_cast<int>(d.items.size())) return;
  d.cursor = index;
  if (d.multiple) {
    // The first press of a double click has already toggled the row, so the second one sets it
    // instead of toggling again: the row ends up selected whatever it was before.
    d.selected[static_cast<size_t>(index)] = keepOn ? true : !d.selected[static_cast<size_t>(index)];
  } else {
    std::fill(d.selected.begin(), d.selected.end(), false);
    d.selected[static_cast<size_t>(index)] = true;
  }
  ScrollTo(w, d, index);
  pl::desktop::InvalidateWindow(w, nullptr, false);
  // Sent even when the row was already selected, so the receiver must cope with repeated notices.
  NoticeLater(w, kListSelect);
}

MRESULT ListButton(HWND hwnd, ULONG msg, MPARAM mp1) {
  // The coordinates are signed 16-bit values; without the cast a negative one would turn into a
  // large positive one.
  const int32_t x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
  {
    pl::desktop::Locked lock;
    auto w = win::Find(hwnd);
    ListData* d = w ? ListOf(*w) : nullptr;
    // A disabled list swallows the click and does not take the focus.
    if (!d || !w->enabled) return TRUE;
    if (HasStrip(*w, *d) && x >= w->rect.cx - kInset - kStripWidth) {
      const int rows = VisibleRows(*w);
      // The arrows move one row. Between them a click moves a page, its direction chosen by the
      // half of the window it falls in, not by where the thumb is. ClampTop then corrects any
      // overshoot.
      if (y >= w->rect.cy - kInset - kStripWidth) d->top -= 1;
      else if (y < kInset + kStripWidth) d->top += 1;
      else d->top += (y > w->rect.cy / 2) ? -rows : rows;
      ClampTop(*w, *d);
      pl::desktop::InvalidateWindow(*w, nullptr, false);
    } else {
      // The -1 makes the highest pel inside the inset, y = cy - kInset - 1, give distance 0 and so
      // the first shown row; exactly kRowHeight pels share each row.
      int index = d->top + (w->rect.cy - kInset - 1 - y) / kRowHeight;
      if (y >= kInset && index < static_cast<int>(d->items.size())) {
        ChooseRow(*w, *d, index, msg == WM_BUTTON1DBLCLK);
        // Queued after the select notice from ChooseRow, so the choice is announced before it is
        // confirmed.
        if (msg == WM_BUTTON1DBLCLK) NoticeLater(*w, kListEnter);
      }
    }
  }
  // Done after the block above has released the lock, since a focus change sends messages to
  // window procedures.
  WinSetFocus(HWND_DESKTOP, hwnd);
  return TRUE;
}

MRESULT ListKey(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  const USHORT flags = SHORT1FROMMP(mp1);
  const USHORT vk = SHORT2FROMMP(mp2);
  bool taken = false;
  if (!(flags & KC_KEYUP) && (flags & KC_VIRTUALKEY)) {
    pl::desktop::Locked lock;
    auto w = win::Find(hwnd);
    ListData* d = w ? ListOf(*w) : nullptr;
    if (d && !d->items.empty()) {
      const int last = static_cast<int>(d->items.size()) - 1, page = VisibleRows(*w);
      // -1 means the key moves nothing. The movement keys below give a row from 0 to `last`,
      // stopping at the ends instead of wrapping.
      int to = -1;
      switch (vk) {
        case IKeyboardEvent::up: to = std::max(0, d->cursor - 1); break;
        case IKeyboardEvent::down: to = std::min(last, d->cursor + 1); break;
        case IKeyboardEvent::pageUp: to = std::max(0, d->cursor - page); break;
        case IKeyboardEvent::pageDown: to = std::min(last, d->cursor + page); break;
        case IKeyboardEvent::home: to = 0; break;
        case IKeyboardEvent::end: to = last; break;
        case IKeyboardEvent::space:
          if (d->multiple && d->cursor >= 0) ChooseRow(*w, *d, d->cursor, false);
          // A single list has no use for Space and leaves it to the default procedure.
          taken = d->multiple;
          break;
      }
      if (to >= 0) {
        taken = true;
        if (d->multiple) {  // moving in a multiple list only moves the cursor
          d->cursor = to;
          ScrollTo(*w, *d, to);
          pl::desktop::InvalidateWindow(*w, nullptr, false);
        } else {
          // In a single list the selection follows the cursor, so each movement key also raises a
          // select notice, even at an end where the row stays the same.
          ChooseRow(*w, *d, to, true);
        }
      }
    }
  }
  // Enter, Esc, Tab and the rest are the dialog's.
  return taken ? MRESULT(TRUE) : WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

MRESULT ListProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: {
      pl::desktop::Locked lock;
      // From here on ListOf finds the state; the window's extension owns it. Returning 0 lets the
      // creation go on.
      if (auto w = win::Find(hwnd)) w->extension = std::make_unique<ListData>();
      return 0;
    }
    case WM_PAINT: PaintList(hwnd); return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: return ListButton(hwnd, msg, mp1);
    case WM_CHAR: return ListKey(hwnd, mp1, mp2);
    // The cursor frame depends on the focus, so the list is redrawn when the focus changes.
    case WM_SETFOCUS: WinInvalidateRect(hwnd, nullptr, FALSE); return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Draws the window's own text, which is the field's only state. There is no caret position to
// keep: the caret is drawn behind the last character, where FieldProc edits.
void PaintField(HWND hwnd) {
  HPS hps = WinBeginPaint(hwnd, 0, nullptr);
  pl::Rect r;
  std::string text;
  bool focused = false;
  {
    pl::desktop::Locked lock;
    auto w = win::Find(hwnd);
    if (!w) {
      WinEndPaint(hps);
      return;
    }
    r = {0, 0, w->rect.cx, w->rect.cy};
    text = w->text;
    focused = pl::desktop::S().focus == hwnd;
  }
  pl::chrome::Fill(hps, r, pl::chrome::kLight);
  pl::chrome::Bevel(hps, r, false, kInset);
  // The end of a long text stays in view, where typing goes on.
  const int32_t room = r.cx - 2 * kInset - 8;
  // Drops characters from the front until the rest fits. The loop ends at the latest with an empty
  // remainder, so a very narrow field shows no text.
  size_t from = 0;
  while (from < text.size() && pl::chrome::TextWidth(text.substr(from)) > room) ++from;
  const std::string shown = text.substr(from);
  pl::Rect inner{kInset + 3, kInset, r.cx - 2 * kInset - 3, r.cy - 2 * kInset};
  pl::chrome::Text(hps, inner, shown, pl::chrome::kText, pl::chrome::Left);
  if (focused) {
    // The 8 pels held back above leave space for the caret: in a field 100 wide the text may take
    // 88, so the caret stands at 5 + 88 = 93 at most, clear of the edge that begins at 98.
    const int32_t caret = inner.x + pl::chrome::TextWidth(shown);
    pl::chrome::Line(hps, caret, inner.y + 2, caret, inner.top() - 3, pl::chrome::kText);
  }
  WinEndPaint(hps);
}

MRESULT FieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT: PaintField(hwnd); return 0;
    case WM_BUTTON1DOWN:
      WinSetFocus(HWND_DESKTOP, hwnd);
      return TRUE;
    case WM_SETFOCUS: WinInvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_CHAR: {
      const USHORT flags = SHORT1FROMMP(mp1);
      // Key releases are taken here, so only presses can reach the default procedure below.
      if (flags & KC_KEYUP) return TRUE;
      // The virtual key is valid only with its flag set; 0 keeps stray bits from being taken for
      // Backspace.
      const USHORT vk = (flags & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
      const unsigned char ch = static_cast<unsigned char>(SHORT1FROMMP(mp2) & 0xFF);
      std::string text;
      {
        pl::desktop::Locked lock;
        auto w = win::Find(hwnd);
        if (!w) return TRUE;
        text = w->text;
      }
      if (vk == IKeyboardEvent::backSpace) {
        if (!text.empty()) text.pop_back();
      } else if ((flags & KC_CHAR) && !(flags & (KC_CTRL | KC_ALT)) && ch >= 0x20 && ch != 0x7F) {
        // Only printable characters without Ctrl or Alt get here; control codes and DEL fall
        // through to the default procedure.
        text.push_back(static_cast<char>(ch));
      } else {
        return WinDefWindowProc(hwnd, msg, mp1, mp2);  // Enter, Esc, Tab and the rest: the dialog's
      }
      // Works on the copy made above, with the lock already released, because setting the text
      // goes through the window procedure.
      WinSetWindowText(hwnd, text.c_str());
      return TRUE;
    }
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

// Must run before a window of either class is created.
void RegisterClasses() {
  WinRegisterClass(0, kListClass, ListProc, 0, 0);
  WinRegisterClass(0, kFieldClass, FieldProc, 0, 0);
}

// Replaces the whole content and the selection mode. Nothing is selected afterwards, though the
// cursor stands on the first row if there is one, and no notice is raised.
void SetItems(HWND list, const std::vector<std::string>& items, bool multiple) {
  pl::desktop::Locked lock;
  auto w = win::Find(list);
  ListData* d = w ? ListOf(*w) : nullptr;
  if (!d) return;
  d->items = items;
  d->selected.assign(items.size(), false);
  d->multiple = multiple;
  d->top = 0;
  d->cursor = items.empty() ? -1 : 0;
  pl::desktop::InvalidateWindow(*w, nullptr, false);
}

std::vector<std::string> Items(HWND list) {
  pl::desktop::Locked lock;
  auto w = win::Find(list);
  ListData* d = w ? ListOf(*w) : nullptr;
  return d ? d->items : std::vector<std::string>{};
}

// The selected rows in ascending order; empty too when the window is not such a list.
std::vector<int> Selection(HWND list) {
  pl::desktop::Locked lock;
  auto w = win::Find(list);
  ListData* d = w ? ListOf(*w) : nullptr;
  std::vector<int> out;
  if (d)
    for (size_t i = 0; i < d->selected.size(); ++i)
      if (d->selected[i]) out.push_back(static_cast<int>(i));
  return out;
}

// Changes the selection from code: unlike ChooseRow it neither moves the cursor, scrolls nor
// raises a notice.
void Select(HWND list, int index, bool on) {
  pl::desktop::Locked lock;
  auto w = win::Find(list);
  ListData* d = w ? ListOf(*w) : nullptr;
  if (!d || index < 0 || index >= static_cast<int>(d->items.size())) return;
  // Turning a row on in a single list clears the others first, which keeps at most one selected;
  // turning one off touches that row alone.
  if (!d->multiple && on) std::fill(d->selected.begin(), d->selected.end(), false);
  d->selected[static_cast<size_t>(index)] = on;
  pl::desktop::InvalidateWindow(*w, nullptr, false);
}

// The first exact match, with regard to case; -1 also when the window is not such a list.
int IndexOf(HWND list, const std::string& item) {
  pl::desktop::Locked lock;
  auto w = win::Find(list);
  ListData* d = w ? ListOf(*w) : nullptr;
  if (!d) return -1;
  auto it = std::find(d->items.begin(), d->items.end(), item);
  return it == d->items.end() ? -1 : static_cast<int>(it - d->items.begin());
}

// Gives the row's rectangle in the list's own coordinates. A row scrolled out of view gives false
// and leaves `out` alone, unless `scrollTo` brings it into view first.
bool RowRect(HWND list, int index, bool scrollTo, pl::Rect& out) {
  pl::desktop::Locked lock;
  auto w = win::Find(list);
  ListData* d = w ? ListOf(*w) : nullptr;
  if (!d || index < 0 || index >= static_cast<int>(d->items.size())) return false;
  if (scrollTo) {
    ScrollTo(*w, *d, index);
    pl::desktop::InvalidateWindow(*w, nullptr, false);
  }
  const int row = index - d->top;
  if (row < 0 || row >= VisibleRows(*w)) return false;
  const int32_t stripRoom = HasStrip(*w, *d) ? kStripWidth : 0;
  // Matches the row PaintList draws: in a list 200 wide with a strip, 200 - 4 - 14 = 182, so the
  // strip is not part of the row.
  out = {kInset, w->rect.cy - kInset - (row + 1) * kRowHeight, w->rect.cx - 2 * kInset - stripRoom, kRowHeight};
  return true;
}

}  // namespace pl::dialogs::filedlg
