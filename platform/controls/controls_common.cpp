// The parts every control shares: notices, tab order, colours, keys and small drawings.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <vector>

#include "platform/controls/controls_internal.h"
#include "platform/controls/pmcontrols.h"
#include "platform/desktop/chrome.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/desktop_state.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/diag/log.h"
#include "platform/gpi/color.h"
#include "platform/gpi/pmgpi.h"
#include "platform/gpi/text.h"
#include "platform/thread/kernel.h"
#include "platform/win/ievent.h"

namespace pl::controls {

// Controls dispatch their messages, report changes, move the focus by Tab, decode input, look up
// colours and draw text and edges with these helpers. A message enters ControlProc, goes to a
// class hook or falls through to DefControlProc, which hands WM_CONTROL to PassNoticeToOwner.
// RaiseNotice starts such a message, deferred on the control's own thread and posted from others.
// Window state is read under desktop::Locked; sending, painting and focus changes wait until it is
// released. The creation counter starts at 1, so NextTabStop can sort siblings by it and use 0 for
// "not found".
uint64_t NextSequence() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

// A thread the kernel layer does not know has no current entry and counts as a stranger, so its
// notices are posted.
bool CallerOwns(const win::Window& w) {
  auto* self = kernel::CurrentRaw();
  return self && self->tid == w.tid;
}

namespace {

// A handler may change its control inside the notice of a change (an entry field emptied in
// its own EN_CHANGE), which raises the next notice inside this one. Nesting deeper than this is
// a handler that never settles; the notice is dropped there rather than overflowing the stack.
constexpr int kMaxNoticeDepth = 32;

void DeliverNotice(HWND control, MPARAM mp1, MPARAM mp2) {
  thread_local int depth = 0;
  // Depths 0 to 31 are delivered and the next is dropped. Returning before the increment keeps the
  // per-thread counter balanced.
  if (depth >= kMaxNoticeDepth) {
    pl::log::Write("controls: notice 0x%lx dropped: nested %d deep", static_cast<unsigned long>(mp1), kMaxNoticeDepth);
    return;
  }
  ++depth;
  WinSendMsg(control, WM_CONTROL, mp1, mp2);
  --depth;
}

}  // namespace

void RaiseNotice(win::Window& w, USHORT code) {
  // Handle and parameters are copied now, because the deferred call runs later, when the reference
  // to w may no longer be valid.
  const HWND hwnd = w.hwnd;
  const MPARAM mp1 = MPFROM2SHORT(static_cast<int>(w.id), code), mp2 = MPFROMHWND(hwnd);
  if (CallerOwns(w)) desktop::Defer([=] { DeliverNotice(hwnd, mp1, mp2); });
  else WinPostMsg(hwnd, WM_CONTROL, mp1, mp2);  // never wait for another thread
}

MRESULT PassNoticeToOwner(HWND control, MPARAM mp1, MPARAM mp2) {
  // An owner chain that loops back would pass a notice round for ever; a chain deeper than
  // this is a bug of the maker, so the notice stops there.
  constexpr int kMaxDepth = 32;
  thread_local int depth = 0;
  HWND up = 0;
  bool sameThread = false;
  {
    // The lock covers the lookup alone. The owner's procedure runs arbitrary code, so what the
    // send needs is copied out first.
    desktop::Locked lock;
    auto w = win::Find(control);
    if (!w) return 0;
    up = w->owner;
    // The desktop and the object window do not stand in for a missing owner, so up stays 0 for an
    // ownerless control directly under them.
    if (!up && w->parent != HWND_DESKTOP && w->parent != HWND_OBJECT) up = w->parent;
    auto o = win::Find(up);
    if (!o) return 0;
    sameThread = CallerOwns(*o);
  }
  // A posted notice has no answer to wait for, so the caller gets 0.
  if (!sameThread) {
    WinPostMsg(up, WM_CONTROL, mp1, mp2);
    return 0;
  }
  if (depth >= kMaxDepth) {
    pl::log::Write("controls: notice 0x%lx dropped: owner chain deeper than %d", static_cast<unsigned long>(mp1), kMaxDepth);
    return 0;
  }
  ++depth;
  MRESULT r = WinSendMsg(up, WM_CONTROL, mp1, mp2);
  --depth;
  return r;
}

WindowLook LookOf(const win::Window& w) {
  // The rectangle moves to the origin because controls draw in window coordinates: a 100 by 20
  // window at (40, 30) gives {0, 0, 100, 20}. The focus comes from shared desktop state, so the
  // caller must hold the lock.
  return {{0, 0, w.rect.cx, w.rect.cy}, w.style, w.enabled, desktop::S().focus == w.hwnd};
}

MRESULT DefControlProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_SETFOCUS:
    case WM_ENABLE:
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_CONTROL:
      return PassNoticeToOwner(hwnd, mp1, mp2);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// In this switch a break means "go on to DefControlProc" and a return ends the message. Messages
// with their own case do not reach hooks.own, so a class must handle them through the matching
// hook.
MRESULT ControlProc(const ControlHooks& hooks, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE:
      if (hooks.create) hooks.create(hwnd, mp1);
      return 0;
    case WM_PAINT:
      if (!hooks.paint) break;
      hooks.paint(hwnd);
      return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON1UP:
      if (hooks.mouse) return hooks.mouse(hwnd, msg, mp1, mp2);
      break;
    case WM_MOUSEMOVE:
      // Without movesToMouse the hook sees moves during a capture, such as a drag; other moves
      // just set the pointer shape.
      if (hooks.mouse && (hooks.movesToMouse || WinQueryCapture(HWND_DESKTOP) == hwnd)) return hooks.mouse(hwnd, msg, mp1, mp2);
      if (!hooks.pointer) break;
      WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, hooks.pointer, FALSE));
      return TRUE;
    case WM_CHAR:
      if (hooks.key) return hooks.key(hwnd, mp1, mp2);
      break;
    case WM_SIZE:
      if (!hooks.size) break;
      hooks.size(hwnd);
      return 0;
    case WM_SETFOCUS:
      // This breaks instead of returning, so the common repaint follows once the hook has updated
      // the control's state.
      if (hooks.focus) hooks.focus(hwnd, SHORT1FROMMP(mp2) != 0);
      break;
    default:
      if (hooks.own) {
        // Zero can be a genuine answer, so a separate flag tells whether the hook handled the
        // message.
        bool taken = true;
        const MRESULT result = hooks.own(hwnd, msg, mp1, mp2, taken);
        if (taken) return result;
      }
  }
  return DefControlProc(hwnd, msg, mp1, mp2);
}

void RepaintIfOwner(HWND hwnd) {
  bool owns = false;
  {
    desktop::Locked lock;
    auto w = win::Find(hwnd);
    owns = w && CallerOwns(*w);
  }
  // Painting takes the lock for its snapshot and draws without it, so the update is requested
  // after the scope above has ended.
  if (owns) WinUpdateWindow(hwnd);
}

HWND NextTabStop(HWND from, bool forward) {
  desktop::Locked lock;
  auto w = win::Find(from);
  if (!w) return 0;
  std::vector<HWND>* siblings = desktop::ChildrenOf(w->parent);
  if (!siblings) return 0;
  struct Stop {
    uint64_t sequence;
    HWND hwnd;
  };
  std::vector<Stop> stops;
  uint64_t mine = 0;
  for (HWND h : *siblings) {
    auto s = win::Find(h);
    auto* data = s ? DataOf<ControlData>(*s) : nullptr;
    // Siblings without ControlData have no creation number and cannot be placed in the order.
    if (!data) continue;
    if (h == from) mine = data->sequence;
    // The starting control is kept even when it is no tab stop itself, to give the step a position
    // to start from.
    if (h == from || (s->visible && s->enabled && (s->style & WS_TABSTOP))) stops.push_back({data->sequence, h});
  }
  if (stops.size() < 2) return 0;
  std::sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return a.sequence < b.sequence; });
  auto at = std::find_if(stops.begin(), stops.end(), [&](const Stop& s) { return s.sequence == mine; });
  if (at == stops.end()) return 0;
  size_t i = static_cast<size_t>(at - stops.begin());
  size_t n = stops.size();
  // With three stops, forward from index 2 gives 3 % 3 = 0, and back from index 0 gives (0 + 3 -
  // 1) % 3 = 2. Adding n first keeps the unsigned subtraction from wrapping.
  size_t next = forward ? (i + 1) % n : (i + n - 1) % n;
  return stops[next].hwnd;
}

bool HandleTabKey(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  Key k = KeyOf(mp1, mp2);
  if (!k.isVirtual || (k.vk != IKeyboardEvent::tab && k.vk != IKeyboardEvent::backTab) || k.ctrl || k.alt) return false;
  // The key-up is swallowed without moving, or one press would move the focus twice.
  if (!k.down) return true;
  bool forward = k.vk == IKeyboardEvent::tab && !k.shift;
  if (HWND next = NextTabStop(hwnd, forward)) WinSetFocus(HWND_DESKTOP, next);
  return true;
}

Key KeyOf(MPARAM mp1, MPARAM mp2) {
  USHORT flags = SHORT1FROMMP(mp1);
  Key k;
  k.down = !(flags & KC_KEYUP);
  k.isVirtual = (flags & KC_VIRTUALKEY) != 0;
  // The virtual key sits in the high half of mp2 and the character in the low half. ch is filled
  // in regardless, so readers must test isChar first.
  k.vk = k.isVirtual ? SHORT2FROMMP(mp2) : 0;
  k.isChar = (flags & KC_CHAR) != 0;
  k.ch = static_cast<unsigned char>(SHORT1FROMMP(mp2) & 0xFF);
  k.shift = (flags & KC_SHIFT) != 0;
  k.ctrl = (flags & KC_CTRL) != 0;
  k.alt = (flags & KC_ALT) != 0;
  return k;
}

POINTL PointOf(MPARAM mp1) {
  // The casts restore the sign: during a capture, a point 5 pels left of the window arrives as
  // 65531 and becomes -5.
  return {static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
}

void MouseGrab::apply(HWND hwnd) const {
  // A control that already has the focus is skipped, which avoids needless focus changes. If both
  // capture and release are set, release wins because it runs last.
  if (focus && WinQueryFocus(HWND_DESKTOP) != hwnd) WinSetFocus(HWND_DESKTOP, hwnd);
  if (capture) WinSetCapture(HWND_DESKTOP, hwnd);
  if (release) ReleaseCapture(hwnd);
}

void ReleaseCapture(HWND hwnd) {
  // The test keeps a control from ending a capture that another window holds.
  if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
}

void PressCapture(HWND hwnd, bool takeFocus) {
  if (takeFocus) WinSetFocus(HWND_DESKTOP, hwnd);
  else WinSetActiveWindow(HWND_DESKTOP, hwnd);
  WinSetCapture(HWND_DESKTOP, hwnd);
}

size_t CopyToBuffer(const std::string& text, char* buffer, LONG size) {
  // A negative size must be refused before the cast below, which would turn it into a huge count.
  // With size 5, "notebook" is copied as "note" plus the terminator.
  if (!buffer || size <= 0) return 0;
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return n;
}

uint32_t PresColor(HWND hwnd, ULONG rgbId, ULONG indexId, Inherit inherit, uint32_t fallback) {
  ULONG which = 0, value = 0;
  ULONG fs = inherit == Inherit::Yes ? 0 : QPF_NOINHERIT;
  if (!WinQueryPresParam(hwnd, rgbId, indexId, &which, sizeof value, &value, fs)) return fallback;
  // which tells whether the RGB or the index parameter was found, and so how value must be read.
  if (which == rgbId) return value & 0xFFFFFF;
  // An index parameter holds a SYSCLR_ (or CLR_) value.
  auto v = pl::gpi::Classify(static_cast<LONG>(value));
  if (v && v->kind == pl::gpi::ColorValue::Kind::Rgb) return v->value;
  return fallback;
}

uint32_t ForegroundColor(HWND hwnd, bool enabled) {
  // Index id 0 and Inherit::No mean that just the control's own disabled colour can replace the
  // default grey.
  if (!enabled) return PresColor(hwnd, PP_DISABLEDFOREGROUNDCOLOR, 0, Inherit::No, pl::chrome::kDisabledText);
  return PresColor(hwnd, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, Inherit::Yes, kWindowText);
}

uint32_t DialogBackground(HWND hwnd) {
  return PresColor(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, Inherit::Yes, pl::chrome::kFace);
}

uint32_t FieldBackground(HWND hwnd, bool readOnly) {
  // A field is a "window" surface: a dialog's background colour is not meant for it, so only
  // the field's own parameter counts.
  return PresColor(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, Inherit::No,
                   readOnly ? pl::chrome::kFace : kWindow);
}

void SunkenField(HPS hps, const pl::Rect& r) {
  if (r.cx < 2 || r.cy < 2) return;
  using namespace pl::chrome;
  Line(hps, r.x, r.top() - 1, r.right() - 1, r.top() - 1, kShadow);
  Line(hps, r.x, r.y, r.x, r.top() - 1, kShadow);
  Line(hps, r.x, r.y, r.right() - 1, r.y, kLight);
  Line(hps, r.right() - 1, r.y, r.right() - 1, r.top() - 1, kLight);
  // A field under 4 pels either way has no room for the second ring and keeps the outer one.
  if (r.cx < 4 || r.cy < 4) return;
  pl::Rect in{r.x + 1, r.y + 1, r.cx - 2, r.cy - 2};
  Line(hps, in.x, in.top() - 1, in.right() - 1, in.top() - 1, kDark);
  Line(hps, in.x, in.y, in.x, in.top() - 1, kDark);
  Line(hps, in.x, in.y, in.right() - 1, in.y, kFace);
  Line(hps, in.right() - 1, in.y, in.right() - 1, in.top() - 1, kFace);
}

void DottedFrame(HPS hps, const pl::Rect& r, uint32_t rgb) {
  if (r.empty()) return;
  GpiSetColor(hps, static_cast<LONG>(0x01000000u | (rgb & 0xFFFFFF)));
  GpiSetLineType(hps, LINETYPE_DOT);
  POINTL p[5] = {{r.x, r.y}, {r.right() - 1, r.y}, {r.right() - 1, r.top() - 1}, {r.x, r.top() - 1}, {r.x, r.y}};
  GpiMove(hps, &p[0]);
  for (int i = 1; i < 5; ++i) GpiLine(hps, &p[i]);
  // The line type belongs to the presentation space, so later lines would come out dotted without
  // this reset.
  GpiSetLineType(hps, LINETYPE_SOLID);
}

void Arrow(HPS hps, const pl::Rect& r, Direction d, uint32_t rgb) {
  // A solid triangle of `size` rows, centred in r.
  const int32_t size = std::max<int32_t>(2, std::min(r.cx, r.cy) / 3);
  const int32_t cx = r.x + r.cx / 2, cy = r.y + r.cy / 2;
  // Row 0 is the tip and each further row reaches one pel more to both sides. In a 16 by 16 box at
  // the origin, size is 5 and the centre (8, 8), so an Up arrow runs from its tip at y = 10 down
  // to its base at y = 6.
  for (int32_t i = 0; i < size; ++i) {
    int32_t half = i;
    switch (d) {
      case Direction::Up:
        pl::chrome::Line(hps, cx - half, cy + size / 2 - i, cx + half, cy + size / 2 - i, rgb);
        break;
      case Direction::Down:
        pl::chrome::Line(hps, cx - half, cy - size / 2 + i, cx + half, cy - size / 2 + i, rgb);
        break;
      case Direction::Left:
        pl::chrome::Line(hps, cx - size / 2 + i, cy - half, cx - size / 2 + i, cy + half, rgb);
        break;
      case Direction::Right:
        pl::chrome::Line(hps, cx + size / 2 - i, cy - half, cx + size / 2 - i, cy + half, rgb);
        break;
    }
  }
}

void ArrowButton(HPS hps, const pl::Rect& r, Direction d, bool pressed, bool enabled) {
  pl::chrome::Fill(hps, r, pl::chrome::kFace);
  pl::chrome::Bevel(hps, r, !pressed, 1);
  // The y axis points up, so (1, -1) moves the arrow right and down with the pressed face.
  pl::Rect inner = pressed ? r.translated(1, -1) : r;
  Arrow(hps, inner, d, enabled ? pl::chrome::kText : pl::chrome::kDisabledText);
}

namespace {

// Draws text on the baseline of a row kLineHeight high at rowY, clipped to `clip`. WinDrawText
// places the baseline from its box and clips to the same box, so the box keeps the row's edge
// on the side that is not cut: its top (DT_TOP) when the row is cut at the bottom, its bottom
// (DT_BOTTOM) otherwise.
void DrawRow(HPS hps, int32_t x, int32_t rowY, const char* text, size_t length, uint32_t rgb, const pl::Rect& clip) {
  if (length == 0 || x >= clip.right()) return;
  const int32_t top = rowY + kLineHeight;
  if (top <= clip.y || rowY >= clip.top()) return;
  RECTL rc{std::max(x, clip.x), 0, clip.right(), 0};
  ULONG flags = DT_LEFT;
  // With a clip from y = 0 to 20, a row at -6 has its top at 10 and gets the box 0 to 10 with
  // DT_TOP. A row at 10 would end at 26, so it gets the box 10 to 20 with DT_BOTTOM.
  if (top <= clip.top()) {
    rc.yTop = top;
    rc.yBottom = std::max(rowY, clip.y);
    flags |= DT_TOP;
  } else {
    rc.yBottom = rowY;
    rc.yTop = clip.top();
    flags |= DT_BOTTOM;
  }
  rc.xLeft = x;
  if (x < clip.x) return;  // callers start at or right of the clip's left edge
  WinDrawText(hps, static_cast<LONG>(length), text, &rc, static_cast<LONG>(0x01000000u | (rgb & 0xFFFFFF)), 0, flags);
}

}  // namespace

void TextRow(HPS hps, const pl::Rect& r, const std::string& text, uint32_t rgb) {
  if (text.empty() || r.empty()) return;
  // r is both position and clip, so a rectangle lower than kLineHeight cuts the row at its top.
  DrawRow(hps, r.x, r.y, text.data(), text.size(), rgb, r);
}

void TextRowClipped(HPS hps, int32_t x, int32_t rowY, const std::string& text, uint32_t rgb, const pl::Rect& clip) {
  CharWidths widths;
  // If x is -10, the clip starts at 0 and characters are 6 wide, two are skipped and drawing
  // starts with the third at x = 2.
  size_t from = 0;
  while (from < text.size() && x < clip.x) x += widths[static_cast<unsigned char>(text[from++])];
  if (from >= text.size()) return;
  DrawRow(hps, x, rowY, text.data() + from, text.size() - from, rgb, clip);
}

CharWidths::CharWidths() {
  // Glyph advances come from the font face and do not change within a process.
  static const auto table = [] {
    std::array<int32_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
      char ch = static_cast<char>(c);
      t[static_cast<size_t>(c)] = pl::gpi::TextWidth(&ch, 1);
    }
    return t;
  }();
  // The table is static and outlives every CharWidths, so the objects are cheap to make and copy.
  width = table.data();
}

int32_t CharWidths::of(const std::string& s, size_t from, size_t to) const {
  int32_t w = 0;
  to = std::min(to, s.size());
  // The cast matters for bytes above 127, which a signed char would turn into negative indexes. A
  // range that starts at or past the end adds up to 0.
  for (size_t i = from; i < to; ++i) w += width[static_cast<unsigned char>(s[i])];
  return w;
}

}  // namespace pl::controls
