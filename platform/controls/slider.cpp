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
#include <cstring>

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

  void resize(LONG n) {
    increments = std::clamp<LONG>(n, 1, kMaxIncrements);
    texts.resize(static_cast<size_t>(increments));
    tickLengths.resize(static_cast<size_t>(increments), 0);
    arm = std::clamp<LONG>(arm, 0, increments - 1);
  }
};

struct Layout {
  int32_t first = 0, last = 0;  // x of tick 0 and of the last tick
  int32_t shaftY = 0;           // the shaft's middle
  pl::Rect shaft, left, right;  // the arrow buttons (empty without them)
  int32_t tickBase = 0;         // ticks start here and rise
};

SliderData* Lookup(HWND hwnd, std::shared_ptr<win::Window>& w) { return pl::controls::Lookup<SliderData>(hwnd, w); }

Layout LayoutOf(const win::Window& w) {
  Layout l;
  const int32_t cx = w.rect.cx, cy = w.rect.cy;
  int32_t from = kMargin, to = cx - kMargin;
  if (w.style & (SLS_BUTTONSLEFT | SLS_BUTTONSRIGHT)) {
    const bool onLeft = (w.style & SLS_BUTTONSLEFT) != 0;
    const int32_t x = onLeft ? from : to - 2 * kButtonSize;
    if (onLeft) from += 2 * kButtonSize + kMargin;
    else to -= 2 * kButtonSize + kMargin;
    l.left = {x, 0, kButtonSize, kButtonSize};
    l.right = {x + kButtonSize, 0, kButtonSize, kButtonSize};
  }
  const int32_t armHalf = std::min(kArmHeight, cy) / 2;
  if (w.style & SLS_BOTTOM) l.shaftY = armHalf + kMargin;
  else if (w.style & SLS_TOP) l.shaftY = cy - armHalf - kMargin;
  else l.shaftY = cy / 2;
  l.left.y = l.right.y = l.shaftY - kButtonSize / 2;
  l.first = from + kArmWidth / 2 + 1;
  l.last = std::max(l.first, to - kArmWidth / 2 - 1);
  l.shaft = {from, l.shaftY - kShaftHeight / 2, std::max(0, to - from), kShaftHeight};
  l.tickBase = l.shaftY + armHalf + 2;
  return l;
}

int32_t TickX(const Layout& l, const SliderData& d, LONG tick) {
  if (d.increments <= 1) return l.first;
  return l.first + static_cast<int32_t>(int64_t(l.last - l.first) * tick / (d.increments - 1));
}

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
  to = std::clamp<LONG>(to, 0, d.increments - 1);
  if (to == d.arm) return;
  d.arm = to;
  desktop::InvalidateWindow(w, nullptr, false);
  RaiseNotice(w, notice);
}

void Paint(HWND hwnd) {
  HPS hps = WinBeginPaint(hwnd, 0, nullptr);
  pl::Rect r, arm;
  Layout l;
  SliderData d;
  ULONG style = 0;
  bool enabled = true, focused = false;
  {
    desktop::Locked lock;
    std::shared_ptr<win::Window> w;
    SliderData* data = Lookup(hwnd, w);
    if (!data) {
      WinEndPaint(hps);
      return;
    }
    r = {0, 0, w->rect.cx, w->rect.cy};
    l = LayoutOf(*w);
    d.increments = data->increments;
    d.arm = data->arm;
    d.texts = data->texts;
    d.tickLengths = data->tickLengths;
    d.pressed = data->pressed;
    arm = ArmRect(l, d, r.cy);
    style = w->style;
    enabled = w->enabled;
    focused = desktop::S().focus == hwnd;
  }
  const uint32_t fg = ForegroundColor(hwnd, enabled);
  pl::chrome::Fill(hps, r, DialogBackground(hwnd));
  // The shaft, sunken, with the ribbon from its start to the arm.
  pl::chrome::Fill(hps, l.shaft, kWindow);
  SunkenField(hps, l.shaft);
  if ((style & SLS_RIBBONSTRIP) && arm.x > l.shaft.x + 2)
    pl::chrome::Fill(hps, {l.shaft.x + 2, l.shaft.y + 2, arm.x - l.shaft.x - 2, std::max(0, l.shaft.cy - 4)}, enabled ? kRibbon : pl::chrome::kShadow);
  CharWidths widths;
  for (LONG i = 0; i < d.increments; ++i) {
    const int32_t x = TickX(l, d, i);
    const LONG length = d.tickLengths[static_cast<size_t>(i)];
    if (length > 0) pl::chrome::Line(hps, x, l.tickBase, x, l.tickBase + length - 1, fg);
    const std::string& text = d.texts[static_cast<size_t>(i)];
    if (text.empty()) continue;
    const int32_t width = widths.of(text, 0, text.size());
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
  if (focused) DottedFrame(hps, {arm.x - 2, arm.y - 2, arm.cx + 4, arm.cy + 4}, pl::chrome::kText);
  WinEndPaint(hps);
}

MRESULT Mouse(HWND hwnd, ULONG msg, MPARAM mp1) {
  POINTL p = PointOf(mp1);
  bool capture = false, release = false, focus = false;
  {
    desktop::Locked lock;
    std::shared_ptr<win::Window> w;
    SliderData* d = Lookup(hwnd, w);
    if (!d) return TRUE;
    Layout l = LayoutOf(*w);
    const bool readOnly = (w->style & SLS_READONLY) != 0;
    switch (msg) {
      case WM_BUTTON1DOWN:
      case WM_BUTTON1DBLCLK: {
        focus = true;
        if (readOnly) break;
        pl::Rect arm = ArmRect(l, *d, w->rect.cy);
        if (!l.left.empty() && (l.left.contains(p.x, p.y) || l.right.contains(p.x, p.y))) {
          d->pressed = l.left.contains(p.x, p.y) ? 0 : 1;
          UserMove(*w, *d, d->arm + (d->pressed ? 1 : -1), SLN_CHANGE);
          capture = true;
        } else if (arm.contains(p.x, p.y)) {
          d->dragging = true;
          d->dragStart = d->arm;
          d->grab = p.x - TickX(l, *d, d->arm);
          capture = true;
        } else if (p.x >= l.shaft.x && p.x < l.shaft.right() && p.y >= arm.y && p.y < arm.top()) {
          UserMove(*w, *d, d->arm + (p.x < arm.x ? -1 : 1), SLN_CHANGE);  // a page: one increment
        }
        break;
      }
      case WM_MOUSEMOVE:
        if (d->dragging) UserMove(*w, *d, NearestTick(l, *d, p.x - d->grab), SLN_SLIDERTRACK);
        break;
      case WM_BUTTON1UP:
        release = true;
        if (d->dragging) {
          d->dragging = false;
          UserMove(*w, *d, NearestTick(l, *d, p.x - d->grab), SLN_SLIDERTRACK);
          if (d->arm != d->dragStart) RaiseNotice(*w, SLN_CHANGE);
        }
        if (d->pressed >= 0) {
          d->pressed = -1;
          desktop::InvalidateWindow(*w, nullptr, false);
        }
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
  if (k.isVirtual && (k.vk == IKeyboardEvent::left || k.vk == IKeyboardEvent::right || k.vk == IKeyboardEvent::home ||
                      k.vk == IKeyboardEvent::end)) {
    if (!k.down) return TRUE;
    desktop::Locked lock;
    std::shared_ptr<win::Window> w;
    SliderData* d = Lookup(hwnd, w);
    if (!d || (w->style & SLS_READONLY)) return TRUE;
    LONG to = k.vk == IKeyboardEvent::left ? d->arm - 1 : k.vk == IKeyboardEvent::right ? d->arm + 1
              : k.vk == IKeyboardEvent::home ? 0 : d->increments - 1;
    to = std::clamp<LONG>(to, 0, d->increments - 1);
    if (to != d->arm) UserMove(*w, *d, to, SLN_CHANGE);
    return TRUE;
  }
  return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

MRESULT SliderMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case SLM_SETSLIDERINFO:
      if (SHORT1FROMMP(mp1) != SMA_SLIDERARMPOSITION) return FALSE;
      return slider::SetArm(hwnd, LONGFROMMP(mp2)) ? TRUE : FALSE;
    case SLM_QUERYSLIDERINFO:
      if (SHORT1FROMMP(mp1) != SMA_SLIDERARMPOSITION) return 0;
      return static_cast<MRESULT>(static_cast<ULONG>(slider::Arm(hwnd)));
    case SLM_SETSCALETEXT: {
      const char* text = static_cast<const char*>(PVOIDFROMMP(mp2));
      return slider::SetTickText(hwnd, static_cast<SHORT>(SHORT1FROMMP(mp1)), text ? text : "") ? TRUE : FALSE;
    }
    case SLM_QUERYSCALETEXT: {
      char* buffer = static_cast<char*>(PVOIDFROMMP(mp2));
      LONG size = SHORT2FROMMP(mp1);
      if (!buffer || size <= 0) return 0;
      std::string t = slider::TickText(hwnd, static_cast<SHORT>(SHORT1FROMMP(mp1)));
      size_t n = std::min(t.size(), static_cast<size_t>(size - 1));
      std::memcpy(buffer, t.data(), n);
      buffer[n] = 0;
      return n;
    }
    case SLM_SETTICKSIZE: {
      USHORT tick = SHORT1FROMMP(mp1);
      return slider::SetTickLength(hwnd, tick == SMA_SETALLTICKS ? -1 : tick, SHORT2FROMMP(mp1)) ? TRUE : FALSE;
    }
    case SLM_QUERYTICKSIZE: {
      desktop::Locked lock;
      std::shared_ptr<win::Window> w;
      SliderData* d = Lookup(hwnd, w);
      LONG tick = static_cast<SHORT>(SHORT1FROMMP(mp1));
      if (!d || tick < 0 || tick >= d->increments) return 0;
      return static_cast<MRESULT>(d->tickLengths[static_cast<size_t>(tick)]);
    }
  }
  return 0;
}

MRESULT SliderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: {
      desktop::Locked lock;
      if (auto w = win::Find(hwnd)) {
        auto d = std::make_unique<SliderData>();
        LONG n = kDefaultIncrements;
        if (auto* data = static_cast<const SLDCDATA*>(PVOIDFROMMP(mp1)); data && data->cbSize >= sizeof(SLDCDATA))
          n = data->usScale1Increments;
        d->resize(n);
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
    case WM_SETFOCUS:
    case WM_ENABLE:
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_CONTROL:
      return PassNoticeToOwner(hwnd, mp1, mp2);
    case SLM_QUERYSCALETEXT:
    case SLM_QUERYSLIDERINFO:
    case SLM_QUERYTICKSIZE:
    case SLM_SETSCALETEXT:
    case SLM_SETSLIDERINFO:
    case SLM_SETTICKSIZE:
      return SliderMessage(hwnd, msg, mp1, mp2);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

namespace slider {

bool SetArm(HWND hwnd, LONG tick) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  SliderData* d = Lookup(hwnd, w);
  if (!d || tick < 0 || tick >= d->increments) return false;
  if (d->arm != tick) {
    d->arm = tick;
    desktop::InvalidateWindow(*w, nullptr, false);
  }
  return true;
}

LONG Arm(HWND hwnd) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  SliderData* d = Lookup(hwnd, w);
  return d ? d->arm : -1;
}

LONG Increments(HWND hwnd) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  SliderData* d = Lookup(hwnd, w);
  return d ? d->increments : 0;
}

bool SetIncrements(HWND hwnd, LONG n) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  SliderData* d = Lookup(hwnd, w);
  if (!d || n < 1) return false;
  d->resize(n);
  desktop::InvalidateWindow(*w, nullptr, false);
  return true;
}

bool SetTickText(HWND hwnd, LONG tick, const std::string& text) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  SliderData* d = Lookup(hwnd, w);
  if (!d || tick < 0 || tick >= d->increments) return false;
  d->texts[static_cast<size_t>(tick)] = text;
  desktop::InvalidateWindow(*w, nullptr, false);
  return true;
}

std::string TickText(HWND hwnd, LONG tick) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  SliderData* d = Lookup(hwnd, w);
  if (!d || tick < 0 || tick >= d->increments) return {};
  return d->texts[static_cast<size_t>(tick)];
}

bool SetTickLength(HWND hwnd, LONG tick, LONG length) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  SliderData* d = Lookup(hwnd, w);
  if (!d || tick >= d->increments || length < 0) return false;
  if (tick < 0) std::fill(d->tickLengths.begin(), d->tickLengths.end(), length);
  else d->tickLengths[static_cast<size_t>(tick)] = length;
  desktop::InvalidateWindow(*w, nullptr, false);
  return true;
}

}  // namespace slider

namespace testing {

std::optional<SliderState> QuerySlider(HWND hwnd) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  SliderData* d = Lookup(hwnd, w);
  if (!d) return std::nullopt;
  return SliderState{d->increments, d->arm, d->texts, d->tickLengths};
}

bool SliderArmRect(HWND hwnd, pl::Rect& out) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  SliderData* d = Lookup(hwnd, w);
  if (!d) return false;
  out = ArmRect(LayoutOf(*w), *d, w->rect.cy);
  return true;
}

bool SliderTickX(HWND hwnd, LONG tick, int32_t& x) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  SliderData* d = Lookup(hwnd, w);
  if (!d || tick < 0 || tick >= d->increments) return false;
  x = TickX(LayoutOf(*w), *d, tick);
  return true;
}

bool SliderButtonRect(HWND hwnd, bool right, pl::Rect& out) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  SliderData* d = Lookup(hwnd, w);
  if (!d) return false;
  Layout l = LayoutOf(*w);
  out = right ? l.right : l.left;
  return !out.empty();
}

}  // namespace testing

void RegisterSliderClass() { WinRegisterClass(0, WC_SLIDER, SliderProc, 0, 0); }

}  // namespace pl::controls
