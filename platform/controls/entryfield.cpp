// Entry fields: one line of text with a caret and a selection.
//
// The text lives in the window's text (WinQueryWindowText reads it) and never exceeds the
// limit, 32 characters unless set; setting a longer text cuts it. Every change, typed or
// programmatic, raises EN_CHANGE; a handler may set the text again inside it (the notice then
// nests). With ES_AUTOTAB, a typed character that fills the field to its limit moves the focus
// to the next tab stop. ES_MARGIN draws the sunken edge; ES_AUTOSCROLL scrolls the text
// character by character to keep the caret in view (without it the view jumps by a third).
// Typing, Backspace, Delete, the arrows, Home and End edit; Shift extends the selection; a
// read-only field moves its caret but keeps its text.
#include <algorithm>

#include "platform/controls/controls_api.h"
#include "platform/controls/controls_internal.h"
#include "platform/controls/controls_testing.h"
#include "platform/controls/pmcontrols.h"
#include "platform/desktop/chrome.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/desktop_state.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/gpi/pmgpi.h"
#include "platform/win/ievent.h"

namespace pl::controls {

namespace {

struct EntryData : ControlData {
  ULONG limit = kEntryFieldDefaultLimit;
  size_t caret = 0;
  size_t anchor = 0;  // the selection runs between anchor and caret
  size_t first = 0;   // the first character shown
  bool readOnly = false;
  bool changed = false;     // since EM_QUERYCHANGED last asked
  bool clickFocus = false;  // the focus comes from a click, which places the caret itself
  bool dragging = false;

  size_t selFirst() const { return std::min(anchor, caret); }
  size_t selEnd() const { return std::max(anchor, caret); }
};

EntryData* Lookup(HWND hwnd, std::shared_ptr<win::Window>& w) { return pl::controls::Lookup<EntryData>(hwnd, w); }

// Where the text goes, in window coordinates: inside the edge (two rings when there is room
// for them, one in a field as low as a line of text) and a small padding.
pl::Rect TextArea(const win::Window& w) {
  int32_t border = 0;
  if (w.style & ES_MARGIN) border = w.rect.cy >= kLineHeight + 4 ? 2 : 1;
  const int32_t pad = 2;
  return {border + pad, border, std::max(0, w.rect.cx - 2 * (border + pad)), std::max(0, w.rect.cy - 2 * border)};
}

void ScrollToCaret(const win::Window& w, EntryData& d) {
  CharWidths widths;
  const std::string& t = w.text;
  const int32_t room = std::max<int32_t>(1, TextArea(w).cx - 1);  // the caret's own column
  d.caret = std::min(d.caret, t.size());
  d.anchor = std::min(d.anchor, t.size());
  d.first = std::min(d.first, t.size());
  const bool smooth = (w.style & ES_AUTOSCROLL) != 0;
  size_t jump = 1;
  if (!smooth) {
    int32_t third = 0;
    for (size_t i = d.caret; i > 0 && third < room / 3; --i, ++jump) third += widths[static_cast<unsigned char>(t[i - 1])];
  }
  if (d.caret < d.first) d.first = smooth ? d.caret : d.caret - std::min(d.caret, jump - 1);
  while (d.first < d.caret && widths.of(t, d.first, d.caret) > room) d.first = std::min(d.caret, d.first + (smooth ? 1 : jump));
}

// Under the lock: the text becomes `text` (already within the limit); EN_CHANGE if it changed.
void Replace(win::Window& w, EntryData& d, std::string text, size_t caret) {
  if (text == w.text) {
    d.caret = d.anchor = std::min(caret, text.size());
    ScrollToCaret(w, d);
    desktop::InvalidateWindow(w, nullptr, false);
    return;
  }
  w.text = std::move(text);
  d.caret = d.anchor = std::min(caret, w.text.size());
  d.changed = true;
  ScrollToCaret(w, d);
  desktop::InvalidateWindow(w, nullptr, false);
  RaiseNotice(w, EN_CHANGE);
}

// Under the lock: what a typed string does. True when the field is now full (auto-tab).
bool Type(win::Window& w, EntryData& d, const std::string& typed) {
  if (d.readOnly) return false;
  std::string t = w.text;
  size_t at = d.selFirst();
  t.erase(at, d.selEnd() - at);
  size_t room = d.limit > t.size() ? d.limit - t.size() : 0;
  std::string in = typed.substr(0, room);
  if (in.empty() && at == d.selEnd()) return false;  // full: the character is refused
  t.insert(at, in);
  Replace(w, d, std::move(t), at + in.size());
  return !in.empty() && w.text.size() >= d.limit;
}

void Erase(win::Window& w, EntryData& d, bool backward) {
  if (d.readOnly) return;
  std::string t = w.text;
  size_t from = d.selFirst(), to = d.selEnd();
  if (from == to) {
    if (backward && from > 0) --from;
    else if (!backward && to < t.size()) ++to;
    else return;
  }
  t.erase(from, to - from);
  Replace(w, d, std::move(t), from);
}

void MoveCaret(win::Window& w, EntryData& d, size_t to, bool extend) {
  d.caret = std::min(to, w.text.size());
  if (!extend) d.anchor = d.caret;
  ScrollToCaret(w, d);
  desktop::InvalidateWindow(w, nullptr, false);
}

size_t IndexAt(const win::Window& w, const EntryData& d, int32_t x) {
  CharWidths widths;
  int32_t pos = TextArea(w).x;
  for (size_t i = d.first; i < w.text.size(); ++i) {
    int32_t cw = widths[static_cast<unsigned char>(w.text[i])];
    if (x < pos + cw / 2) return i;
    pos += cw;
  }
  return w.text.size();
}

MRESULT KeyInput(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  if (HandleTabKey(hwnd, mp1, mp2)) return TRUE;
  Key k = KeyOf(mp1, mp2);
  bool full = false, handled = false;
  {
    desktop::Locked lock;
    std::shared_ptr<win::Window> w;
    EntryData* d = Lookup(hwnd, w);
    if (!d) return FALSE;
    const size_t size = w->text.size();
    if (k.isVirtual) {
      handled = true;
      switch (k.vk) {
        case IKeyboardEvent::backSpace: if (k.down) Erase(*w, *d, true); break;
        case IKeyboardEvent::deleteKey: if (k.down) Erase(*w, *d, false); break;
        case IKeyboardEvent::left: if (k.down) MoveCaret(*w, *d, d->caret > 0 ? d->caret - 1 : 0, k.shift); break;
        case IKeyboardEvent::right: if (k.down) MoveCaret(*w, *d, d->caret + 1, k.shift); break;
        case IKeyboardEvent::home: if (k.down) MoveCaret(*w, *d, 0, k.shift); break;
        case IKeyboardEvent::end: if (k.down) MoveCaret(*w, *d, size, k.shift); break;
        default: handled = false;
      }
    }
    if (!handled && k.isChar && k.ch >= 32 && k.ch != 127 && !k.ctrl && !k.alt) {
      handled = true;
      if (k.down) full = Type(*w, *d, std::string(1, static_cast<char>(k.ch))) && (w->style & ES_AUTOTAB);
    }
  }
  if (full)
    if (HWND next = NextTabStop(hwnd, true)) WinSetFocus(HWND_DESKTOP, next);
  // Enter, Esc and the rest go to the owner: a dialog presses its buttons for them.
  return handled ? TRUE : WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

MRESULT Mouse(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  POINTL p = PointOf(mp1);
  bool focus = false;
  {
    desktop::Locked lock;
    std::shared_ptr<win::Window> w;
    EntryData* d = Lookup(hwnd, w);
    if (!d) return TRUE;
    switch (msg) {
      case WM_BUTTON1DOWN:
      case WM_BUTTON1DBLCLK: {
        bool extend = (SHORT2FROMMP(mp2) & KC_SHIFT) != 0;
        MoveCaret(*w, *d, IndexAt(*w, *d, p.x), extend);
        d->dragging = true;
        focus = desktop::S().focus != hwnd;
        d->clickFocus = focus;
        break;
      }
      case WM_MOUSEMOVE:
        if (!d->dragging) return WinDefWindowProc(hwnd, msg, mp1, mp2);
        MoveCaret(*w, *d, IndexAt(*w, *d, p.x), true);
        return TRUE;
      case WM_BUTTON1UP:
        d->dragging = false;
        break;
    }
  }
  if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK) {
    if (focus) WinSetFocus(HWND_DESKTOP, hwnd);
    else WinSetActiveWindow(HWND_DESKTOP, hwnd);
    WinSetCapture(HWND_DESKTOP, hwnd);
  } else if (msg == WM_BUTTON1UP && WinQueryCapture(HWND_DESKTOP) == hwnd) {
    WinSetCapture(HWND_DESKTOP, 0);
  }
  return TRUE;
}

void FocusChanged(HWND hwnd, bool gained) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  EntryData* d = Lookup(hwnd, w);
  if (!d) return;
  // Coming in by the keyboard selects the whole text, so typing replaces it.
  if (gained && !d->clickFocus) {
    d->anchor = 0;
    d->caret = w->text.size();
    ScrollToCaret(*w, *d);
  }
  d->clickFocus = false;
  desktop::InvalidateWindow(*w, nullptr, false);
}

void Paint(HWND hwnd) {
  HPS hps = WinBeginPaint(hwnd, 0, nullptr);
  pl::Rect r, area;
  std::string text;
  size_t first = 0, caret = 0, selFirst = 0, selEnd = 0;
  bool enabled = true, focused = false, readOnly = false;
  ULONG style = 0;
  {
    desktop::Locked lock;
    std::shared_ptr<win::Window> w;
    EntryData* d = Lookup(hwnd, w);
    if (!d) {
      WinEndPaint(hps);
      return;
    }
    r = {0, 0, w->rect.cx, w->rect.cy};
    area = TextArea(*w);
    text = w->text;
    first = d->first;
    caret = d->caret;
    selFirst = d->selFirst();
    selEnd = d->selEnd();
    enabled = w->enabled;
    focused = desktop::S().focus == hwnd;
    readOnly = d->readOnly;
    style = w->style;
  }
  pl::chrome::Fill(hps, r, FieldBackground(hwnd, readOnly));
  if (style & ES_MARGIN) {
    if (area.y >= 2) SunkenField(hps, r);
    else pl::chrome::Frame(hps, r, pl::chrome::kShadow);
  }
  CharWidths widths;
  const uint32_t fg = ForegroundColor(hwnd, enabled);
  const int32_t rowY = area.y + (area.cy - kLineHeight) / 2;
  int32_t x = area.x;
  if (first == 0) {
    int32_t width = widths.of(text, 0, text.size());
    if ((style & ES_RIGHT) && width < area.cx) x = area.right() - width - 1;
    else if ((style & ES_CENTER) && width < area.cx) x = area.x + (area.cx - width) / 2;
  }
  // Three runs: before, inside and after the selection (shown only with the focus).
  if (!focused) selFirst = selEnd = caret;
  int32_t caretX = x;
  for (size_t i = first; i <= text.size(); ++i) {
    if (i == caret) caretX = x;
    if (i == text.size()) break;
    int32_t cw = widths[static_cast<unsigned char>(text[i])];
    bool selected = i >= selFirst && i < selEnd;
    pl::Rect cell = Intersect({x, area.y, cw, area.cy}, area);
    if (selected) pl::chrome::Fill(hps, cell, pl::chrome::kHighlight);
    TextRowClipped(hps, x, rowY, std::string(1, text[i]), selected ? pl::chrome::kHighlightText : fg, area);
    x += cw;
    if (x >= area.right()) break;
  }
  if (focused && enabled) pl::chrome::Fill(hps, Intersect({caretX, rowY + 1, 1, kLineHeight - 2}, area), fg);
  WinEndPaint(hps);
}

void Create(HWND hwnd, MPARAM mp1) {
  desktop::Locked lock;
  auto w = win::Find(hwnd);
  if (!w) return;
  auto d = std::make_unique<EntryData>();
  if (auto* data = static_cast<const ENTRYFDATA*>(PVOIDFROMMP(mp1)); data && data->cb >= sizeof(ENTRYFDATA)) {
    d->limit = data->cchEditLimit;
    d->anchor = data->ichMinSel;
    d->caret = data->ichMaxSel;
  }
  d->readOnly = (w->style & ES_READONLY) != 0;
  if (w->text.size() > d->limit) w->text.resize(d->limit);
  w->extension = std::move(d);
  ScrollToCaret(*w, *DataOf<EntryData>(*w));
}

MRESULT EntryProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE:
      Create(hwnd, mp1);
      return 0;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_CHAR:
      return KeyInput(hwnd, mp1, mp2);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON1UP:
      return Mouse(hwnd, msg, mp1, mp2);
    case WM_MOUSEMOVE:
      if (WinQueryCapture(HWND_DESKTOP) == hwnd) return Mouse(hwnd, msg, mp1, mp2);
      WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_TEXT, FALSE));
      return TRUE;
    case WM_SETFOCUS:
      FocusChanged(hwnd, SHORT1FROMMP(mp2) != 0);
      return 0;
    case WM_ENABLE:
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SIZE: {
      desktop::Locked lock;
      std::shared_ptr<win::Window> w;
      if (EntryData* d = Lookup(hwnd, w)) ScrollToCaret(*w, *d);
      return 0;
    }
    case WM_CONTROL:
      return PassNoticeToOwner(hwnd, mp1, mp2);
    case EM_SETTEXTLIMIT:
      return entry::SetLimit(hwnd, static_cast<ULONG>(SHORT1FROMMP(mp1))) ? TRUE : FALSE;
    case EM_QUERYTEXTLIMIT:
      return entry::Limit(hwnd);
    case EM_SETREADONLY: {
      bool was = entry::IsReadOnly(hwnd);
      entry::SetReadOnly(hwnd, SHORT1FROMMP(mp1) != 0);
      return was ? TRUE : FALSE;
    }
    case EM_QUERYREADONLY:
      return entry::IsReadOnly(hwnd) ? TRUE : FALSE;
    case EM_SETSEL:
      return entry::SetSelection(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)) ? TRUE : FALSE;
    case EM_QUERYSEL: {
      desktop::Locked lock;
      std::shared_ptr<win::Window> w;
      EntryData* d = Lookup(hwnd, w);
      return d ? MPFROM2SHORT(static_cast<int>(d->selFirst()), static_cast<int>(d->selEnd())) : 0;
    }
    case EM_QUERYCHANGED: {
      desktop::Locked lock;
      std::shared_ptr<win::Window> w;
      EntryData* d = Lookup(hwnd, w);
      if (!d) return FALSE;
      bool was = d->changed;
      d->changed = false;
      return was ? TRUE : FALSE;
    }
    case EM_CLEAR: {
      desktop::Locked lock;
      std::shared_ptr<win::Window> w;
      EntryData* d = Lookup(hwnd, w);
      if (!d || d->selFirst() == d->selEnd()) return FALSE;
      Erase(*w, *d, false);
      return TRUE;
    }
    case EM_SETFIRSTCHAR:
    case EM_QUERYFIRSTCHAR: {
      desktop::Locked lock;
      std::shared_ptr<win::Window> w;
      EntryData* d = Lookup(hwnd, w);
      if (!d) return 0;
      if (msg == EM_QUERYFIRSTCHAR) return d->first;
      d->first = std::min<size_t>(SHORT1FROMMP(mp1), w->text.size());
      desktop::InvalidateWindow(*w, nullptr, false);
      return TRUE;
    }
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

namespace entry {

bool SetText(HWND hwnd, const std::string& text) {
  {
    desktop::Locked lock;
    std::shared_ptr<win::Window> w;
    EntryData* d = Lookup(hwnd, w);
    if (!d) return false;
    d->first = 0;
    Replace(*w, *d, text.substr(0, d->limit), 0);
  }
  RepaintIfOwner(hwnd);
  return true;
}

std::string Text(HWND hwnd) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  return Lookup(hwnd, w) ? w->text : std::string();
}

bool SetLimit(HWND hwnd, ULONG limit) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  EntryData* d = Lookup(hwnd, w);
  if (!d) return false;
  d->limit = limit;
  if (w->text.size() > limit) Replace(*w, *d, w->text.substr(0, limit), std::min<size_t>(d->caret, limit));
  return true;
}

ULONG Limit(HWND hwnd) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  EntryData* d = Lookup(hwnd, w);
  return d ? d->limit : 0;
}

bool SetReadOnly(HWND hwnd, bool on) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  EntryData* d = Lookup(hwnd, w);
  if (!d) return false;
  if (d->readOnly != on) {
    d->readOnly = on;
    if (on) w->style |= ES_READONLY;
    else w->style &= ~ES_READONLY;
    desktop::InvalidateWindow(*w, nullptr, false);
  }
  return true;
}

bool IsReadOnly(HWND hwnd) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  EntryData* d = Lookup(hwnd, w);
  return d && d->readOnly;
}

bool SetSelection(HWND hwnd, size_t first, size_t end) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  EntryData* d = Lookup(hwnd, w);
  if (!d) return false;
  d->anchor = std::min(first, w->text.size());
  d->caret = std::min(end, w->text.size());
  ScrollToCaret(*w, *d);
  desktop::InvalidateWindow(*w, nullptr, false);
  return true;
}

}  // namespace entry

namespace testing {

std::optional<EntryState> QueryEntry(HWND hwnd) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  EntryData* d = Lookup(hwnd, w);
  if (!d) return std::nullopt;
  return EntryState{w->text, d->limit, d->readOnly, d->caret, d->anchor, d->first};
}

bool EntryCaretX(HWND hwnd, size_t index, int32_t& x) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  EntryData* d = Lookup(hwnd, w);
  if (!d || index < d->first || index > w->text.size()) return false;
  x = TextArea(*w).x + CharWidths().of(w->text, d->first, index);
  return x < w->rect.cx;
}

}  // namespace testing

bool SetTextOfEntryField(HWND hwnd, PCSZ text) {
  {
    desktop::Locked lock;
    std::shared_ptr<win::Window> w;
    if (!Lookup(hwnd, w)) return false;
  }
  entry::SetText(hwnd, text ? text : "");
  return true;
}

void RegisterEntryFieldClass() { WinRegisterClass(0, WC_ENTRYFIELD, EntryProc, 0, 0); }

}  // namespace pl::controls
