// Menu windows: the menu bar of a frame and pop-up menus, with the report protocol of pmmenu.h.
#include <algorithm>
#include <cctype>

#include "platform/desktop/chrome.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/desktop_state.h"
#include "platform/desktop/frame.h"
#include "platform/desktop/input.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/menus/pmmenu.h"
#include "platform/win/ievent.h"
#include "platform/win/window_table.h"

using namespace pl::desktop;
using pl::win::Find;

namespace {

constexpr int32_t kBarPad = 8;
constexpr int32_t kPopupItemHeight = 18;
constexpr int32_t kPopupSeparatorHeight = 8;
constexpr int32_t kPopupPad = 12;

// One entry as drawn and hit-tested. rect stays empty until a layout function fills it. A
// separator never counts as enabled, whatever its attribute, and that keeps it from being lit or
// chosen.
struct Item {
  USHORT id = 0;
  std::string text;  // "label" or "label\taccelerator"
  USHORT style = MIS_TEXT;
  USHORT attribute = 0;
  pl::Rect rect;
  bool enabled() const { return !(attribute & MIA_DISABLED) && !(style & MIS_SEPARATOR); }
};

// State of one bar or pop-up, held in the window's extension. The item list keeps its length once
// attached, so an index taken under one lock is still good under the next; -1 in highlight or
// pressed means no item.
struct MenuData : pl::win::WindowExtension {
  std::vector<Item> items;
  bool bar = false;
  bool system = false;
  HWND owner = 0;         // the frame (bar, system menu) or the window that opened the pop-up
  int highlight = -1;
  int pressed = -1;
  // Set while a button that was down as the pop-up opened has yet to come up; PopupMouse clears it
  // at that release and chooses nothing.
  bool ignoreRelease = false;
  // Set by EndPopup before it sends anything, so a second close from inside one of its messages
  // returns at once.
  bool closing = false;
  // Where the keys went before the pop-up or keyboard mode took them; given back only if that
  // window still exists.
  HWND previousFocus = 0;
  bool keyboardMode = false;  // a menu bar entered by F10 or Alt: it holds the focus
  HWND anchor = 0;            // a system menu's button
};

// Null when the window has no extension yet or one of another type. Callers look the data up anew
// under each lock rather than keep the pointer, since the window can go in between.
MenuData* DataOf(pl::win::Window& w) { return dynamic_cast<MenuData*>(w.extension.get()); }

std::string Label(const std::string& text) {
  size_t tab = text.find('\t');
  return tab == std::string::npos ? text : text.substr(0, tab);
}
std::string Accelerator(const std::string& text) {
  size_t tab = text.find('\t');
  return tab == std::string::npos ? "" : text.substr(tab + 1);
}

// The lower-case letter after the first '~': "Mi~nimize" gives 'n'. Text without a '~', or with
// one at the very end, gives 0, which the key handlers never look for because they skip a zero
// character.
char Mnemonic(const std::string& text) {
  size_t t = text.find('~');
  return t == std::string::npos || t + 1 >= text.size()
             ? 0
             : static_cast<char>(std::tolower(static_cast<unsigned char>(text[t + 1])));
}

std::vector<Item> ItemsOf(const pl::res::Menu& menu) {
  std::vector<Item> out;
  for (const auto& m : menu.items) out.push_back({m.id, m.text, m.style, m.attribute, {}});
  return out;
}

// Left items fill from x = 2 rightwards, right-aligned ones from width - 2 leftwards. With width
// 200 and labels 40 and 30 wide, the left items get x 2 and 58 (40 + 16 = 56 wide); a
// right-aligned label of 30 starts at 198 - 46 = 152.
void LayoutBar(MenuData& d, int32_t width, int32_t height) {
  int32_t x = 2, right = width - 2;
  for (Item& it : d.items) {
    int32_t w = pl::chrome::TextWidth(Label(it.text), true) + 2 * kBarPad;
    if (it.style & MIS_RIGHTALIGN) {
      right -= w;
      it.rect = {right, 0, w, height};
    } else {
      it.rect = {x, 0, w, height};
      x += w;
    }
  }
}

// Fills the item rectangles and returns the size the window needs. The accelerator column and its
// gap of 24 count only if some item has an accelerator: a widest label of 60 gives 60 + 24 = 84,
// and with an accelerator of 40 it gives 60 + 64 + 24 = 148.
pl::Rect LayoutPopup(MenuData& d) {
  int32_t labelWidth = 0, accelWidth = 0;
  for (const Item& it : d.items) {
    labelWidth = std::max(labelWidth, pl::chrome::TextWidth(Label(it.text), true));
    accelWidth = std::max(accelWidth, pl::chrome::TextWidth(Accelerator(it.text)));
  }
  int32_t width = labelWidth + (accelWidth ? accelWidth + 24 : 0) + 2 * kPopupPad;
  int32_t height = 4;
  for (const Item& it : d.items) height += (it.style & MIS_SEPARATOR) ? kPopupSeparatorHeight : kPopupItemHeight;
  // y grows upwards, so the first item takes the highest place. Item, separator, item make a
  // height of 4 + 18 + 8 + 18 = 48; y starts at 46 and the rectangles sit at 28, 20 and 2, leaving
  // a border of 2 at both ends.
  int32_t y = height - 2;
  for (Item& it : d.items) {
    int32_t h = (it.style & MIS_SEPARATOR) ? kPopupSeparatorHeight : kPopupItemHeight;
    y -= h;
    it.rect = {2, y, width - 4, h};
  }
  return {0, 0, width, height};
}

// Disabled items are found too, so a caller must test enabled() before it acts on the index.
int ItemAt(const MenuData& d, LONG x, LONG y) {
  for (size_t i = 0; i < d.items.size(); ++i)
    if (d.items[i].rect.contains(x, y) && !(d.items[i].style & MIS_SEPARATOR)) return static_cast<int>(i);
  return -1;
}

int FirstEnabled(const MenuData& d) {
  for (size_t i = 0; i < d.items.size(); ++i)
    if (d.items[i].enabled()) return static_cast<int>(i);
  return -1;
}

// Copies what it needs under the lock and draws after releasing it. WinEndPaint has to follow
// WinBeginPaint on the early return as well.
void Paint(HWND hwnd) {
  HPS hps = WinBeginPaint(hwnd, 0, nullptr);
  pl::Rect r;
  std::vector<Item> items;
  bool bar = false;
  int highlight = -1;
  {
    Locked lock;
    auto w = Find(hwnd);
    MenuData* d = w ? DataOf(*w) : nullptr;
    if (!d) {
      WinEndPaint(hps);
      return;
    }
    r = {0, 0, w->rect.cx, w->rect.cy};
    // A bar is laid out again at each paint, so its items follow the current width; a pop-up keeps
    // the layout made when it opened.
    if (d->bar) LayoutBar(*d, r.cx, r.cy);
    items = d->items;
    bar = d->bar;
    highlight = d->highlight;
  }
  pl::chrome::Fill(hps, r, pl::chrome::kFace);
  if (bar) pl::chrome::Line(hps, 0, 0, r.cx - 1, 0, pl::chrome::kShadow);
  else pl::chrome::Bevel(hps, r, true);
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    if (it.style & MIS_SEPARATOR) {
      int32_t y = it.rect.y + it.rect.cy / 2;
      pl::chrome::Line(hps, it.rect.x + 2, y, it.rect.right() - 3, y, pl::chrome::kShadow);
      pl::chrome::Line(hps, it.rect.x + 2, y - 1, it.rect.right() - 3, y - 1, pl::chrome::kLight);
      continue;
    }
    // The highlight may rest on a disabled item, which is then drawn in the disabled colour
    // without the bar behind it.
    bool lit = static_cast<int>(i) == highlight && it.enabled();
    if (lit) pl::chrome::Fill(hps, it.rect, pl::chrome::kHighlight);
    uint32_t color = !it.enabled() ? pl::chrome::kDisabledText : lit ? pl::chrome::kHighlightText : pl::chrome::kText;
    // A pop-up's item begins at x = 2, so its label starts at 2 + 12 - 2 = 12, kPopupPad from the
    // window's edge.
    pl::Rect text = bar ? pl::Rect{it.rect.x + kBarPad, it.rect.y, it.rect.cx - 2 * kBarPad, it.rect.cy}
                        : pl::Rect{it.rect.x + kPopupPad - 2, it.rect.y, it.rect.cx - 2 * kPopupPad, it.rect.cy};
    pl::chrome::Text(hps, text, Label(it.text), color, pl::chrome::Left, true);
    if (!bar && !Accelerator(it.text).empty()) pl::chrome::Text(hps, text, Accelerator(it.text), color, pl::chrome::Right);
  }
  WinEndPaint(hps);
}

// Repaints only on a change. The owner hears nothing of it: WM_MENUSELECT goes out when a pop-up
// opens and when an item is chosen, not as the highlight moves.
void SetHighlight(HWND hwnd, int index) {
  Locked lock;
  auto w = Find(hwnd);
  MenuData* d = w ? DataOf(*w) : nullptr;
  if (!d || d->highlight == index) return;
  d->highlight = index;
  InvalidateWindow(*w, nullptr, false);
}

// Ends a pop-up menu: chosen >= 0 is the item index chosen, -1 means dismissed.
void EndPopup(HWND hwnd, int chosen) {
  // These are copied out under the lock because the menu's data does not outlast WinDestroyWindow,
  // while the messages below still need them.
  HWND owner = 0, focus = 0;
  bool system = false;
  USHORT id = 0;
  {
    Locked lock;
    auto w = Find(hwnd);
    MenuData* d = w ? DataOf(*w) : nullptr;
    if (!d || d->closing) return;
    d->closing = true;
    owner = d->owner;
    system = d->system;
    focus = d->previousFocus;
    if (chosen >= 0) id = d->items[static_cast<size_t>(chosen)].id;
  }
  // Sent before the window is destroyed, so the owner can still query the menu through the handle
  // in the second parameter.
  if (chosen >= 0) WinSendMsg(owner, WM_MENUSELECT, MPFROM2SHORT(id, TRUE), MPFROMHWND(hwnd));
  if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
  WinDestroyWindow(hwnd);
  if (focus && WinIsWindow(0, focus)) WinSetFocus(HWND_DESKTOP, focus);
  // The handle now names a destroyed window and only tells the owner which menu ended. A dismissed
  // menu reports id 0.
  WinSendMsg(owner, WM_MENUEND, MPFROMSHORT(chosen >= 0 ? id : 0), MPFROMHWND(hwnd));
  if (chosen >= 0) {
    // Posted, not sent, so the owner handles the command after WM_MENUEND, with the menu gone and
    // the focus back. System menu ids travel as WM_SYSCOMMAND to keep them apart from the
    // application's own commands.
    if (system) WinPostMsg(owner, WM_SYSCOMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    else WinPostMsg(owner, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  }
}

// A menu-bar item chosen: a command goes to the frame; the help item asks for help.
void ChooseBarItem(HWND hwnd, int index) {
  HWND frame = 0;
  Item it;
  {
    Locked lock;
    auto w = Find(hwnd);
    MenuData* d = w ? DataOf(*w) : nullptr;
    if (!d || index < 0 || static_cast<size_t>(index) >= d->items.size()) return;
    it = d->items[static_cast<size_t>(index)];
    frame = d->owner;
  }
  // ItemAt and the caller's index say nothing about the enabled state; a disabled item is dropped
  // here without a message.
  if (!it.enabled()) return;
  if (it.style & MIS_HELP) WinPostMsg(frame, WM_HELP, MPFROMSHORT(it.id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  else WinPostMsg(frame, WM_COMMAND, MPFROMSHORT(it.id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

// The casts to SHORT keep the sign: with the mouse captured, points left of or below the menu
// arrive as negative coordinates.
POINTL PointOf(MPARAM mp1) {
  return {static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
}

// Whether a point of the pop-up menu (its own coordinates) lies on the button it opened from.
bool OnAnchor(HWND hwnd, POINTL p) {
  HWND anchor = 0;
  {
    Locked lock;
    auto w = Find(hwnd);
    MenuData* d = w ? DataOf(*w) : nullptr;
    anchor = d ? d->anchor : 0;
  }
  // The point is mapped into the button's own coordinates, so only the button's size matters for
  // the test. Without an anchor, as for an ordinary pop-up, the answer is false.
  SWP swp{};
  if (!anchor || !WinQueryWindowPos(anchor, &swp)) return false;
  WinMapWindowPoints(hwnd, anchor, &p, 1);
  return p.x >= 0 && p.y >= 0 && p.x < swp.cx && p.y < swp.cy;
}

// The menu holds the capture, so clicks anywhere arrive here. A press outside dismisses, a press
// inside does nothing yet, and the release over an enabled item chooses it.
MRESULT PopupMouse(HWND hwnd, ULONG msg, MPARAM mp1) {
  POINTL p = PointOf(mp1);
  pl::Rect bounds;
  int at = -1, highlight = -1;
  bool ignore = false;
  {
    Locked lock;
    auto w = Find(hwnd);
    MenuData* d = w ? DataOf(*w) : nullptr;
    if (!d) return TRUE;
    bounds = {0, 0, w->rect.cx, w->rect.cy};
    at = bounds.contains(p.x, p.y) ? ItemAt(*d, p.x, p.y) : -1;
    highlight = d->highlight;
    ignore = d->ignoreRelease;
  }
  switch (msg) {
    case WM_MOUSEMOVE:
      // Off the items or over a separator the last highlight stays, so Enter still has an item to
      // choose.
      if (at >= 0 && at != highlight) SetHighlight(hwnd, at);
      return TRUE;
    case WM_BUTTON1DBLCLK:
      if (!bounds.contains(p.x, p.y) && OnAnchor(hwnd, p)) {
        // The second click of a double click on a system-menu button: the frame closes.
        HWND frame = WinQueryWindow(hwnd, QW_OWNER);
        // The owner had to be read first: this call destroys the menu window.
        EndPopup(hwnd, -1);
        WinPostMsg(frame, WM_SYSCOMMAND, SC_CLOSE, MPFROM2SHORT(CMDSRC_MENU, TRUE));
        return TRUE;
      }
      [[fallthrough]];
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON2DBLCLK:
      if (!bounds.contains(p.x, p.y)) EndPopup(hwnd, -1);
      return TRUE;
    case WM_BUTTON1UP:
    case WM_BUTTON2UP: {
      // Applies to one release of either button; after it the next release chooses as usual.
      if (ignore) {
        Locked lock;
        if (auto w = Find(hwnd))
          if (MenuData* d = DataOf(*w)) d->ignoreRelease = false;
        return TRUE;
      }
      bool enabled = false;
      {
        Locked lock;
        auto w = Find(hwnd);
        MenuData* d = w ? DataOf(*w) : nullptr;
        enabled = d && at >= 0 && d->items[static_cast<size_t>(at)].enabled();
      }
      // A release outside the menu, or over a separator or disabled item, leaves the menu open.
      if (enabled) EndPopup(hwnd, at);
      return TRUE;
    }
  }
  return TRUE;
}

// Handles keys for an open pop-up and consumes them all, known or not, so none reaches the default
// procedure.
MRESULT PopupKey(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  USHORT flags = SHORT1FROMMP(mp1);
  if (flags & KC_KEYUP) return TRUE;
  USHORT vk = SHORT2FROMMP(mp2);
  char ch = static_cast<char>(SHORT1FROMMP(mp2) & 0xFF);
  std::vector<Item> items;
  int highlight = -1;
  {
    Locked lock;
    auto w = Find(hwnd);
    MenuData* d = w ? DataOf(*w) : nullptr;
    if (!d) return TRUE;
    items = d->items;
    highlight = d->highlight;
  }
  if (flags & KC_VIRTUALKEY) {
    if (vk == IKeyboardEvent::esc) {
      EndPopup(hwnd, -1);
      return TRUE;
    }
    if (vk == IKeyboardEvent::enter || vk == IKeyboardEvent::newLine) {
      if (highlight >= 0 && items[static_cast<size_t>(highlight)].enabled()) EndPopup(hwnd, highlight);
      return TRUE;
    }
    if (vk == IKeyboardEvent::down || vk == IKeyboardEvent::up) {
      int n = static_cast<int>(items.size());
      int step = vk == IKeyboardEvent::down ? 1 : -1;
      for (int i = 1; i <= n; ++i) {
        // Adding n * 2 keeps the sum from going negative before the remainder. With 5 items, down
        // from 4 gives (4 + 1 + 10) % 5 = 0, and up with no highlight gives (0 - 1 + 10) % 5 = 4.
        // The loop tries each item once and stops at the first enabled one; with none enabled the
        // highlight stays.
        int k = ((highlight < 0 ? (step > 0 ? -1 : 0) : highlight) + step * i + n * 2) % n;
        if (items[static_cast<size_t>(k)].enabled()) {
          SetHighlight(hwnd, k);
          break;
        }
      }
      return TRUE;
    }
  }
  if ((flags & KC_CHAR) && ch) {
    char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // With a letter used twice, the first enabled item in list order is chosen at once.
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].enabled() && Mnemonic(items[i].text) == lower) {
        EndPopup(hwnd, static_cast<int>(i));
        break;
      }
  }
  return TRUE;
}

// F10 or Alt alone puts a menu bar in keyboard mode: its first enabled item lit and the keys
// its own until an item is chosen, Esc, F10 or Alt again, or the focus goes elsewhere.
void StartBarMode(HWND hwnd) {
  {
    Locked lock;
    auto w = Find(hwnd);
    MenuData* d = w ? DataOf(*w) : nullptr;
    if (!d || !d->bar || d->keyboardMode) return;
    d->keyboardMode = true;
    // Read before WinSetActiveWindow below, since activating the frame can move the focus.
    d->previousFocus = S().focus;
  }
  WinSetActiveWindow(HWND_DESKTOP, WinQueryWindow(hwnd, QW_PARENT));
  int first = -1;
  {
    Locked lock;
    auto w = Find(hwnd);
    MenuData* d = w ? DataOf(*w) : nullptr;
    if (!d) return;
    // The bar can be entered by keyboard before it has been painted, so its rectangles are brought
    // up to date here.
    LayoutBar(*d, w->rect.cx, w->rect.cy);
    first = FirstEnabled(*d);
  }
  // WM_CHAR goes to the focus window, so the bar needs the focus to see the arrows. With no
  // enabled item the mode still starts, with nothing lit.
  WinSetFocus(HWND_DESKTOP, hwnd);
  SetHighlight(hwnd, first);
}

// Leaves keyboard mode; the focus goes back where it was when `restoreFocus`.
void EndBarMode(HWND hwnd, bool restoreFocus) {
  HWND focus = 0;
  {
    Locked lock;
    auto w = Find(hwnd);
    MenuData* d = w ? DataOf(*w) : nullptr;
    if (!d || !d->keyboardMode) return;
    // Cleared before the focus moves: WinSetFocus makes the bar receive WM_SETFOCUS, which calls
    // EndBarMode again, and that nested call must find the mode already over.
    d->keyboardMode = false;
    focus = d->previousFocus;
    d->previousFocus = 0;
  }
  SetHighlight(hwnd, -1);
  if (restoreFocus && focus && focus != hwnd && WinIsWindow(0, focus)) WinSetFocus(HWND_DESKTOP, focus);
}

// FALSE lets MenuProc pass the key to the default procedure, as happens outside keyboard mode.
// Inside it TRUE is returned even for keys without a meaning here, so they do not leak to the
// frame.
MRESULT BarKey(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  USHORT flags = SHORT1FROMMP(mp1);
  if (flags & KC_KEYUP) return TRUE;
  const USHORT vk = (flags & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
  const char ch = (flags & KC_CHAR) ? static_cast<char>(SHORT1FROMMP(mp2) & 0xFF) : 0;
  std::vector<Item> items;
  int highlight = -1;
  bool keyboardMode = false;
  {
    Locked lock;
    auto w = Find(hwnd);
    MenuData* d = w ? DataOf(*w) : nullptr;
    if (!d) return FALSE;
    items = d->items;
    highlight = d->highlight;
    keyboardMode = d->keyboardMode;
  }
  if (!keyboardMode) return FALSE;
  // The mode ends first, so the focus is back in its old window before the command is posted.
  auto choose = [&](int index) {
    EndBarMode(hwnd, true);
    ChooseBarItem(hwnd, index);
  };
  if (vk == IKeyboardEvent::esc) {
    EndBarMode(hwnd, true);
  } else if (vk == IKeyboardEvent::enter || vk == IKeyboardEvent::newLine || vk == IKeyboardEvent::down) {
    if (highlight >= 0) choose(highlight);
  } else if (vk == IKeyboardEvent::left || vk == IKeyboardEvent::right) {
    // Items in the order they show, left to right: right-aligned ones after the others.
    std::vector<int> order;
    for (int pass = 0; pass < 2; ++pass)
      for (size_t i = 0; i < items.size(); ++i)
        if (items[i].enabled() && ((items[i].style & MIS_RIGHTALIGN) != 0) == (pass == 1)) order.push_back(static_cast<int>(i));
    if (order.empty()) return TRUE;
    auto at = std::find(order.begin(), order.end(), highlight);
    const int n = static_cast<int>(order.size());
    // A highlight that is not among the enabled items starts at the first one for either arrow.
    // Otherwise it wraps: with 3 enabled items, left from position 0 gives (-1 + 3) % 3 = 2.
    int k = at == order.end() ? 0 : static_cast<int>(at - order.begin()) + (vk == IKeyboardEvent::right ? 1 : -1);
    SetHighlight(hwnd, order[static_cast<size_t>((k + n) % n)]);
  } else if (ch) {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].enabled() && Mnemonic(items[i].text) == lower) {
        choose(static_cast<int>(i));
        break;
      }
  }
  return TRUE;
}

// Replaces any earlier extension. Until this has run, MenuProc hands the window's messages to the
// default procedure.
void AttachMenuData(HWND hwnd, std::vector<Item> items, bool bar, bool system, HWND owner) {
  Locked lock;
  auto w = Find(hwnd);
  if (!w) return;
  auto d = std::make_unique<MenuData>();
  d->items = std::move(items);
  d->bar = bar;
  d->system = system;
  d->owner = owner;
  w->extension = std::move(d);
}

MRESULT MenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // A frame's menu bar is made by the frame, with its menu as the control data.
  if (msg == WM_CREATE) {
    // A pop-up is created without control data, so nothing is attached here; CreateMenuWindow does
    // it once the handle is known.
    if (const auto* menu = static_cast<const pl::res::Menu*>(PVOIDFROMMP(mp1)))
      AttachMenuData(hwnd, ItemsOf(*menu), true, false, WinQueryWindow(hwnd, QW_OWNER));
    return 0;
  }
  bool bar = false;
  {
    Locked lock;
    auto w = Find(hwnd);
    MenuData* d = w ? DataOf(*w) : nullptr;
    if (!d) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    bar = d->bar;
  }
  switch (msg) {
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case MM_SETITEMATTR: {
      USHORT id = SHORT1FROMMP(mp1), mask = SHORT1FROMMP(mp2), value = SHORT2FROMMP(mp2);
      Locked lock;
      auto w = Find(hwnd);
      MenuData* d = w ? DataOf(*w) : nullptr;
      for (Item& it : d->items)
        if (it.id == id) {
          // Only the bits in mask change: attribute 0101 with mask 0100 and value 0000 becomes
          // 0001. The answer is TRUE when the item exists, even if nothing changed.
          USHORT next = static_cast<USHORT>((it.attribute & ~mask) | (value & mask));
          if (next != it.attribute) {
            it.attribute = next;
            InvalidateWindow(*w, nullptr, false);
          }
          return TRUE;
        }
      return FALSE;
    }
    case MM_QUERYITEMATTR: {
      USHORT id = SHORT1FROMMP(mp1), mask = SHORT1FROMMP(mp2);
      Locked lock;
      auto w = Find(hwnd);
      MenuData* d = w ? DataOf(*w) : nullptr;
      for (const Item& it : d->items)
        if (it.id == id) return it.attribute & mask;
      // An unknown id answers 0, just like an item with none of the asked bits set; MM_ISITEMVALID
      // tells the two apart.
      return 0;
    }
    case MM_ISITEMVALID: {
      USHORT id = SHORT1FROMMP(mp1);
      Locked lock;
      auto w = Find(hwnd);
      MenuData* d = w ? DataOf(*w) : nullptr;
      for (const Item& it : d->items)
        if (it.id == id) return TRUE;
      return FALSE;
    }
    case MM_QUERYITEMCOUNT: {
      Locked lock;
      auto w = Find(hwnd);
      MenuData* d = w ? DataOf(*w) : nullptr;
      return d->items.size();
    }
    case WM_CHAR:
      if (!bar) return PopupKey(hwnd, mp1, mp2);
      if (BarKey(hwnd, mp1, mp2)) return TRUE;
      break;
    case MM_STARTMENUMODE:
      if (bar) StartBarMode(hwnd);
      return TRUE;
    case MM_ENDMENUMODE:
      if (bar) EndBarMode(hwnd, true);
      return TRUE;
    case WM_SETFOCUS:
      // The focus is not restored here, as that would take it back from the window that has just
      // received it.
      if (bar && !SHORT1FROMMP(mp2)) EndBarMode(hwnd, false);  // the focus went elsewhere
      return 0;
    case WM_MOUSEMOVE:
    case WM_BUTTON1DOWN:
    case WM_BUTTON1UP:
    case WM_BUTTON2DOWN:
    case WM_BUTTON2UP:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DBLCLK:
      if (!bar) return PopupMouse(hwnd, msg, mp1);
      if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1UP) {
        POINTL p = PointOf(mp1);
        int at = -1;
        int pressed = -1;
        {
          Locked lock;
          auto w = Find(hwnd);
          MenuData* d = DataOf(*w);
          // Hit testing needs rectangles for the present width, which may have changed since the
          // last paint.
          LayoutBar(*d, w->rect.cx, w->rect.cy);
          at = ItemAt(*d, p.x, p.y);
          pressed = d->pressed;
          // The old value was read above. A press records its item and a release clears it, so
          // each press serves one release.
          d->pressed = msg == WM_BUTTON1DOWN ? at : -1;
        }
        if (msg == WM_BUTTON1DOWN) {
          SetHighlight(hwnd, at);
          HWND frame = WinQueryWindow(hwnd, QW_PARENT);
          WinSetActiveWindow(HWND_DESKTOP, frame);
          // With the capture, the release reaches the bar even when the pointer has left it, and
          // the highlight can be cleared.
          WinSetCapture(HWND_DESKTOP, hwnd);
        } else {
          WinSetCapture(HWND_DESKTOP, 0);
          SetHighlight(hwnd, -1);
          // Sliding off the pressed item before letting go cancels the choice. The test for at >=
          // 0 matters because a press and a release both on empty bar give -1 twice.
          if (at >= 0 && at == pressed) ChooseBarItem(hwnd, at);
        }
        return TRUE;
      }
      if (msg == WM_MOUSEMOVE) return TRUE;
      break;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

HWND CreateMenuWindow(HWND parent, HWND owner, std::vector<Item> items, bool bar, bool system, ULONG id,
                      const pl::Rect& rect) {
  HWND hwnd = WinCreateWindow(parent, "#4", "", 0, rect.x, rect.y, rect.cx, rect.cy, owner, HWND_TOP, id, nullptr, nullptr);
  if (hwnd) AttachMenuData(hwnd, std::move(items), bar, system, owner);
  return hwnd;
}

}  // namespace

namespace pl::menus {

void RegisterSystemMenuButtonClass();

void RegisterMenuClass() {
  WinRegisterClass(0, "#4", MenuProc, 0, 0);
  RegisterSystemMenuButtonClass();
}

// Opens a pop-up and returns without waiting for a choice; 0 means the owner is no window or the
// menu window could not be made. The point is in the owner's coordinates.
HWND ShowPopupMenu(HWND owner, const pl::res::Menu& menu, LONG x, LONG y, bool ignoreFirstRelease, bool system) {
  if (!WinIsWindow(0, owner)) return 0;
  std::vector<Item> items = ItemsOf(menu);
  // Laid out in a temporary first, because the window's size must be known to place and create it;
  // the finished items then move into the window.
  MenuData probe;
  probe.items = items;
  pl::Rect size = LayoutPopup(probe);
  POINTL p{x, y};
  WinMapWindowPoints(owner, HWND_DESKTOP, &p, 1);
  // The top-left corner at the point, moved to stay on the desktop.
  int32_t left = std::clamp<int32_t>(p.x, 0, std::max(0, S().width - size.cx));
  // Windows are placed by their bottom-left corner, hence the subtraction: a point at y 300 and a
  // height of 84 give bottom 216. At y 50 the result, -34, is raised to 0. The inner max keeps the
  // upper bound from falling below 0 when the menu is larger than the desktop, which std::clamp
  // does not allow.
  int32_t bottom = std::clamp<int32_t>(p.y - size.cy, 0, std::max(0, S().height - size.cy));
  HWND hwnd = CreateMenuWindow(HWND_DESKTOP, owner, probe.items, false, system, 0, {left, bottom, size.cx, size.cy});
  if (!hwnd) return 0;
  int first = -1;
  USHORT firstId = 0;
  {
    Locked lock;
    auto w = Find(hwnd);
    MenuData* d = DataOf(*w);
    // Must be saved before S().focus is overwritten below. The highlight is set here too, before
    // the window shows, so the first paint has it.
    d->previousFocus = S().focus;
    first = FirstEnabled(*d);
    d->highlight = first;
    if (first >= 0) firstId = d->items[static_cast<size_t>(first)].id;
  }
  WinShowWindow(hwnd, TRUE);
  {
    // The release to ignore is that of a button still held once the menu has the pointer: a
    // release that came before went to the window under the pointer, and waiting for it would
    // eat the release of the click that chooses an item.
    Locked lock;
    WinSetCapture(HWND_DESKTOP, hwnd);
    if (auto w = Find(hwnd))
      if (MenuData* d = DataOf(*w))
        d->ignoreRelease = ignoreFirstRelease && (pl::desktop::IsButtonDown(1) || pl::desktop::IsButtonDown(2));
    // The menu takes the keys while it is open, without activating another frame.
    S().focus = hwnd;
  }
  // FALSE marks the opening report, TRUE in EndPopup a choice; the id is 0 when no item is
  // enabled. The owner's handler runs before this returns and may close the menu, so the returned
  // handle can already be stale.
  WinSendMsg(owner, WM_MENUSELECT, MPFROM2SHORT(firstId, FALSE), MPFROMHWND(hwnd));
  return hwnd;
}

HWND ShowPopup(HWND owner, ULONG menuId, LONG x, LONG y, bool ignoreFirstRelease) {
  auto menu = pl::res::FindMenu(menuId);
  if (!menu) return 0;
  return ShowPopupMenu(owner, *menu, x, y, ignoreFirstRelease, false);
}

// Builds the menu anew each time from the frame's state. On a maximized frame Restore is enabled
// and Maximize is not; on a normal one Restore is disabled, so the first lit item is Minimize, or
// Maximize where minimizing is disabled.
void ShowSystemMenu(HWND frame, HWND anchor) {
  pl::res::Menu m;
  bool minimized = false, maximized = false, minDisabled = IsMinimizeDisabled(frame);
  {
    Locked lock;
    if (auto f = Find(frame)) {
      minimized = f->minimized;
      maximized = f->maximized;
    }
  }
  auto attr = [](bool enabled) { return static_cast<USHORT>(enabled ? 0 : MIA_DISABLED); };
  m.items = {{SC_RESTORE, "~Restore", MIS_TEXT | MIS_SYSCOMMAND, attr(minimized || maximized), {}},
             {SC_MINIMIZE, "Mi~nimize", MIS_TEXT | MIS_SYSCOMMAND, attr(!minimized && !minDisabled), {}},
             {SC_MAXIMIZE, "Ma~ximize", MIS_TEXT | MIS_SYSCOMMAND, attr(!maximized), {}},
             {0, "", MIS_SEPARATOR, 0, {}},
             {SC_CLOSE, "~Close\tAlt+F4", MIS_TEXT | MIS_SYSCOMMAND, 0, {}}};
  // The button's bottom-left corner, in the frame's coordinates, becomes the menu's top-left
  // corner, so the menu hangs under the button.
  POINTL p{0, 0};
  WinMapWindowPoints(anchor, frame, &p, 1);
  HWND menu = ShowPopupMenu(frame, m, p.x, p.y, false, true);
  // Only a system menu gets an anchor; it lets PopupMouse recognise the second click of a double
  // click on the button.
  Locked lock;
  if (auto w = Find(menu))
    if (MenuData* d = DataOf(*w)) d->anchor = anchor;
}

// Closes as a dismissal: the owner gets WM_MENUEND with id 0 and no command. A menu already gone
// or closing is left alone. Pass pop-ups only, since EndPopup does not tell a bar apart.
void CloseMenu(HWND menu) { EndPopup(menu, -1); }

bool IsMenuOpen(HWND menu) { return WinIsWindow(0, menu); }

// Finds the owner's pop-up, system menu included, or 0. Bars are skipped, and so is a menu that
// EndPopup is already taking down. If the owner has several open, the last one visited is
// returned.
HWND OpenPopupOf(HWND owner) {
  HWND found = 0;
  pl::win::Table().forEach([&](HWND h, const std::shared_ptr<pl::win::Window>& w) {
    if (w->destroyed || w->className != "#4") return;
    Locked lock;
    if (MenuData* d = DataOf(*w); d && !d->bar && d->owner == owner && !d->closing) found = h;
  });
  return found;
}

// In the menu's own coordinates. out is left untouched when the menu or the item is not found.
bool ItemRect(HWND menu, USHORT id, pl::Rect& out) {
  Locked lock;
  auto w = Find(menu);
  MenuData* d = w ? DataOf(*w) : nullptr;
  if (!d) return false;
  if (d->bar) LayoutBar(*d, w->rect.cx, w->rect.cy);
  for (const Item& it : d->items)
    if (it.id == id) {
      out = it.rect;
      return true;
    }
  return false;
}

// True when the item exists, not only when its state changed.
bool SetItemEnabled(HWND menu, USHORT id, bool enabled) {
  return WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE), MPFROM2SHORT(MIA_DISABLED, enabled ? 0 : MIA_DISABLED)) != 0;
}

// Validity is asked first because an unknown id has attribute 0 and would otherwise pass for
// enabled.
bool IsItemEnabled(HWND menu, USHORT id) {
  return WinSendMsg(menu, MM_ISITEMVALID, MPFROM2SHORT(id, TRUE), 0) &&
         !(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MIA_DISABLED) & MIA_DISABLED);
}

}  // namespace pl::menus
