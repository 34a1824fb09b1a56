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
#include <utility>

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

struct EntryData : ControlData, TextSelection {
  ULONG limit = kEntryFieldDefaultLimit;
  size_t first = 0;  // the first character shown
  bool readOnly = false;
  bool changed = false;     // since EM_QUERYCHANGED last asked
  bool clickFocus = false;  // the focus comes from a click, which places the caret itself
  bool dragging = false;
};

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

// Under the lock: what a key does to the field. False when it is not the field's.
bool ApplyKey(win::Window& w, EntryData& d, const Key& k, bool& full) {
  if (k.isVirtual) {
    switch (k.vk) {
      case IKeyboardEvent::backSpace: if (k.down) Erase(w, d, true); return true;
      case IKeyboardEvent::deleteKey: if (k.down) Erase(w, d, false); return true;
      case IKeyboardEvent::left: if (k.down) MoveCaret(w, d, d.caret > 0 ? d.caret - 1 : 0, k.shift); return true;
      case IKeyboardEvent::right: if (k.down) MoveCaret(w, d, d.caret + 1, k.shift); return true;
      case IKeyboardEvent::home: if (k.down) MoveCaret(w, d, 0, k.shift); return true;
      case IKeyboardEvent::end: if (k.down) MoveCaret(w, d, w.text.size(), k.shift); return true;
    }
  }
  if (!k.typedChar()) return false;
  if (k.down) full = Type(w, d, std::string(1, static_cast<char>(k.ch))) && (w.style & ES_AUTOTAB);
  return true;
}

MRESULT KeyInput(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  if (HandleTabKey(hwnd, mp1, mp2)) return TRUE;
  const Key k = KeyOf(mp1, mp2);
  bool full = false;
  const int handled = WithControl<EntryData>(hwnd, -1, [&](win::Window& w, EntryData& d) { return ApplyKey(w, d, k, full) ? 1 : 0; });
  if (handled < 0) return FALSE;
  if (full)
    if (HWND next = NextTabStop(hwnd, true)) WinSetFocus(HWND_DESKTOP, next);
  // Enter, Esc and the rest go to the owner: a dialog presses its buttons for them.
  return handled ? TRUE : WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

MRESULT Mouse(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const POINTL p = PointOf(mp1);
  bool focus = false, mine = true;
  const bool found = WithControl<EntryData>(hwnd, false, [&](win::Window& w, EntryData& d) {
    switch (msg) {
      case WM_BUTTON1DOWN:
      case WM_BUTTON1DBLCLK:
        MoveCaret(w, d, IndexAt(w, d, p.x), (SHORT2FROMMP(mp2) & KC_SHIFT) != 0);
        d.dragging = true;
        focus = desktop::S().focus != hwnd;
        d.clickFocus = focus;
        break;
      case WM_MOUSEMOVE:
        if (d.dragging) MoveCaret(w, d, IndexAt(w, d, p.x), true);
        else mine = false;
        break;
      case WM_BUTTON1UP:
        d.dragging = false;
        break;
    }
    return true;
  });
  if (!found) return TRUE;
  if (!mine) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK) PressCapture(hwnd, focus);
  else if (msg == WM_BUTTON1UP) ReleaseCapture(hwnd);
  return TRUE;
}

void FocusChanged(HWND hwnd, bool gained) {
  WithControl<EntryData>(hwnd, 0, [&](win::Window& w, EntryData& d) {
    // Coming in by the keyboard selects the whole text, so typing replaces it.
    if (gained && !d.clickFocus) {
      d.anchor = 0;
      d.caret = w.text.size();
      ScrollToCaret(w, d);
    }
    d.clickFocus = false;
    desktop::InvalidateWindow(w, nullptr, false);
    return 0;
  });
}

// What a paint needs, taken under the lock.
struct View : WindowLook {
  pl::Rect area;
  std::string text;
  size_t first = 0, caret = 0, selFirst = 0, selEnd = 0;
  bool readOnly = false;
};

void Draw(HWND hwnd, HPS hps, const View& v) {
  const pl::Rect& area = v.area;
  const std::string& text = v.text;
  pl::chrome::Fill(hps, v.r, FieldBackground(hwnd, v.readOnly));
  if (v.style & ES_MARGIN) {
    if (area.y >= 2) SunkenField(hps, v.r);
    else pl::chrome::Frame(hps, v.r, pl::chrome::kShadow);
  }
  CharWidths widths;
  const uint32_t fg = ForegroundColor(hwnd, v.enabled);
  const int32_t rowY = area.y + (area.cy - kLineHeight) / 2;
  int32_t x = area.x;
  if (v.first == 0) {
    int32_t width = widths.of(text, 0, text.size());
    if ((v.style & ES_RIGHT) && width < area.cx) x = area.right() - width - 1;
    else if ((v.style & ES_CENTER) && width < area.cx) x = area.x + (area.cx - width) / 2;
  }
  // Three runs: before, inside and after the selection (shown only with the focus).
  const size_t selFirst = v.focused ? v.selFirst : v.caret, selEnd = v.focused ? v.selEnd : v.caret;
  int32_t caretX = x;
  for (size_t i = v.first; i <= text.size(); ++i) {
    if (i == v.caret) caretX = x;
    if (i == text.size()) break;
    int32_t cw = widths[static_cast<unsigned char>(text[i])];
    bool selected = i >= selFirst && i < selEnd;
    pl::Rect cell = Intersect({x, area.y, cw, area.cy}, area);
    if (selected) pl::chrome::Fill(hps, cell, pl::chrome::kHighlight);
    TextRowClipped(hps, x, rowY, std::string(1, text[i]), selected ? pl::chrome::kHighlightText : fg, area);
    x += cw;
    if (x >= area.right()) break;
  }
  if (v.focused && v.enabled) pl::chrome::Fill(hps, Intersect({caretX, rowY + 1, 1, kLineHeight - 2}, area), fg);
}

void Paint(HWND hwnd) {
  PaintControl<EntryData>(
      hwnd,
      [](win::Window& w, EntryData& d) {
        return View{LookOf(w), TextArea(w), w.text, d.first, d.caret, d.selFirst(), d.selEnd(), d.readOnly};
      },
      [hwnd](HPS hps, const View& v) { Draw(hwnd, hps, v); });
}

void Create(HWND hwnd, MPARAM mp1) {
  AttachData(hwnd, [mp1](win::Window& w) {
    auto d = std::make_unique<EntryData>();
    if (auto* data = static_cast<const ENTRYFDATA*>(PVOIDFROMMP(mp1)); data && data->cb >= sizeof(ENTRYFDATA)) {
      d->limit = data->cchEditLimit;
      d->anchor = data->ichMinSel;
      d->caret = data->ichMaxSel;
    }
    d->readOnly = (w.style & ES_READONLY) != 0;
    if (w.text.size() > d->limit) w.text.resize(d->limit);
    ScrollToCaret(w, *d);
    return d;
  });
}

MRESULT EntryMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM, bool& taken) {
  switch (msg) {
    case WM_SETWINDOWPARAMS:
      return MRFROMLONG(SetTextOfEntryField(hwnd, static_cast<WNDPARAMS*>(PVOIDFROMMP(mp1))->pszText));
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
    case EM_QUERYSEL:
      return WithControl<EntryData>(hwnd, MRESULT(0), [](win::Window&, EntryData& d) {
        return MPFROM2SHORT(static_cast<int>(d.selFirst()), static_cast<int>(d.selEnd()));
      });
    case EM_QUERYCHANGED:
      return WithControl<EntryData>(hwnd, MRESULT(FALSE), [](win::Window&, EntryData& d) -> MRESULT {
        return std::exchange(d.changed, false) ? TRUE : FALSE;
      });
    case EM_CLEAR:
      return WithControl<EntryData>(hwnd, MRESULT(FALSE), [](win::Window& w, EntryData& d) -> MRESULT {
        if (d.selFirst() == d.selEnd()) return FALSE;
        Erase(w, d, false);
        return TRUE;
      });
    case EM_SETFIRSTCHAR:
      return WithControl<EntryData>(hwnd, MRESULT(0), [mp1](win::Window& w, EntryData& d) -> MRESULT {
        d.first = std::min<size_t>(SHORT1FROMMP(mp1), w.text.size());
        desktop::InvalidateWindow(w, nullptr, false);
        return TRUE;
      });
    case EM_QUERYFIRSTCHAR:
      return WithControl<EntryData>(hwnd, MRESULT(0), [](win::Window&, EntryData& d) -> MRESULT { return d.first; });
  }
  taken = false;
  return 0;
}

MRESULT EntryProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  static const ControlHooks hooks = [] {
    ControlHooks h;
    h.create = Create;
    h.paint = Paint;
    h.mouse = Mouse;
    h.pointer = SPTR_TEXT;
    h.key = KeyInput;
    h.size = [](HWND field) {
      WithControl<EntryData>(field, 0, [](win::Window& w, EntryData& d) {
        ScrollToCaret(w, d);
        return 0;
      });
    };
    h.focus = FocusChanged;
    h.own = EntryMessage;
    return h;
  }();
  return ControlProc(hooks, hwnd, msg, mp1, mp2);
}

}  // namespace

namespace entry {

bool SetText(HWND hwnd, const std::string& text) {
  if (!WithControl<EntryData>(hwnd, false, [&](win::Window& w, EntryData& d) {
        d.first = 0;
        Replace(w, d, text.substr(0, d.limit), 0);
        return true;
      }))
    return false;
  RepaintIfOwner(hwnd);
  return true;
}

std::string Text(HWND hwnd) {
  return WithControl<EntryData>(hwnd, std::string(), [](win::Window& w, EntryData&) { return w.text; });
}

bool SetLimit(HWND hwnd, ULONG limit) {
  return WithControl<EntryData>(hwnd, false, [limit](win::Window& w, EntryData& d) {
    d.limit = limit;
    if (w.text.size() > limit) Replace(w, d, w.text.substr(0, limit), std::min<size_t>(d.caret, limit));
    return true;
  });
}

ULONG Limit(HWND hwnd) {
  return WithControl<EntryData>(hwnd, ULONG(0), [](win::Window&, EntryData& d) { return d.limit; });
}

bool SetReadOnly(HWND hwnd, bool on) {
  return WithControl<EntryData>(hwnd, false, [on](win::Window& w, EntryData& d) {
    if (d.readOnly != on) {
      d.readOnly = on;
      if (on) w.style |= ES_READONLY;
      else w.style &= ~ES_READONLY;
      desktop::InvalidateWindow(w, nullptr, false);
    }
    return true;
  });
}

bool IsReadOnly(HWND hwnd) {
  return WithControl<EntryData>(hwnd, false, [](win::Window&, EntryData& d) { return d.readOnly; });
}

bool SetSelection(HWND hwnd, size_t first, size_t end) {
  return WithControl<EntryData>(hwnd, false, [=](win::Window& w, EntryData& d) {
    d.anchor = std::min(first, w.text.size());
    d.caret = std::min(end, w.text.size());
    ScrollToCaret(w, d);
    desktop::InvalidateWindow(w, nullptr, false);
    return true;
  });
}

}  // namespace entry

namespace testing {

std::optional<EntryState> QueryEntry(HWND hwnd) {
  return QueryControl<EntryData>(hwnd, [](win::Window& w, EntryData& d) {
    return EntryState{w.text, d.limit, d.readOnly, d.caret, d.anchor, d.first};
  });
}

bool EntryCaretX(HWND hwnd, size_t index, int32_t& x) {
  return WithControl<EntryData>(hwnd, false, [&](win::Window& w, EntryData& d) {
    if (index < d.first || index > w.text.size()) return false;
    x = TextArea(w).x + CharWidths().of(w.text, d.first, index);
    return x < w.rect.cx;
  });
}

}  // namespace testing

bool SetTextOfEntryField(HWND hwnd, PCSZ text) { return entry::SetText(hwnd, text ? text : ""); }

void RegisterEntryFieldClass() { WinRegisterClass(0, WC_ENTRYFIELD, EntryProc, win::CS_PL_REQUESTS_ON_ANY_THREAD, 0); }

}  // namespace pl::controls
