// Multi-line edit fields.
//
// The text is kept byte for byte in the window's text, CR and LF as given: a text read back is
// the text put in. The display breaks lines at LF and does not show CR; a tab shows as four
// blanks. With word wrap, lines also break at the last blank that fits (a word wider than the
// field breaks where it must). Enter inserts "\n"; Tab inserts a tab unless MLS_IGNORETAB, when
// it moves the focus. The text never exceeds the limit (64 KiB unless set): typing stops there
// and an append or a longer text is cut. Every change raises MLN_CHANGE. The view scrolls with
// the caret and through its scroll bars.
#include <algorithm>

#include "platform/controls/controls_api.h"
#include "platform/controls/controls_internal.h"
#include "platform/controls/controls_testing.h"
#include "platform/controls/pmcontrols.h"
#include "platform/controls/scrollbar.h"
#include "platform/desktop/chrome.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/desktop_state.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/gpi/pmgpi.h"
#include "platform/win/ievent.h"

namespace pl::controls {

namespace {

constexpr int32_t kPad = 2;
constexpr int32_t kTabBlanks = 4;
constexpr int32_t kSideStep = 7;

struct Line {
  size_t start, end;  // bytes [start, end) of the text; a line ended by LF stops before it
};

// The caret and the anchor, which come from TextSelection, are byte offsets into the window's
// text. The caret is the end that moves; when both are equal nothing is selected.
struct MleData : ControlData, TextSelection {
  size_t limit = kMleDefaultLimit;
  LONG topLine = 0;
  int32_t offset = 0;   // pels scrolled to the left (no word wrap)
  // -1 means not set. MoveLines fills it in, and edits and other caret moves reset it.
  int32_t goalX = -1;   // the column kept by Up and Down
  bool readOnly = false, wrap = false, ignoreTab = false;
  bool selecting = false;
  ScrollDrag drag;
  // The display lines, rebuilt when the text, the wrap or the width change.
  std::vector<Line> lines;
  // A full copy of the text the lines were made for. LinesOf compares it with the window's text,
  // so a change by any route is noticed without a flag to set.
  std::string laidOut;
  int32_t laidWidth = -1;
  bool laidWrap = false;
};

// Wrapping, caret placement, hit tests and painting all measure with this function, so they agree
// on where a character stands. A tab has a fixed width and does not align to tab stops.
int32_t Advance(const CharWidths& widths, unsigned char c) {
  if (c == '\r') return 0;
  if (c == '\t') return kTabBlanks * widths[' '];
  return widths[c];
}

struct Layout {
  pl::Rect text;  // where lines are drawn
  ScrollBar vertical, horizontal;  // rects empty without MLS_VSCROLL / MLS_HSCROLL
  LONG rows = 1;
};

// Depends on the window's size and style only. LinesOf needs this frame for its width, so the
// bars' extents, which need the lines, are filled in afterwards by PlaceBars.
Layout FrameOf(const win::Window& w) {
  Layout l;
  const int32_t border = (w.style & MLS_BORDER) ? 2 : 0;
  pl::Rect inner{border, border, std::max(0, w.rect.cx - 2 * border), std::max(0, w.rect.cy - 2 * border)};
  const int32_t vbar = (w.style & MLS_VSCROLL) ? kScrollBarSize : 0, hbar = (w.style & MLS_HSCROLL) ? kScrollBarSize : 0;
  // A field 100 pels wide with a border and no vertical bar has 96 inside, which leaves 92 for
  // text, starting at x 4.
  l.text = {inner.x + kPad, inner.y + hbar, std::max(0, inner.cx - vbar - 2 * kPad), std::max(0, inner.cy - hbar)};
  l.rows = std::max<LONG>(1, l.text.cy / kLineHeight);
  if (vbar) l.vertical.rect = {inner.right() - vbar, inner.y + hbar, vbar, std::max(0, inner.cy - hbar)};
  if (hbar) {
    l.horizontal.rect = {inner.x, inner.y, std::max(0, inner.cx - vbar), hbar};
    l.horizontal.vertical = false;
  }
  return l;
}

// Appends at least one line, even for an empty paragraph, and each line starts where the one
// before ended. With "aa bb" and room for four characters of equal width, the fifth does not fit
// and the last blank ended at 3, so the lines are [0, 3) and [3, 5).
void WrapParagraph(const std::string& t, size_t from, size_t to, int32_t width, const CharWidths& widths,
                   std::vector<Line>& out) {
  size_t pos = from;
  while (true) {
    int32_t x = 0;
    size_t i = pos, lastBreak = 0;
    while (i < to) {
      int32_t a = Advance(widths, static_cast<unsigned char>(t[i]));
      // The first character is taken even if it is too wide; without that the line would be empty
      // and the loop would never move on.
      if (x + a > width && i > pos) break;
      x += a;
      ++i;
      if (t[i - 1] == ' ' || t[i - 1] == '\t') lastBreak = i;
    }
    if (i >= to) {
      out.push_back({pos, to});
      return;
    }
    size_t cut = lastBreak > pos ? lastBreak : i;  // after the last blank, else where it must
    out.push_back({pos, cut});
    pos = cut;
  }
}

// Under the lock: the display lines, rebuilt if stale.
const std::vector<Line>& LinesOf(const win::Window& w, MleData& d) {
  Layout f = FrameOf(w);
  // The result refers to d.lines, which the next call may rebuild, so do not hold on to it across
  // an edit or a change of width or wrap.
  if (d.laidWidth == f.text.cx && d.laidWrap == d.wrap && d.laidOut == w.text) return d.lines;
  CharWidths widths;
  d.lines.clear();
  const std::string& t = w.text;
  size_t start = 0;
  // Leaves from the middle so that the piece after the last LF also becomes a line: "a\n" gives
  // [0, 1) and [2, 2), and an empty text gives [0, 0). Callers index the result unchecked because
  // there is always at least one line.
  while (true) {
    size_t lf = t.find('\n', start);
    size_t end = lf == std::string::npos ? t.size() : lf;
    if (d.wrap) WrapParagraph(t, start, end, std::max<int32_t>(1, f.text.cx), widths, d.lines);
    else d.lines.push_back({start, end});
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  d.laidOut = t;
  d.laidWidth = f.text.cx;
  d.laidWrap = d.wrap;
  return d.lines;
}

LONG LineOf(const std::vector<Line>& lines, size_t pos) {
  auto it = std::upper_bound(lines.begin(), lines.end(), pos, [](size_t p, const Line& l) { return p < l.start; });
  return static_cast<LONG>(std::max<ptrdiff_t>(0, (it - lines.begin()) - 1));
}

int32_t XOf(const std::string& t, const Line& l, size_t pos) {
  CharWidths widths;
  int32_t x = 0;
  for (size_t i = l.start; i < pos && i < l.end; ++i) x += Advance(widths, static_cast<unsigned char>(t[i]));
  return x;
}

// The middle of a character decides: for one 8 pels wide that starts at 16, x 19 gives the
// position before it and x 20 the one after.
size_t PosAtX(const std::string& t, const Line& l, int32_t x) {
  CharWidths widths;
  int32_t at = 0;
  for (size_t i = l.start; i < l.end; ++i) {
    int32_t a = Advance(widths, static_cast<unsigned char>(t[i]));
    if (t[i] != '\r' && x < at + a / 2) return i;
    at += a;
  }
  // The end of a wrapped line is the start of the next: stay before its last blank.
  return l.end;
}

int32_t WidestLine(const std::string& t, const std::vector<Line>& lines) {
  int32_t widest = 0;
  for (const Line& l : lines) widest = std::max(widest, XOf(t, l, l.end));
  // The extra pel leaves room for the caret behind the last character of the widest line.
  return widest + 1;
}

// Twenty lines in six rows let topLine go up to 14. Wrapped lines are broken to the field's width,
// so there the offset is kept at 0.
void Clamp(const win::Window& w, MleData& d) {
  const auto& lines = LinesOf(w, d);
  Layout f = FrameOf(w);
  d.topLine = std::clamp<LONG>(d.topLine, 0, std::max<LONG>(0, static_cast<LONG>(lines.size()) - f.rows));
  d.offset = d.wrap ? 0 : std::clamp(d.offset, 0, std::max(0, WidestLine(w.text, lines) - f.text.cx));
}

// Scrolls down or up just as far as needed, but sideways by a further quarter of the width, so
// that moving along at the edge does not scroll at every character. In a field 100 wide, a caret
// at x 60 with offset 80 gives offset 35. Clamp then applies the limits of the text.
void Reveal(const win::Window& w, MleData& d) {
  const auto& lines = LinesOf(w, d);
  Layout f = FrameOf(w);
  LONG line = LineOf(lines, d.caret);
  if (line < d.topLine) d.topLine = line;
  else if (line >= d.topLine + f.rows) d.topLine = line - f.rows + 1;
  if (!d.wrap) {
    int32_t x = XOf(w.text, lines[static_cast<size_t>(line)], d.caret);
    if (x < d.offset) d.offset = std::max(0, x - f.text.cx / 4);
    else if (x >= d.offset + f.text.cx) d.offset = x - f.text.cx + f.text.cx / 4;
  }
  Clamp(w, d);
}

// Between the CR and the LF of a CR LF pair no caret stands: it moves on past the pair.
size_t SkipInsidePair(const std::string& t, size_t pos, bool forward) {
  // In "a\r\nb" position 2 is inside the pair: forward gives 3, backward gives 1.
  if (pos > 0 && pos < t.size() && t[pos - 1] == '\r' && t[pos] == '\n') return forward ? pos + 1 : pos - 1;
  return pos;
}

// Under the lock: bytes [from, to) become `insert`, cut to the limit; MLN_CHANGE if it changed.
// False when nothing could change.
bool Edit(win::Window& w, MleData& d, size_t from, size_t to, std::string insert) {
  std::string& t = w.text;
  // Callers may pass offsets past the end of the text; they are pulled in here, and `to` never
  // comes before `from`.
  from = std::min(from, t.size());
  to = std::clamp(to, from, t.size());
  // The limit applies to what remains plus what comes in. With a limit of 10, a text of 10 bytes
  // and 3 of them replaced, 7 are kept and 3 may be inserted.
  size_t kept = t.size() - (to - from);
  // The comparison comes first because the values are unsigned: the difference would wrap to a
  // huge number if the kept text were longer than the limit.
  size_t room = d.limit > kept ? d.limit - kept : 0;
  if (insert.size() > room) insert.resize(room);
  if (insert.empty() && from == to) return false;
  t.replace(from, to - from, insert);
  // Has to come before Reveal: the old offsets may lie past the end of a shortened text.
  d.caret = d.anchor = from + insert.size();
  d.goalX = -1;
  Reveal(w, d);
  desktop::InvalidateWindow(w, nullptr, false);
  // Raised last, when the text, the caret and the view agree again.
  RaiseNotice(w, MLN_CHANGE);
  return true;
}

// The read-only test is made here and in Erase, not in Edit, so that mle::SetText, mle::Append and
// mle::SetLimit still work on a read-only field.
void TypeText(win::Window& w, MleData& d, const std::string& s) {
  if (!d.readOnly) Edit(w, d, d.selFirst(), d.selEnd(), s);
}

void Erase(win::Window& w, MleData& d, bool backward) {
  if (d.readOnly) return;
  const std::string& t = w.text;
  size_t from = d.selFirst(), to = d.selEnd();
  // Without a selection one character goes, and a CR LF pair counts as one: Backspace at 3 in
  // "a\r\nb" removes [1, 3) and leaves "ab".
  if (from == to) {
    if (backward) {
      if (from == 0) return;
      from -= (from >= 2 && t[from - 1] == '\n' && t[from - 2] == '\r') ? 2 : 1;
    } else {
      if (to >= t.size()) return;
      to += (t[to] == '\r' && to + 1 < t.size() && t[to + 1] == '\n') ? 2 : 1;
    }
  }
  Edit(w, d, from, to, "");
}

// With `extend` the anchor stays and the selection grows or shrinks from it; without, the
// selection collapses to the caret. Only MoveLines passes `keepGoal`.
void MoveTo(win::Window& w, MleData& d, size_t pos, bool extend, bool keepGoal = false) {
  d.caret = std::min(pos, w.text.size());
  if (!extend) d.anchor = d.caret;
  if (!keepGoal) d.goalX = -1;
  Reveal(w, d);
  desktop::InvalidateWindow(w, nullptr, false);
}

void MoveLines(win::Window& w, MleData& d, LONG delta, bool extend) {
  const auto& lines = LinesOf(w, d);
  LONG line = LineOf(lines, d.caret);
  if (d.goalX < 0) d.goalX = XOf(w.text, lines[static_cast<size_t>(line)], d.caret);
  // Beyond the first or last line the move stops there, so Page Up near the top goes to the first
  // line.
  LONG to = std::clamp<LONG>(line + delta, 0, static_cast<LONG>(lines.size()) - 1);
  int32_t goal = d.goalX;
  size_t pos = PosAtX(w.text, lines[static_cast<size_t>(to)], goal);
  MoveTo(w, d, pos, extend, true);
}

// Under the lock: what a key does; false when it is not the field's, so it goes to the owner.
bool ApplyKey(win::Window& w, MleData& d, const Key& k) {
  const std::string& t = w.text;
  const auto& lines = LinesOf(w, d);
  const LONG line = LineOf(lines, d.caret);
  // A copy and not a reference, because the calls below can rebuild the lines.
  const Line cur = lines[static_cast<size_t>(line)];
  // A wrapped line ends exactly where the next one starts, while an LF leaves a gap of one byte:
  // [0, 3) and [3, 5) are wrapped, [0, 2) and [3, 5) are separated by an LF.
  const bool wrapsOn = static_cast<size_t>(line) + 1 < lines.size() && lines[static_cast<size_t>(line) + 1].start == cur.end;
  // A Space that carries a character is typed here; the case further down takes one that does not.
  if (!k.isVirtual || (k.vk == IKeyboardEvent::space && k.isChar)) {
    if (k.printable()) TypeText(w, d, std::string(1, static_cast<char>(k.ch)));
    return k.isChar;
  }
  if (!k.down) return k.vk != IKeyboardEvent::esc;  // key-ups of the field's keys stay here
  const LONG rows = FrameOf(w).rows;
  switch (k.vk) {
    case IKeyboardEvent::enter:
    case IKeyboardEvent::newLine: TypeText(w, d, "\n"); return true;
    case IKeyboardEvent::tab: TypeText(w, d, "\t"); return true;
    case IKeyboardEvent::space: TypeText(w, d, " "); return true;
    case IKeyboardEvent::backSpace: Erase(w, d, true); return true;
    case IKeyboardEvent::deleteKey: Erase(w, d, false); return true;
    case IKeyboardEvent::left:
      // Zero is tested first because the offset is unsigned and would wrap around.
      MoveTo(w, d, d.caret == 0 ? 0 : SkipInsidePair(t, d.caret - 1, false), k.shift);
      return true;
    case IKeyboardEvent::right:
      MoveTo(w, d, d.caret >= t.size() ? t.size() : SkipInsidePair(t, d.caret + 1, true), k.shift);
      return true;
    case IKeyboardEvent::up: MoveLines(w, d, -1, k.shift); return true;
    case IKeyboardEvent::down: MoveLines(w, d, 1, k.shift); return true;
    case IKeyboardEvent::pageUp: MoveLines(w, d, -rows, k.shift); return true;
    case IKeyboardEvent::pageDown: MoveLines(w, d, rows, k.shift); return true;
    case IKeyboardEvent::home: MoveTo(w, d, k.ctrl ? 0 : cur.start, k.shift); return true;
    case IKeyboardEvent::end: {
      // The end of a wrapped line is the start of the next: stop before its last blank.
      size_t end = cur.end;
      if (wrapsOn && end > cur.start) --end;
      // Steps back over the CR of a CR LF pair: in "ab\r\n" the line ends at 3 and the caret goes
      // to 2.
      if (end > cur.start && t[end - 1] == '\r') --end;
      MoveTo(w, d, k.ctrl ? t.size() : end, k.shift);
      return true;
    }
  }
  // Reached by virtual keys without a case above that still carry a printable character.
  if (k.printable()) {
    TypeText(w, d, std::string(1, static_cast<char>(k.ch)));
    return true;
  }
  return false;
}

MRESULT KeyInput(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  Key k = KeyOf(mp1, mp2);
  // The value -1 stands for a window without this control's data, so a single call tells both
  // whether the field exists and how it treats Tab.
  const int ignoreTab = WithControl<MleData>(hwnd, -1, [](win::Window&, MleData& d) { return d.ignoreTab ? 1 : 0; });
  if (ignoreTab < 0) return FALSE;
  if (k.isVirtual && k.vk == IKeyboardEvent::backTab && HandleTabKey(hwnd, mp1, mp2)) return TRUE;
  // Shift+Tab moves the focus even in a field that takes tabs as text.
  if (k.isVirtual && k.vk == IKeyboardEvent::tab && (ignoreTab || k.shift) && HandleTabKey(hwnd, mp1, mp2)) return TRUE;
  // The data is looked up again because nothing held it while HandleTabKey ran, and the window may
  // be gone by now.
  const int mine = WithControl<MleData>(hwnd, -1, [&](win::Window& w, MleData& d) { return ApplyKey(w, d, k) ? 1 : 0; });
  if (mine < 0) return FALSE;
  // Esc, F-keys and the like go to the owner (a dialog's cancel rule).
  return mine ? TRUE : WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

// Under the lock: the scroll bars with the view's extent and position (lines down, pels across).
void PlaceBars(const win::Window& w, MleData& d, Layout& f) {
  const auto& lines = LinesOf(w, d);
  f.vertical.total = static_cast<int32_t>(lines.size());
  f.vertical.visible = f.rows;
  f.vertical.position = d.topLine;
  // The widest line means measuring the whole text, which is skipped when there is no bar to show
  // it.
  f.horizontal.total = f.horizontal.rect.empty() ? 0 : WidestLine(w.text, lines);
  f.horizontal.visible = f.text.cx;
  f.horizontal.position = d.offset;
}

// Under the lock: a scroll-bar press; true when it hit a bar. A line is a line of text or a
// character's width; a page keeps one line of the last in view, or moves 3/4 of the width.
bool ScrollPress(win::Window& w, MleData& d, Layout f, POINTL p) {
  // The layout comes in by value from FrameOf, so the extents have to be filled in before the bars
  // can judge the press.
  PlaceBars(w, d, f);
  if (!f.vertical.press(p.x, p.y, 1, std::max<LONG>(1, f.rows - 1), d.topLine, &d.drag) &&
      !f.horizontal.press(p.x, p.y, kSideStep, f.text.cx * 3 / 4, d.offset, &d.drag))
    return false;
  Clamp(w, d);
  desktop::InvalidateWindow(w, nullptr, false);
  return true;
}

size_t PosAtPoint(const win::Window& w, MleData& d, POINTL p) {
  const auto& lines = LinesOf(w, d);
  Layout f = FrameOf(w);
  // Row 0 begins just under the upper edge. A point above the text counts as row -1 and one below
  // the field as a row past the last, so dragging a selection out of the field makes Reveal scroll
  // that way.
  LONG row = p.y >= f.text.top() ? -1 : (f.text.top() - 1 - p.y) / kLineHeight;
  // A point below the last line of a short text lands on that last line.
  LONG line = std::clamp<LONG>(d.topLine + row, 0, static_cast<LONG>(lines.size()) - 1);
  return PosAtX(w.text, lines[static_cast<size_t>(line)], p.x - f.text.x + d.offset);
}

// Under the lock: a thumb being dragged follows the pointer.
void Track(win::Window& w, MleData& d, POINTL p) {
  Layout f = FrameOf(w);
  PlaceBars(w, d, f);
  // The bar the drag began on decides, wherever the pointer is now.
  if (d.drag.vertical) d.topLine = f.vertical.dragged(p.x, p.y, d.drag);
  else d.offset = f.horizontal.dragged(p.x, p.y, d.drag);
  Clamp(w, d);
  desktop::InvalidateWindow(w, nullptr, false);
}

MRESULT Mouse(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const POINTL p = PointOf(mp1);
  MouseGrab grab;
  WithControl<MleData>(hwnd, 0, [&](win::Window& w, MleData& d) {
    switch (msg) {
      case WM_BUTTON1DOWN:
      case WM_BUTTON1DBLCLK:
        // Every press takes the capture, so the pointer can leave the field during a selection and
        // the button's release still arrives here to end it.
        grab.focus = grab.capture = true;
        // Tested before the caret moves: a press on a bar must leave the caret and the selection
        // alone, and must not begin a selection.
        if (ScrollPress(w, d, FrameOf(w), p)) break;
        MoveTo(w, d, PosAtPoint(w, d, p), (SHORT2FROMMP(mp2) & KC_SHIFT) != 0);
        d.selecting = true;
        break;
      case WM_MOUSEMOVE:
        // One press starts either a drag or a selection, never both.
        if (d.drag.active) Track(w, d, p);
        else if (d.selecting) MoveTo(w, d, PosAtPoint(w, d, p), true);
        break;
      case WM_BUTTON1UP:
        // Unconditional, to match the capture that every press takes.
        grab.release = true;
        d.selecting = false;
        d.drag = {};
        break;
    }
    return 0;
  });
  grab.apply(hwnd);
  return TRUE;
}

// What a paint needs, taken under the lock.
struct View : WindowLook {
  Layout f;
  std::string text;
  std::vector<Line> visible;  // from the top line, one more than fits
  LONG top = 0, caretLine = -1;
  size_t caret = 0, selFirst = 0, selEnd = 0;
  int32_t offset = 0;
  bool readOnly = false;
};

View Snapshot(const win::Window& w, MleData& d) {
  View v{LookOf(w)};
  v.f = FrameOf(w);
  // Fills in the bars before the copy leaves the lock, since painting has no access to the
  // MleData.
  PlaceBars(w, d, v.f);
  const auto& lines = LinesOf(w, d);
  v.top = d.topLine;
  for (LONG i = v.top; i < static_cast<LONG>(lines.size()) && i <= v.top + v.f.rows; ++i) v.visible.push_back(lines[static_cast<size_t>(i)]);
  // The whole text is copied because the offsets in the lines count from its start.
  v.text = w.text;
  v.caret = d.caret;
  v.caretLine = LineOf(lines, v.caret);
  // The selection shows only with the focus.
  v.selFirst = v.focused ? d.selFirst() : v.caret;
  v.selEnd = v.focused ? d.selEnd() : v.caret;
  v.offset = d.offset;
  v.readOnly = d.readOnly;
  return v;
}

void PaintLines(HPS hps, const View& v, uint32_t fg) {
  CharWidths widths;
  const pl::Rect clip{v.f.text.x - kPad, v.f.text.y, v.f.text.cx + 2 * kPad, v.f.text.cy};
  for (size_t k = 0; k < v.visible.size(); ++k) {
    const Line& l = v.visible[k];
    // The lower edge of the row: row k = 0 lies one line height under the top of the text, since y
    // grows upwards.
    const int32_t rowY = v.f.text.top() - static_cast<int32_t>(k + 1) * kLineHeight;
    // The line has to match as well as the offset. At a wrap the caret's offset is both the end of
    // one line and the start of the next, and it would otherwise be drawn twice.
    const bool caretHere = v.focused && v.enabled && !v.readOnly && v.top + static_cast<LONG>(k) == v.caretLine;
    int32_t x = v.f.text.x - v.offset;
    // Goes one step past the last character so that a caret at the end of the line is drawn before
    // the loop is left.
    for (size_t i = l.start; i <= l.end; ++i) {
      if (caretHere && i == v.caret) pl::chrome::Fill(hps, Intersect({x, rowY + 1, 1, kLineHeight - 2}, clip), fg);
      if (i == l.end) break;
      const unsigned char c = static_cast<unsigned char>(v.text[i]);
      const int32_t a = Advance(widths, c);
      // A CR takes no room and is neither drawn nor highlighted.
      if (a == 0) continue;
      const bool selected = i >= v.selFirst && i < v.selEnd;
      if (x + a > clip.x && x < clip.right()) {
        if (selected) pl::chrome::Fill(hps, Intersect({x, rowY, a, kLineHeight}, clip), pl::chrome::kHighlight);
        if (c != '\t' && c != ' ' && x >= clip.x)
          TextRowClipped(hps, x, rowY, std::string(1, static_cast<char>(c)), selected ? pl::chrome::kHighlightText : fg, clip);
      }
      x += a;
    }
    // A selected line end shows as one blank's width of highlight.
    if (l.end < v.text.size() && l.end >= v.selFirst && l.end < v.selEnd && v.text[l.end] == '\n')
      pl::chrome::Fill(hps, Intersect({x, rowY, widths[' '], kLineHeight}, clip), pl::chrome::kHighlight);
  }
}

void Paint(HWND hwnd) {
  PaintControl<MleData>(
      hwnd, [](win::Window& w, MleData& d) { return Snapshot(w, d); },
      [hwnd](HPS hps, const View& v) {
        pl::chrome::Fill(hps, v.r, FieldBackground(hwnd, false));
        if (v.style & MLS_BORDER) SunkenField(hps, v.r);
        PaintLines(hps, v, ForegroundColor(hwnd, v.enabled));
        PaintScrollBars(hps, v.f.vertical, v.f.horizontal, v.enabled);
      });
}

void Create(HWND hwnd) {
  AttachData(hwnd, [](win::Window& w) {
    auto d = std::make_unique<MleData>();
    d->readOnly = (w.style & MLS_READONLY) != 0;
    d->wrap = (w.style & MLS_WORDWRAP) != 0;
    d->ignoreTab = (w.style & MLS_IGNORETAB) != 0;
    // The text given at creation has not been through Edit, so the limit is applied here, without
    // a notice.
    if (w.text.size() > d->limit) w.text.resize(d->limit);
    return d;
  });
}

MRESULT QuerySel(MleData& d, ULONG how) {
  switch (how) {
    case MLFQS_MINSEL: return d.selFirst();
    case MLFQS_MAXSEL: return d.selEnd();
    case MLFQS_ANCHORSEL: return d.anchor;
    case MLFQS_CURSORSEL: return d.caret;
    // Both ends share one result of two 16-bit halves. An end past 65535 is reported as 65535 and
    // does not wrap to a small number; the single queries above give the full value.
    default: return MPFROM2SHORT(static_cast<int>(std::min<size_t>(d.selFirst(), 0xFFFF)), static_cast<int>(std::min<size_t>(d.selEnd(), 0xFFFF)));
  }
}

MRESULT MleMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // These messages go through the public functions, which look up the control themselves; the rest
  // need the data directly and share one lookup below.
  switch (msg) {
    // A negative limit counts as 0.
    case MLM_SETTEXTLIMIT: return mle::SetLimit(hwnd, static_cast<size_t>(LONGFROMMP(mp1) < 0 ? 0 : LONGFROMMP(mp1))) ? TRUE : FALSE;
    case MLM_QUERYTEXTLIMIT: return mle::Limit(hwnd);
    case MLM_SETREADONLY: {
      // Read before the change, because the reply is the former state.
      bool was = mle::IsReadOnly(hwnd);
      mle::SetReadOnly(hwnd, SHORT1FROMMP(mp1) != 0);
      return was ? TRUE : FALSE;
    }
    case MLM_QUERYREADONLY: return mle::IsReadOnly(hwnd) ? TRUE : FALSE;
    case MLM_SETWRAP: return mle::SetWordWrap(hwnd, SHORT1FROMMP(mp1) != 0) ? TRUE : FALSE;
    case MLM_QUERYWRAP: return mle::IsWordWrap(hwnd) ? TRUE : FALSE;
    case MLM_QUERYTEXTLENGTH: return mle::Length(hwnd);
    case MLM_APPEND: {
      const char* text = static_cast<const char*>(PVOIDFROMMP(mp1));
      if (!text) return FALSE;
      // The length is passed in, so the text needs no terminator, unlike that of MLM_INSERT.
      return mle::Append(hwnd, std::string(text, ULONGFROMMP(mp2))) ? TRUE : FALSE;
    }
  }
  return WithControl<MleData>(hwnd, MRESULT(0), [&](win::Window& w, MleData& d) -> MRESULT {
    switch (msg) {
      case MLM_QUERYLINECOUNT: return LinesOf(w, d).size();
      case MLM_SETSEL:
        // The first parameter is the anchor and the second the caret; each is cut to the length of
        // the text.
        d.anchor = std::min<size_t>(ULONGFROMMP(mp1), w.text.size());
        d.caret = std::min<size_t>(ULONGFROMMP(mp2), w.text.size());
        Reveal(w, d);
        desktop::InvalidateWindow(w, nullptr, false);
        return TRUE;
      case MLM_QUERYSEL: return QuerySel(d, ULONGFROMMP(mp1));
      case MLM_INSERT: {
        const char* text = static_cast<const char*>(PVOIDFROMMP(mp1));
        if (!text || d.readOnly) return FALSE;
        return Edit(w, d, d.selFirst(), d.selEnd(), text) ? TRUE : FALSE;
      }
      case MLM_DELETE: {
        size_t from = ULONGFROMMP(mp1);
        return Edit(w, d, from, from + ULONGFROMMP(mp2), "") ? TRUE : FALSE;
      }
    }
    return 0;
  });
}

MRESULT MleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  static const ControlHooks hooks = [] {
    ControlHooks h;
    h.create = [](HWND mle, MPARAM) { Create(mle); };
    h.paint = Paint;
    h.mouse = Mouse;
    h.pointer = SPTR_TEXT;
    h.key = KeyInput;
    h.size = [](HWND mle) {
      WithControl<MleData>(mle, 0, [](win::Window& w, MleData& d) {
        Clamp(w, d);
        return 0;
      });
    };
    h.own = [](HWND mle, ULONG m, MPARAM p1, MPARAM p2, bool& taken) -> MRESULT {
      // Routed to SetTextOfMle so that the limit, the line layout and the caret follow the new
      // text.
      if (m == WM_SETWINDOWPARAMS) return MRFROMLONG(SetTextOfMle(mle, static_cast<WNDPARAMS*>(PVOIDFROMMP(p1))->pszText));
      // Relies on the MLM_ numbers being one unbroken range; a message numbered outside it would
      // not reach MleMessage.
      taken = m >= MLM_SETTEXTLIMIT && m <= MLM_APPEND;
      return taken ? MleMessage(mle, m, p1, p2) : 0;
    };
    return h;
  }();
  return ControlProc(hooks, hwnd, msg, mp1, mp2);
}

}  // namespace

namespace mle {

bool SetText(HWND hwnd, const std::string& text) {
  if (!WithControl<MleData>(hwnd, false, [&](win::Window& w, MleData& d) {
        // Edit leaves the caret and the view at the end, so both are then put back to the start.
        // Its result is ignored: replacing an empty text with an empty one is still a success.
        Edit(w, d, 0, w.text.size(), text);
        d.caret = d.anchor = 0;
        d.topLine = 0;
        d.offset = 0;
        Clamp(w, d);
        return true;
      }))
    return false;
  RepaintIfOwner(hwnd);
  return true;
}

std::string Text(HWND hwnd) {
  return WithControl<MleData>(hwnd, std::string(), [](win::Window& w, MleData&) { return w.text; });
}

size_t Length(HWND hwnd) {
  return WithControl<MleData>(hwnd, size_t(0), [](win::Window& w, MleData&) { return w.text.size(); });
}

bool Append(HWND hwnd, const std::string& text) {
  if (!WithControl<MleData>(hwnd, false, [&](win::Window& w, MleData& d) {
        size_t caret = d.caret, anchor = d.anchor;
        // Only a caret at the very end with nothing selected moves along with the appended text.
        // Other offsets stay valid, as the text grows behind them.
        bool atEnd = caret == w.text.size() && anchor == caret;
        size_t end = w.text.size();
        Edit(w, d, end, end, text);
        if (!atEnd) {
          // An append leaves the caret and selection where they were.
          d.caret = caret;
          d.anchor = anchor;
        }
        return true;
      }))
    return false;
  RepaintIfOwner(hwnd);
  return true;
}

bool RemoveAll(HWND hwnd) { return SetText(hwnd, ""); }

bool SetLimit(HWND hwnd, size_t limit) {
  return WithControl<MleData>(hwnd, false, [limit](win::Window& w, MleData& d) {
    d.limit = limit;
    // A text of 10 bytes with a new limit of 4 loses [4, 10) at once, through Edit and therefore
    // with MLN_CHANGE.
    if (w.text.size() > limit) Edit(w, d, limit, w.text.size(), "");
    return true;
  });
}

size_t Limit(HWND hwnd) {
  return WithControl<MleData>(hwnd, size_t(0), [](win::Window&, MleData& d) { return d.limit; });
}

bool SetReadOnly(HWND hwnd, bool on) {
  return WithControl<MleData>(hwnd, false, [on](win::Window& w, MleData& d) {
    d.readOnly = on;
    // The editing code tests d.readOnly; the style bit is kept in step for readers of the window's
    // style.
    if (on) w.style |= MLS_READONLY;
    else w.style &= ~MLS_READONLY;
    desktop::InvalidateWindow(w, nullptr, false);
    return true;
  });
}

bool IsReadOnly(HWND hwnd) {
  return WithControl<MleData>(hwnd, false, [](win::Window&, MleData& d) { return d.readOnly; });
}

bool SetWordWrap(HWND hwnd, bool on) {
  return WithControl<MleData>(hwnd, false, [on](win::Window& w, MleData& d) {
    d.wrap = on;
    if (on) w.style |= MLS_WORDWRAP;
    else w.style &= ~MLS_WORDWRAP;
    // The changed wrap makes LinesOf rebuild the lines, so the caret may be on another line and
    // has to be brought into view again.
    Reveal(w, d);
    desktop::InvalidateWindow(w, nullptr, false);
    return true;
  });
}

bool IsWordWrap(HWND hwnd) {
  return WithControl<MleData>(hwnd, false, [](win::Window&, MleData& d) { return d.wrap; });
}

}  // namespace mle

bool SetTextOfMle(HWND hwnd, PCSZ text) { return mle::SetText(hwnd, text ? text : ""); }

namespace testing {

std::optional<MleState> QueryMle(HWND hwnd) {
  return QueryControl<MleData>(hwnd, [](win::Window& w, MleData& d) {
    MleState s;
    s.text = w.text;
    s.limit = d.limit;
    s.readOnly = d.readOnly;
    s.wordWrap = d.wrap;
    s.caret = d.caret;
    s.anchor = d.anchor;
    s.topLine = d.topLine;
    s.horizontalOffset = d.offset;
    const auto& lines = LinesOf(w, d);
    s.lineCount = static_cast<LONG>(lines.size());
    s.visibleLines = FrameOf(w).rows;
    for (const Line& l : lines) {
      std::string shown;
      // The line as displayed, without its CRs; tabs stay single characters.
      for (size_t i = l.start; i < l.end; ++i)
        if (w.text[i] != '\r') shown += w.text[i];
      s.lines.push_back(shown);
    }
    return s;
  });
}

bool MleScrollArrowRect(HWND hwnd, ScrollArrow arrow, pl::Rect& out) {
  return WithControl<MleData>(hwnd, false, [&](win::Window& w, MleData&) {
    // FrameOf is enough here, because the arrows are asked for only by the bars' rectangles.
    Layout f = FrameOf(w);
    const ScrollBar& bar = (arrow == ScrollArrow::Up || arrow == ScrollArrow::Down) ? f.vertical : f.horizontal;
    if (bar.rect.empty()) return false;
    out = (arrow == ScrollArrow::Up || arrow == ScrollArrow::Left) ? bar.backArrow() : bar.forwardArrow();
    return true;
  });
}

}  // namespace testing

void RegisterMleClass() { WinRegisterClass(0, WC_MLE, MleProc, win::CS_PL_REQUESTS_ON_ANY_THREAD, 0); }

}  // namespace pl::controls
