// Sliders (horizontal): a shaft with n increments, an arm that snaps to them, tick marks with
// a text each, arrow buttons and a ribbon strip.
//
// The shaft sits at the bottom with SLS_BOTTOM, at the top with SLS_TOP, else in the middle;
// ticks rise above it by their length and their texts stand above the ticks. The arm is
// dragged (it snaps to the nearest increment), moved one increment by a click on the shaft
// beside it, by the arrow buttons and by the Left and Right keys; Home and End go to the ends.
// A user's move raises SLN_SLIDERTRACK while dragging and SLN_CHANGE when it is done; a move by
// a request raises nothing.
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

constexpr int32_t kArmWidth = 11;
constexpr int32_t kArmHeight = 20;
constexpr int32_t kShaftHeight = 6;
constexpr int32_t kButtonSize = 16;
constexpr int32_t kMargin = 2;
constexpr LONG kDefaultIncrements = 10;
constexpr LONG kMaxIncrements = 4096;  // more ticks than pels make no slider
constexpr uint32_t kRibbon = 0x000080;

struct SliderData : ControlData {
  LONG increments = kDefaultIncrements;
  LONG arm = 0;
  std::vector<std::string> texts;
  std::vector<LONG> tickLengths;
  bool dragging = false;
  LONG dragStart = 0;  // the arm's tick when the drag began
  int32_t grab = 0;    // pointer x minus the arm's centre at the press
  int pressed = -1;    // the arrow button held down: 0 left, 1 right

  // Keeps texts and tickLengths exactly increments long and the arm on an existing tick, which is
  // what makes indexing after hasTick, and Draw's loop, stay in bounds. A count of 0 becomes 1;
  // shrinking from 10 to 5 drops five texts and moves an arm at 9 to 4.
  void resize(LONG n) {
    increments = std::clamp<LONG>(n, 1, kMaxIncrements);
    texts.resize(static_cast<size_t>(increments));
    tickLengths.resize(static_cast<size_t>(increments), 0);
    arm = std::clamp<LONG>(arm, 0, increments - 1);
  }
  bool hasTick(LONG tick) const { return tick >= 0 && tick < increments; }
};

struct Layout {
  int32_t first = 0, last = 0;  // x of tick 0 and of the last tick
  int32_t shaftY = 0;           // the shaft's middle
  pl::Rect shaft, left, right;  // the arrow buttons (empty without them)
  int32_t tickBase = 0;         // ticks start here and rise
};

// Works out the geometry from the window's size and style on each call, so painting, hit tests and
// the test queries agree without stored rectangles. Heights count upwards from the window's
// bottom.
Layout LayoutOf(const win::Window& w) {
  Layout l;
  const int32_t cx = w.rect.cx, cy = w.rect.cy;
  int32_t from = kMargin, to = cx - kMargin;
  // Both buttons stand side by side at one end, and the left end wins when both style bits are
  // set. With cx 200 and buttons on the right, they take x 166 to 197 and the shaft's end moves
  // from 198 to 164.
  if (w.style & (SLS_BUTTONSLEFT | SLS_BUTTONSRIGHT)) {
    const bool onLeft = (w.style & SLS_BUTTONSLEFT) != 0;
    const int32_t x = onLeft ? from : to - 2 * kButtonSize;
    if (onLeft) from += 2 * kButtonSize + kMargin;
    else to -= 2 * kButtonSize + kMargin;
    l.left = {x, 0, kButtonSize, kButtonSize};
    l.right = {x + kButtonSize, 0, kButtonSize, kButtonSize};
  }
  // In a window lower than the arm the arm shrinks to the window's height. With cy 40 and
  // SLS_BOTTOM this gives armHalf 10, shaftY 12 and tickBase 24, so ticks begin above the arm and
  // are not hidden by it.
  const int32_t armHalf = std::min(kArmHeight, cy) / 2;
  if (w.style & SLS_BOTTOM) l.shaftY = armHalf + kMargin;
  else if (w.style & SLS_TOP) l.shaftY = cy - armHalf - kMargin;
  else l.shaftY = cy / 2;
  l.left.y = l.right.y = l.shaftY - kButtonSize / 2;
  // The end ticks are set in by half an arm and a pel, so the arm stays within the shaft at both
  // ends: with cx 200 and no buttons, first is 8 and last 192. In a very narrow window last falls
  // back to first, and the span is never negative.
  l.first = from + kArmWidth / 2 + 1;
  l.last = std::max(l.first, to - kArmWidth / 2 - 1);
  l.shaft = {from, l.shaftY - kShaftHeight / 2, std::max(0, to - from), kShaftHeight};
  l.tickBase = l.shaftY + armHalf + 2;
  return l;
}

// Spreads increments - 1 gaps over the span, rounding down. With first 8, last 192 and 10
// increments, tick 1 lies at 8 + 184 / 9 = 28 and tick 9 at 192. A single increment has no gap to
// divide by and sits at first.
int32_t TickX(const Layout& l, const SliderData& d, LONG tick) {
  if (d.increments <= 1) return l.first;
  return l.first + static_cast<int32_t>(int64_t(l.last - l.first) * tick / (d.increments - 1));
}

// The inverse of TickX, rounding to the nearest tick by adding half a span before the division. On
// the scale from 8 to 192 with 10 increments, x 40 gives (32 * 9 * 2 + 184) / 368 = 2, while x 37
// gives 1. Positions outside the scale end at its first or last tick.
LONG NearestTick(const Layout& l, const SliderData& d, int32_t x) {
  if (d.increments <= 1 || l.last == l.first) return 0;
  int64_t t = (int64_t(x - l.first) * (d.increments - 1) * 2 + (l.last - l.first)) / (2 * int64_t(l.last - l.first));
  return static_cast<LONG>(std::clamp<int64_t>(t, 0, d.increments - 1));
}

pl::Rect ArmRect(const Layout& l, const SliderData& d, int32_t cy) {
  const int32_t h = std::min(kArmHeight, cy);
  return {TickX(l, d, d.arm) - kArmWidth / 2, l.shaftY - h / 2, kArmWidth, h};
}

// Under the lock: a user's move of the arm.
void UserMove(win::Window& w, SliderData& d, LONG to, USHORT notice) {
  // Callers may ask for one step past an end; it is clamped here and then dropped as no move. The
  // same test keeps a drag within one tick from raising a notice for every mouse message.
  to = std::clamp<LONG>(to, 0, d.increments - 1);
  if (to == d.arm) return;
  d.arm = to;
  desktop::InvalidateWindow(w, nullptr, false);
  RaiseNotice(w, notice);
}

// What a paint needs, taken under the lock.
struct View : WindowLook {
  pl::Rect arm;
  Layout l;
  SliderData d;  // a copy of the scale, the arm and the pressed button
};

// Copies just what Draw reads; the drag fields keep their defaults. The arm's rectangle comes last
// because it is computed from the layout and the scale already copied.
View Snapshot(const win::Window& w, const SliderData& data) {
  View v{LookOf(w)};
  v.l = LayoutOf(w);
  v.d.increments = data.increments;
  v.d.arm = data.arm;
  v.d.texts = data.texts;
  v.d.tickLengths = data.tickLengths;
  v.d.pressed = data.pressed;
  v.arm = ArmRect(v.l, v.d, v.r.cy);
  return v;
}

// Paints from back to front: background, shaft, ribbon, ticks with texts, buttons, and the arm
// last so that it covers the shaft and the ribbon's end. The scale comes from the copy in the
// view, never from the live control.
void Draw(HWND hwnd, HPS hps, const View& v) {
  const pl::Rect &r = v.r, &arm = v.arm;
  const Layout& l = v.l;
  const SliderData& d = v.d;
  const ULONG style = v.style;
  const bool enabled = v.enabled;
  const uint32_t fg = ForegroundColor(hwnd, enabled);
  pl::chrome::Fill(hps, r, DialogBackground(hwnd));
  // The shaft, sunken, with the ribbon from its start to the arm.
  pl::chrome::Fill(hps, l.shaft, kWindow);
  SunkenField(hps, l.shaft);
  // The ribbon lies two pels inside the sunken edge, so the arm must be further right than that
  // for a positive width. With the shaft at 2 and the arm's left edge at 23 it is 19 pels wide; at
  // tick 0 there is none.
  if ((style & SLS_RIBBONSTRIP) && arm.x > l.shaft.x + 2)
    pl::chrome::Fill(hps, {l.shaft.x + 2, l.shaft.y + 2, arm.x - l.shaft.x - 2, std::max(0, l.shaft.cy - 4)}, enabled ? kRibbon : pl::chrome::kShadow);
  CharWidths widths;
  for (LONG i = 0; i < d.increments; ++i) {
    const int32_t x = TickX(l, d, i);
    const LONG length = d.tickLengths[static_cast<size_t>(i)];
    // Both ends of a line are drawn, hence the - 1: a length of 5 from tickBase 24 covers 24 to
    // 28.
    if (length > 0) pl::chrome::Line(hps, x, l.tickBase, x, l.tickBase + length - 1, fg);
    const std::string& text = d.texts[static_cast<size_t>(i)];
    if (text.empty()) continue;
    const int32_t width = widths.of(text, 0, text.size());
    // Centres the text on its tick but keeps it in the window: at x 8 a text 30 wide would start
    // at -7 and starts at 0 instead. The inner max keeps the clamp's range valid when the text is
    // wider than the window.
    const int32_t tx = std::clamp(x - width / 2, 0, std::max(0, r.cx - width));
    TextRowClipped(hps, tx, l.tickBase + std::max<LONG>(length, 0) + 1, text, fg, r);
  }
  if (!l.left.empty()) {
    ArrowButton(hps, l.left, Direction::Left, d.pressed == 0, enabled && d.arm > 0);
    ArrowButton(hps, l.right, Direction::Right, d.pressed == 1, enabled && d.arm < d.increments - 1);
  }
  pl::chrome::Fill(hps, arm, pl::chrome::kFace);
  pl::chrome::Bevel(hps, arm, true, 2);
  pl::chrome::Line(hps, arm.x + arm.cx / 2, arm.y + 4, arm.x + arm.cx / 2, arm.top() - 5, pl::chrome::kShadow);
  if (v.focused) DottedFrame(hps, {arm.x - 2, arm.y - 2, arm.cx + 4, arm.cy + 4}, pl::chrome::kText);
}

void Paint(HWND hwnd) {
  PaintControl<SliderData>(
      hwnd, [](win::Window& w, SliderData& d) { return Snapshot(w, d); },
      [hwnd](HPS hps, const View& v) { Draw(hwnd, hps, v); });
}

// Under the lock: a press on an arrow button, the arm or the shaft beside it.
void Press(win::Window& w, SliderData& d, POINTL p, MouseGrab& grab) {
  // Set before the read-only test, so a read-only slider still takes the focus. The grab only
  // records wishes; Mouse applies them after the lock is released.
  grab.focus = true;
  if (w.style & SLS_READONLY) return;
  const Layout l = LayoutOf(w);
  const pl::Rect arm = ArmRect(l, d, w.rect.cy);
  if (!l.left.empty() && (l.left.contains(p.x, p.y) || l.right.contains(p.x, p.y))) {
    // The arm moves at once on the press, by one increment; Release only lets the button up again.
    // The capture is requested so that the release arrives even when the pointer has left the
    // window.
    d.pressed = l.left.contains(p.x, p.y) ? 0 : 1;
    UserMove(w, d, d.arm + (d.pressed ? 1 : -1), SLN_CHANGE);
    grab.capture = true;
  } else if (arm.contains(p.x, p.y)) {
    d.dragging = true;
    d.dragStart = d.arm;
    // Keeps the arm from jumping when it is gripped off centre. Gripped at 51 with its centre at
    // 48, grab is 3; a later pointer at 71 then counts as 68.
    d.grab = p.x - TickX(l, d, d.arm);
    grab.capture = true;
  } else if (p.x >= l.shaft.x && p.x < l.shaft.right() && p.y >= arm.y && p.y < arm.top()) {
    // A hit on the arm was taken by the branch before, so a point that is not left of the arm is
    // right of it.
    UserMove(w, d, d.arm + (p.x < arm.x ? -1 : 1), SLN_CHANGE);  // a page: one increment
  }
}

// Under the lock: the release of button 1.
void Release(win::Window& w, SliderData& d, POINTL p) {
  if (d.dragging) {
    d.dragging = false;
    // The last position is tracked first and SLN_CHANGE follows once, if the arm ended on another
    // tick than it started from. Dragging from 2 to 5 and back to 2 raises track notices but no
    // change.
    UserMove(w, d, NearestTick(LayoutOf(w), d, p.x - d.grab), SLN_SLIDERTRACK);
    if (d.arm != d.dragStart) RaiseNotice(w, SLN_CHANGE);
  }
  if (d.pressed >= 0) {
    d.pressed = -1;
    desktop::InvalidateWindow(w, nullptr, false);
  }
}

// Runs the press, drag or release under the lock and collects focus and capture wishes in grab,
// which is applied only after WithControl has returned. The message counts as handled even when
// nothing moved.
MRESULT Mouse(HWND hwnd, ULONG msg, MPARAM mp1) {
  const POINTL p = PointOf(mp1);
  MouseGrab grab;
  WithControl<SliderData>(hwnd, 0, [&](win::Window& w, SliderData& d) {
    switch (msg) {
      case WM_BUTTON1DOWN:
      case WM_BUTTON1DBLCLK: Press(w, d, p, grab); break;
      case WM_MOUSEMOVE:
        if (d.dragging) UserMove(w, d, NearestTick(LayoutOf(w), d, p.x - d.grab), SLN_SLIDERTRACK);
        break;
      case WM_BUTTON1UP:
        grab.release = true;
        Release(w, d, p);
        break;
    }
    return 0;
  });
  grab.apply(hwnd);
  return TRUE;
}

// Tab handling goes first, then the four keys of the slider; any other key goes to
// WinDefWindowProc, which passes it up to the owner or parent.
MRESULT KeyInput(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  if (HandleTabKey(hwnd, mp1, mp2)) return TRUE;
  Key k = KeyOf(mp1, mp2);
  if (k.isVirtual && (k.vk == IKeyboardEvent::left || k.vk == IKeyboardEvent::right || k.vk == IKeyboardEvent::home ||
                      k.vk == IKeyboardEvent::end)) {
    // The release of a slider key is swallowed too, so the owner does not receive half a
    // keystroke. Read-only sliders and moves past an end also consume the key.
    if (!k.down) return TRUE;
    return WithControl<SliderData>(hwnd, MRESULT(TRUE), [&](win::Window& w, SliderData& d) -> MRESULT {
      if (w.style & SLS_READONLY) return TRUE;
      LONG to = k.vk == IKeyboardEvent::left ? d.arm - 1 : k.vk == IKeyboardEvent::right ? d.arm + 1
                : k.vk == IKeyboardEvent::home ? 0 : d.increments - 1;
      to = std::clamp<LONG>(to, 0, d.increments - 1);
      if (to != d.arm) UserMove(w, d, to, SLN_CHANGE);
      return TRUE;
    });
  }
  return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

// Unpacks the message parameters and hands them to the functions in namespace slider, so messages
// and direct calls follow the same range checks.
MRESULT SliderMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case SLM_SETSLIDERINFO:
      if (SHORT1FROMMP(mp1) != SMA_SLIDERARMPOSITION) return FALSE;
      return slider::SetArm(hwnd, LONGFROMMP(mp2)) ? TRUE : FALSE;
    case SLM_QUERYSLIDERINFO:
      if (SHORT1FROMMP(mp1) != SMA_SLIDERARMPOSITION) return 0;
      // Cast through ULONG first, so the -1 of a window without slider data is not sign-extended
      // into a wider result.
      return static_cast<MRESULT>(static_cast<ULONG>(slider::Arm(hwnd)));
    case SLM_SETSCALETEXT: {
      const char* text = static_cast<const char*>(PVOIDFROMMP(mp2));
      // As a SHORT, 0xFFFF becomes tick -1, which hasTick refuses. A null text is stored as an
      // empty one, which Draw skips.
      return slider::SetTickText(hwnd, static_cast<SHORT>(SHORT1FROMMP(mp1)), text ? text : "") ? TRUE : FALSE;
    }
    case SLM_QUERYSCALETEXT:
      return CopyToBuffer(slider::TickText(hwnd, static_cast<SHORT>(SHORT1FROMMP(mp1))), static_cast<char*>(PVOIDFROMMP(mp2)),
                          SHORT2FROMMP(mp1));
    case SLM_SETTICKSIZE: {
      USHORT tick = SHORT1FROMMP(mp1);
      // The tick stays unsigned here because SetTickLength takes a negative tick for all of them:
      // 32768 must be refused as too high, not become -32768 and change the whole scale.
      return slider::SetTickLength(hwnd, tick == SMA_SETALLTICKS ? -1 : tick, SHORT2FROMMP(mp1)) ? TRUE : FALSE;
    }
    case SLM_QUERYTICKSIZE:
      return WithControl<SliderData>(hwnd, MRESULT(0), [mp1](win::Window&, SliderData& d) -> MRESULT {
        const LONG tick = static_cast<SHORT>(SHORT1FROMMP(mp1));
        // A tick that does not exist answers 0, the same as a tick without a length.
        return d.hasTick(tick) ? static_cast<MRESULT>(d.tickLengths[static_cast<size_t>(tick)]) : 0;
      });
  }
  return 0;
}

MRESULT SliderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Built once, on the first message to any slider, and shared by them all; what differs between
  // sliders lives in the SliderData attached in create.
  static const ControlHooks hooks = [] {
    ControlHooks h;
    h.create = [](HWND slider, MPARAM data) {
      AttachData(slider, [data](win::Window&) {
        auto d = std::make_unique<SliderData>();
        LONG n = kDefaultIncrements;
        // The control data is read only when its size field covers the whole structure; otherwise
        // the slider starts with 10 increments. A count of 0 is raised to 1 by resize.
        if (auto* c = static_cast<const SLDCDATA*>(PVOIDFROMMP(data)); c && c->cbSize >= sizeof(SLDCDATA))
          n = c->usScale1Increments;
        d->resize(n);
        return d;
      });
    };
    h.paint = Paint;
    h.mouse = [](HWND slider, ULONG m, MPARAM p1, MPARAM) { return Mouse(slider, m, p1); };
    h.key = KeyInput;
    h.own = [](HWND slider, ULONG m, MPARAM p1, MPARAM p2, bool& taken) -> MRESULT {
      switch (m) {
        case SLM_QUERYSCALETEXT:
        case SLM_QUERYSLIDERINFO:
        case SLM_QUERYTICKSIZE:
        case SLM_SETSCALETEXT:
        case SLM_SETSLIDERINFO:
        case SLM_SETTICKSIZE:
          return SliderMessage(slider, m, p1, p2);
      }
      taken = false;
      return 0;
    };
    return h;
  }();
  return ControlProc(hooks, hwnd, msg, mp1, mp2);
}

}  // namespace

namespace slider {

// Refuses a tick off the scale instead of clamping it. Setting the arm where it already stands
// succeeds without a repaint.
bool SetArm(HWND hwnd, LONG tick) {
  return WithControl<SliderData>(hwnd, false, [tick](win::Window& w, SliderData& d) {
    if (!d.hasTick(tick)) return false;
    if (d.arm != tick) {
      d.arm = tick;
      desktop::InvalidateWindow(w, nullptr, false);
    }
    return true;
  });
}

LONG Arm(HWND hwnd) {
  return WithControl<SliderData>(hwnd, LONG(-1), [](win::Window&, SliderData& d) { return d.arm; });
}

LONG Increments(HWND hwnd) {
  return WithControl<SliderData>(hwnd, LONG(0), [](win::Window&, SliderData& d) { return d.increments; });
}

// A count below 1 is refused, but one above kMaxIncrements is capped and still reported as
// success; Increments tells the count in force. The arm may move to the new last tick without a
// notice.
bool SetIncrements(HWND hwnd, LONG n) {
  return WithControl<SliderData>(hwnd, false, [n](win::Window& w, SliderData& d) {
    if (n < 1) return false;
    d.resize(n);
    desktop::InvalidateWindow(w, nullptr, false);
    return true;
  });
}

bool SetTickText(HWND hwnd, LONG tick, const std::string& text) {
  return WithControl<SliderData>(hwnd, false, [&](win::Window& w, SliderData& d) {
    if (!d.hasTick(tick)) return false;
    d.texts[static_cast<size_t>(tick)] = text;
    desktop::InvalidateWindow(w, nullptr, false);
    return true;
  });
}

std::string TickText(HWND hwnd, LONG tick) {
  return WithControl<SliderData>(hwnd, std::string(), [tick](win::Window&, SliderData& d) {
    return d.hasTick(tick) ? d.texts[static_cast<size_t>(tick)] : std::string();
  });
}

bool SetTickLength(HWND hwnd, LONG tick, LONG length) {
  return WithControl<SliderData>(hwnd, false, [=](win::Window& w, SliderData& d) {
    // Only the upper bound is tested because a negative tick selects all of them.
    if (tick >= d.increments || length < 0) return false;
    if (tick < 0) std::fill(d.tickLengths.begin(), d.tickLengths.end(), length);
    else d.tickLengths[static_cast<size_t>(tick)] = length;
    desktop::InvalidateWindow(w, nullptr, false);
    return true;
  });
}

}  // namespace slider

namespace testing {

std::optional<SliderState> QuerySlider(HWND hwnd) {
  return QueryControl<SliderData>(hwnd, [](win::Window&, SliderData& d) {
    return SliderState{d.increments, d.arm, d.texts, d.tickLengths};
  });
}

// Uses the same layout as Press, so a test can aim at the rectangle on which a drag starts.
bool SliderArmRect(HWND hwnd, pl::Rect& out) {
  return WithControl<SliderData>(hwnd, false, [&](win::Window& w, SliderData& d) {
    out = ArmRect(LayoutOf(w), d, w.rect.cy);
    return true;
  });
}

bool SliderTickX(HWND hwnd, LONG tick, int32_t& x) {
  return WithControl<SliderData>(hwnd, false, [&](win::Window& w, SliderData& d) {
    if (!d.hasTick(tick)) return false;
    x = TickX(LayoutOf(w), d, tick);
    return true;
  });
}

bool SliderButtonRect(HWND hwnd, bool right, pl::Rect& out) {
  return WithControl<SliderData>(hwnd, false, [&](win::Window& w, SliderData&) {
    Layout l = LayoutOf(w);
    out = right ? l.right : l.left;
    return !out.empty();
  });
}

}  // namespace testing

// Must run before the first slider is made, since WinCreateWindow returns 0 for a class it cannot
// find.
void RegisterSliderClass() { WinRegisterClass(0, WC_SLIDER, SliderProc, 0, 0); }

}  // namespace pl::controls
