// Input from the backends and the test driver: the pointer, buttons and keys, routed to the
// capture window, the window under the pointer or the focus window of the desktop.
#include "platform/desktop/input.h"

#include <atomic>
#include <cstdlib>

#include "platform/clock/clock.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/desktop_state.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/win/ievent.h"

using namespace pl::desktop;
using pl::win::Find;

namespace pl::desktop {

HWND HitTest(const std::vector<HWND>& siblings, int32_t x, int32_t y);

namespace {

struct ClickState {
  int button = 0;
  int64_t time = -100000;
  POINTL pos{-100, -100};
  bool lastWasDouble = false;
  HWND downWindow = 0;
  bool downSeen[4] = {false, false, false, false};
};

ClickState& Clicks() {
  static auto* c = new ClickState;
  return *c;
}

bool EnabledChain(HWND hwnd) {
  for (HWND h = hwnd; h && h != HWND_DESKTOP && h != HWND_OBJECT;) {
    auto w = Find(h);
    if (!w || !w->enabled) return false;
    h = w->parent;
  }
  return true;
}

// The window that takes mouse input at a desktop point, and the point in its coordinates.
HWND MouseTarget(int32_t x, int32_t y, POINTL& local) {
  State& s = S();
  HWND target = Find(s.capture) ? s.capture : HitTest(s.topLevel, x, y);
  if (!target) return 0;
  if (!s.capture && !EnabledChain(target)) return 0;  // a disabled window (a modal owner) takes nothing
  auto w = Find(target);
  POINTL o = DesktopOrigin(*w);
  local = {x - o.x, y - o.y};
  return target;
}

MPARAM MouseMp1(const POINTL& p) {
  auto clamp16 = [](LONG v) { return static_cast<int>(std::max<LONG>(-32768, std::min<LONG>(32767, v))); };
  return MPFROM2SHORT(clamp16(p.x), clamp16(p.y));
}

USHORT Modifiers(unsigned mods) {
  USHORT f = 0;
  if (mods & kShift) f |= KC_SHIFT;
  if (mods & kCtrl) f |= KC_CTRL;
  if (mods & kAlt) f |= KC_ALT;
  return f;
}

}  // namespace

void InjectPointerMove(int32_t x, int32_t y) {
  Locked lock;
  S().pointerPos = {x, y};
  POINTL local;
  if (HWND t = MouseTarget(x, y, local)) WinPostMsg(t, WM_MOUSEMOVE, MouseMp1(local), 0);
}

void InjectButton(int button, bool down, int32_t x, int32_t y, unsigned mods) {
  if (button < 1 || button > 3) return;
  Locked lock;
  S().pointerPos = {x, y};
  POINTL local;
  HWND t = MouseTarget(x, y, local);
  ClickState& c = Clicks();
  const ULONG base = button == 1 ? WM_BUTTON1DOWN : button == 2 ? WM_BUTTON2DOWN : WM_BUTTON3DOWN;
  const MPARAM mp2 = MPFROM2SHORT(0, Modifiers(mods));
  if (down) {
    int64_t now = pl::clock::Now();
    bool dbl = !c.lastWasDouble && c.button == button && now - c.time <= WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME) &&
               std::abs(x - c.pos.x) <= 4 && std::abs(y - c.pos.y) <= 4;
    c.button = button;
    c.time = now;
    c.pos = {x, y};
    c.lastWasDouble = dbl;
    c.downWindow = t;
    c.downSeen[button] = t != 0;
    if (t) WinPostMsg(t, dbl ? base + 2 : base, MouseMp1(local), mp2);  // DOWN, or DBLCLK for the second
  } else {
    if (t) WinPostMsg(t, base + 1, MouseMp1(local), mp2);
    // A button-2 click also asks for the context menu.
    if (button == 2 && t && c.downSeen[2] && c.downWindow == t)
      WinPostMsg(t, WM_CONTEXTMENU, MouseMp1(local), MPFROM2SHORT(FALSE, 0));
    c.downSeen[button] = false;
  }
}

void InjectKey(unsigned virtualKey, unsigned character, unsigned mods, bool down, unsigned repeat, unsigned scanCode) {
  Locked lock;
  State& s = S();
  HWND t = Find(s.focus) ? s.focus : (Find(s.active) ? s.active : 0);
  if (!t || !EnabledChain(t)) return;
  USHORT flags = Modifiers(mods);
  if (virtualKey) flags |= KC_VIRTUALKEY;
  if (character) flags |= KC_CHAR;
  if (scanCode) flags |= KC_SCANCODE;
  if (!down) flags |= KC_KEYUP;
  MPARAM mp1 = static_cast<MPARAM>(flags) | (static_cast<MPARAM>(repeat & 0xFF) << 16) | (static_cast<MPARAM>(scanCode & 0xFF) << 24);
  MPARAM mp2 = MPFROM2SHORT(static_cast<int>(character & 0xFFFF), static_cast<int>(virtualKey));
  WinPostMsg(t, WM_CHAR, mp1, mp2);
}

void InjectText(const std::string& text) {
  for (unsigned char ch : text) {
    unsigned vk = 0;
    if (ch == '\n' || ch == '\r') vk = IKeyboardEvent::newLine;
    else if (ch == '\t') vk = IKeyboardEvent::tab;
    else if (ch == ' ') vk = IKeyboardEvent::space;
    else if (ch == 8) vk = IKeyboardEvent::backSpace;
    InjectKey(vk, vk == IKeyboardEvent::newLine || vk == IKeyboardEvent::tab ? 0 : ch, 0, true, 1, 0);
    InjectKey(vk, vk == IKeyboardEvent::newLine || vk == IKeyboardEvent::tab ? 0 : ch, 0, false, 1, 0);
  }
}

void ResetClickTracking() {
  Locked lock;
  Clicks().time = -100000;
  Clicks().lastWasDouble = false;
}

bool IsButtonDown(int button) {
  if (button < 1 || button > 3) return false;
  Locked lock;
  return Clicks().downSeen[button];
}

void InjectHostClose() {
  // The host window's close button: Close for the first frame made on the main thread.
  HWND target = 0;
  {
    Locked lock;
    pl::win::Table().forEach([&](HWND h, const std::shared_ptr<pl::win::Window>& w) {
      if (!target && w->tid == 1 && IsFrame(*w) && w->parent == HWND_DESKTOP && !w->destroyed) target = h;
    });
  }
  if (target) WinPostMsg(target, WM_SYSCOMMAND, SC_CLOSE, MPFROM2SHORT(CMDSRC_OTHER, FALSE));
}

}  // namespace pl::desktop

namespace pl::desktop {

namespace {

// Alt pressed and released with no other key between it enters the menu bar, as F10 does.
std::atomic<bool> g_altAlone{false};

// F10 and Alt alone: the menu bar of the frame that has the keys (or of the nearest frame
// around it that has one) enters keyboard mode, or leaves it when it is in it.
bool ToggleMenuBar(HWND from) {
  HWND menu = 0;
  {
    Locked lock;
    for (HWND frame = ContainingFrame(from); frame && !menu;) {
      menu = WinWindowFromID(frame, FID_MENU);
      auto w = Find(frame);
      frame = w ? ContainingFrame(w->parent) : 0;
    }
  }
  if (!menu) return false;
  WinPostMsg(menu, from == menu ? MM_ENDMENUMODE : MM_STARTMENUMODE, 0, 0);
  return true;
}

}  // namespace

bool TranslateAccelerator(const QMSG& q) {
  USHORT flags = SHORT1FROMMP(q.mp1);
  const USHORT vk = (flags & KC_VIRTUALKEY) ? SHORT2FROMMP(q.mp2) : 0;
  if (vk == IKeyboardEvent::alt) {
    if (!(flags & KC_KEYUP)) g_altAlone = true;
    else if (g_altAlone.exchange(false)) return ToggleMenuBar(q.hwnd);
    return false;
  }
  if (!(flags & KC_KEYUP)) g_altAlone = false;
  if ((flags & KC_KEYUP) || !vk) return false;
  if (vk == IKeyboardEvent::f10 && !(flags & (KC_ALT | KC_CTRL | KC_SHIFT))) return ToggleMenuBar(q.hwnd);
  if (vk == IKeyboardEvent::f1 && !(flags & (KC_ALT | KC_CTRL | KC_SHIFT))) {
    // F1 asks the focus window's frame for help.
    HWND frame = ContainingFrame(q.hwnd);
    if (frame) WinPostMsg(frame, WM_HELP, 0, MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    return frame != 0;
  }
  if (vk == IKeyboardEvent::f4 && (flags & KC_ALT)) {
    HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    if (active) WinPostMsg(active, WM_SYSCOMMAND, SC_CLOSE, MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    return active != 0;
  }
  return false;
}

}  // namespace pl::desktop

MRESULT WinDispatchMsg(HAB, PQMSG pqmsg) {
  if (!pqmsg || !pqmsg->hwnd) return 0;
  if (pqmsg->msg == WM_CHAR && pl::desktop::TranslateAccelerator(*pqmsg)) return 0;
  if (pqmsg->msg == WM_PAINT) return pl::win::DispatchPaint(pqmsg->hwnd);
  return pl::win::Dispatch(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}
