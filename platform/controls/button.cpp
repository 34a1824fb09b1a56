// Buttons: push buttons, check boxes and radio buttons.
//
// A click (press and release inside, Space, BM_CLICK or a request) on a push button posts
// WM_COMMAND(id, CMDSRC_PUSHBUTTON) to its owner; with the help style it posts WM_HELP to its
// frame instead. A check box or radio button raises BN_CLICKED after an automatic style has
// set its check mark, so a select handler has seen the new state when it runs; on the
// button's own thread the notice is sent, so a request returns after the handler.
#include <algorithm>
#include <vector>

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
#include "platform/win/window_table.h"

namespace pl::controls {

namespace {

constexpr int32_t kCheckBoxSize = 13;
constexpr int32_t kRadioSize = 12;
constexpr int32_t kTextGap = 5;

// Input handlers change these fields and invalidate the window; painting works from a copy. The
// button looks down while it is pressed with the pointer inside, or while it is highlighted.
struct ButtonData : ControlData {
  bool pressed = false;  // button 1 went down on it and is still down
  bool inside = false;   // ... and the pointer is over it
  bool hilite = false;   // BM_SETHILITE
  ULONG check = 0;       // 0 clear, 1 checked, 2 indeterminate
};

// The low four bits hold one kind as a number, not as flags, so they are compared whole; masking
// them out lets a push button that also carries BS_DEFAULT still match.
ULONG KindOf(ULONG style) { return style & 0xF; }
bool IsPush(ULONG style) { return KindOf(style) == BS_PUSHBUTTON; }
bool IsRadio(ULONG style) { return KindOf(style) == BS_RADIOBUTTON || KindOf(style) == BS_AUTORADIOBUTTON; }

// The radio group of a button, in the order the controls were made: from the nearest control
// at or before it with WS_GROUP to the control before the next one with WS_GROUP.
std::vector<HWND> GroupOf(win::Window& button) {
  struct Entry {
    uint64_t sequence;
    HWND hwnd;
    bool group;
  };
  // Siblings without control data are left out, and the rest are sorted by sequence number, so the
  // result does not depend on the order of the child list.
  std::vector<Entry> all;
  if (std::vector<HWND>* siblings = desktop::ChildrenOf(button.parent))
    for (HWND h : *siblings)
      if (auto s = win::Find(h))
        if (auto* d = DataOf<ControlData>(*s)) all.push_back({d->sequence, h, (s->style & WS_GROUP) != 0});
  std::sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.sequence < b.sequence; });
  auto self = std::find_if(all.begin(), all.end(), [&](const Entry& e) { return e.hwnd == button.hwnd; });
  // A button not found among its parent's controls forms a group of its own.
  if (self == all.end()) return {button.hwnd};
  // With controls A (WS_GROUP), B, C and D (WS_GROUP), C walks back to A and forward to D, giving
  // A, B, C. The forward walk starts after the button itself, so that D's own WS_GROUP does not
  // end its group at once. With no WS_GROUP before it, the group starts at the first control.
  auto first = self;
  while (first != all.begin() && !first->group) --first;
  auto last = self + 1;
  while (last != all.end() && !last->group) ++last;
  std::vector<HWND> out;
  for (auto it = first; it != last; ++it) out.push_back(it->hwnd);
  return out;
}

// The early return spares a repaint when nothing changes. Callers must hold the desktop lock.
void SetCheckLocked(win::Window& w, ButtonData& d, ULONG state) {
  if (d.check == state) return;
  d.check = state;
  desktop::InvalidateWindow(w, nullptr, false);
}

// Under the lock: the automatic check-mark change of a click.
void ApplyAutoCheck(win::Window& w, ButtonData& d) {
  // The kinds without an automatic style keep their mark on a click; the click handler has to set
  // it through SetCheck.
  switch (KindOf(w.style)) {
    case BS_AUTOCHECKBOX:
      // An indeterminate mark (2) counts as set, so a click clears it.
      SetCheckLocked(w, d, d.check ? 0 : 1);
      break;
    case BS_AUTORADIOBUTTON:
      for (HWND h : GroupOf(w)) {
        auto other = win::Find(h);
        auto* od = other ? DataOf<ButtonData>(*other) : nullptr;
        // Groups can hold other controls and check boxes, which are passed over; radio buttons
        // without the automatic style are cleared as well. The whole exchange happens under one
        // lock, so nobody who takes the lock sees two marks or none halfway through.
        if (od && h != w.hwnd && IsRadio(other->style)) SetCheckLocked(*other, *od, 0);
      }
      SetCheckLocked(w, d, 1);
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// Painting

struct Look : WindowLook {
  // A copy of the state one paint needs, so that drawing does not read the live window data.
  std::string text;
  bool down = false;
  ULONG check = 0;
};

void PaintPush(HWND hwnd, HPS hps, const Look& l) {
  uint32_t face = PresColor(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, Inherit::No, pl::chrome::kFace);
  uint32_t fg = ForegroundColor(hwnd, l.enabled);
  const bool isDefault = (l.style & BS_DEFAULT) != 0;
  pl::chrome::Fill(hps, l.r, face);
  if (isDefault) pl::chrome::Frame(hps, l.r, pl::chrome::kText);
  // The default button's border takes one pel on each side, and everything else moves inside it: a
  // 60 by 24 button leaves {1,1,58,22}.
  pl::Rect face2 = isDefault ? pl::Rect{1, 1, l.r.cx - 2, l.r.cy - 2} : l.r;
  pl::chrome::Bevel(hps, face2, !l.down, 2);
  // The y axis points up, so -1 moves the label down; one pel right and down makes it follow the
  // pressed face.
  pl::Rect label = face2.translated(l.down ? 1 : 0, l.down ? -1 : 0);
  pl::chrome::Text(hps, label, l.text, fg, pl::chrome::Center, true);
  if (l.focused) DottedFrame(hps, {face2.x + 3, face2.y + 3, face2.cx - 6, face2.cy - 6}, pl::chrome::kText);
}

void PaintCheckMark(HPS hps, const pl::Rect& box, uint32_t rgb) {
  // A tick of three-pel strokes: down from the left to the low point, then up to the right.
  const int32_t x = box.x + 3, y = box.y + 4;
  // Each pass repeats the tick one pel higher, which gives the strokes their thickness. For a box
  // at 0,0 the first pass runs from (3,6) through (5,4) to (9,8), and the last ends at (9,10),
  // inside the 13-pel box.
  for (int32_t i = 0; i < 3; ++i) {
    pl::chrome::Line(hps, x, y + 2 + i, x + 2, y + i, rgb);
    pl::chrome::Line(hps, x + 2, y + i, x + 6, y + 4 + i, rgb);
  }
}

void PaintCheckBox(HPS hps, const pl::Rect& box, const Look& l) {
  pl::chrome::Fill(hps, box, l.enabled && !l.down ? kWindow : pl::chrome::kFace);
  SunkenField(hps, box);
  if (l.check == 1) PaintCheckMark(hps, box, l.enabled ? pl::chrome::kText : pl::chrome::kDisabledText);
  // The indeterminate state is a solid block three pels in from each side, 7 by 7 in a 13-pel box.
  if (l.check == 2) pl::chrome::Fill(hps, {box.x + 3, box.y + 3, box.cx - 6, box.cy - 6}, pl::chrome::kShadow);
}

void PaintRadio(HPS hps, const pl::Rect& box, const Look& l) {
  // A 12 x 12 round edge, one row per string from the top: S shadow, D dark, L light, F face,
  // W the inside, '.' left as the background shows.
  static constexpr const char* kEdge[kRadioSize] = {
      "....SSSS....", "..SSDDDDSS..", ".SDDWWWWDDL.", ".SDWWWWWWFL.", "SDWWWWWWWWFL", "SDWWWWWWWWFL",
      "SDWWWWWWWWFL", "SDWWWWWWWWFL", ".SDWWWWWWFL.", ".SFFWWWWFFL.", "..LLFFFFLL..", "....LLLL....",
  };
  static constexpr const char* kDot[4] = {".XX.", "XXXX", "XXXX", ".XX."};
  const uint32_t inside = l.enabled && !l.down ? kWindow : pl::chrome::kFace;
  for (int32_t row = 0; row < kRadioSize; ++row) {
    // The strings run downwards while y runs upwards, and top() is one past the highest row. A box
    // at y 4 has its top at 16, so row 0 is drawn at 15 and row 11 at 4.
    int32_t y = box.top() - 1 - row;
    for (int32_t col = 0; col < kRadioSize; ++col) {
      uint32_t c;
      switch (kEdge[row][col]) {
        case 'S': c = pl::chrome::kShadow; break;
        case 'D': c = pl::chrome::kDark; break;
        case 'L': c = pl::chrome::kLight; break;
        case 'F': c = pl::chrome::kFace; break;
        case 'W': c = inside; break;
        // This continues the column loop and skips the fill, so the background stays visible at
        // the corners.
        default: continue;
      }
      pl::chrome::Fill(hps, {box.x + col, y, 1, 1}, c);
    }
  }
  // Only state 1 draws a dot, so a radio button set to 2 looks clear.
  if (l.check != 1) return;
  const uint32_t dot = l.enabled ? pl::chrome::kText : pl::chrome::kDisabledText;
  // The 4 by 4 dot starts four columns in and four rows down, which centres it in the 12-pel
  // circle.
  for (int32_t row = 0; row < 4; ++row)
    for (int32_t col = 0; col < 4; ++col)
      if (kDot[row][col] == 'X') pl::chrome::Fill(hps, {box.x + 4 + col, box.top() - 5 - row, 1, 1}, dot);
}

void PaintChoice(HWND hwnd, HPS hps, const Look& l) {
  pl::chrome::Fill(hps, l.r, DialogBackground(hwnd));
  const bool radio = IsRadio(l.style);
  const int32_t size = radio ? kRadioSize : kCheckBoxSize;
  pl::Rect box{0, (l.r.cy - size) / 2, size, size};
  if (radio) PaintRadio(hps, box, l);
  else PaintCheckBox(hps, box, l);
  if (l.text.empty()) {
    // Without a label the focus frame goes round the box itself. It starts at x 0 because the box
    // already touches the window's left edge.
    if (l.focused) DottedFrame(hps, {0, box.y - 1, size + 2, size + 2}, pl::chrome::kText);
    return;
  }
  const int32_t textX = size + kTextGap;
  // A window narrower than the box and gap gives a label of width 0, not a negative one.
  pl::Rect label{textX, 0, std::max(0, l.r.cx - textX), l.r.cy};
  pl::chrome::Text(hps, label, l.text, ForegroundColor(hwnd, l.enabled), pl::chrome::Left, true);
  if (l.focused) {
    // The four extra pels leave two on either side of the text, as the frame starts two pels
    // before it; a long label is held to the space there is.
    int32_t w = std::min(pl::chrome::TextWidth(l.text, true) + 4, label.cx);
    int32_t cy = std::min(kLineHeight + 2, l.r.cy);
    DottedFrame(hps, {textX - 2, (l.r.cy - cy) / 2, w, cy}, pl::chrome::kText);
  }
}

void Paint(HWND hwnd) {
  // The first function copies the state into a Look and the second draws from that copy. This is
  // where the pointer's press and BM_SETHILITE merge into one down look.
  PaintControl<ButtonData>(
      hwnd,
      [](win::Window& w, ButtonData& d) { return Look{LookOf(w), w.text, (d.pressed && d.inside) || d.hilite, d.check}; },
      [hwnd](HPS hps, const Look& l) {
        if (IsPush(l.style)) PaintPush(hwnd, hps, l);
        else PaintChoice(hwnd, hps, l);
      });
}

// ---------------------------------------------------------------------------------------------
// Input

bool Inside(const win::Window& w, MPARAM mp1) {
  // While the button has the capture, the pointer can be outside the window, so negative
  // coordinates have to be tested too. The upper bounds are exclusive: a width of 60 accepts 0 to
  // 59.
  POINTL p = PointOf(mp1);
  return p.x >= 0 && p.y >= 0 && p.x < w.rect.cx && p.y < w.rect.cy;
}

MRESULT ButtonDown(HWND hwnd) {
  // -1: no press (a stale handle or a disabled button); else whether the button takes the focus.
  const int takeFocus = WithControl<ButtonData>(hwnd, -1, [](win::Window& w, ButtonData& d) {
    if (!w.enabled) return -1;
    // Both flags are set at once so that the button looks down before the first mouse move
    // arrives.
    d.pressed = d.inside = true;
    desktop::InvalidateWindow(w, nullptr, false);
    return (w.style & BS_NOPOINTERFOCUS) ? 0 : 1;
  });
  // The capture is taken only after a press was accepted, so a disabled button takes neither
  // capture nor focus.
  if (takeFocus >= 0) PressCapture(hwnd, takeFocus != 0);
  return TRUE;
}

MRESULT ButtonUp(HWND hwnd, MPARAM mp1) {
  // -1: the button was not pressed; else whether the release is a click.
  const int clicked = WithControl<ButtonData>(hwnd, -1, [mp1](win::Window& w, ButtonData& d) {
    if (!d.pressed) return -1;
    // The press is cleared before the click is raised, so a handler finds the button already up.
    d.pressed = d.inside = false;
    desktop::InvalidateWindow(w, nullptr, false);
    // The release point itself decides, not the last tracked move, which may be out of date.
    return Inside(w, mp1) ? 1 : 0;
  });
  // A release whose press began elsewhere is swallowed without a click.
  if (clicked < 0) return TRUE;
  // The capture has to go first, because Click can run the select handler before it returns, and
  // the handler should not run with the mouse still captured.
  ReleaseCapture(hwnd);
  if (clicked) button::Click(hwnd);
  return TRUE;
}

MRESULT MouseMove(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  const bool tracked = WithControl<ButtonData>(hwnd, false, [mp1](win::Window& w, ButtonData& d) {
    if (!d.pressed) return false;
    bool inside = Inside(w, mp1);
    // Only crossing the edge repaints, not every move. Leaving raises the button but keeps the
    // press, so coming back lowers it again.
    if (inside != d.inside) {
      d.inside = inside;
      desktop::InvalidateWindow(w, nullptr, false);
    }
    return true;
  });
  return tracked ? TRUE : WinDefWindowProc(hwnd, WM_MOUSEMOVE, mp1, mp2);
}

MRESULT Mouse(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_BUTTON1DOWN:
    // The second press of a double click counts as an ordinary press, so two quick clicks give two
    // clicks.
    case WM_BUTTON1DBLCLK:
      return ButtonDown(hwnd);
    case WM_MOUSEMOVE:
      return MouseMove(hwnd, mp1, mp2);
  }
  // Whatever else reaches this hook is treated as a release of button 1.
  return ButtonUp(hwnd, mp1);
}

MRESULT KeyInput(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  if (HandleTabKey(hwnd, mp1, mp2)) return TRUE;
  Key k = KeyOf(mp1, mp2);
  // Space clicks on the way down; its release is swallowed as well, so the default procedure sees
  // neither half. With Ctrl or Alt the key is passed on.
  if (k.isVirtual && k.vk == IKeyboardEvent::space && !k.ctrl && !k.alt) {
    if (k.down) button::Click(hwnd);
    return TRUE;
  }
  return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

MRESULT ButtonMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM, bool& taken) {
  switch (msg) {
    case BM_CLICK:
      button::Click(hwnd);
      return TRUE;
    case BM_SETCHECK:
      return button::SetCheck(hwnd, static_cast<ULONG>(SHORT1FROMMP(mp1)));
    case BM_QUERYCHECK:
      return button::QueryCheck(hwnd);
    case BM_QUERYCHECKINDEX:
      // The cast through ULONG returns "none checked" as 0xFFFFFFFF, which LONGFROMMR reads as -1.
      return static_cast<MRESULT>(static_cast<ULONG>(button::CheckedIndex(hwnd)));
    case BM_SETHILITE:
    case BM_QUERYHILITE:
      // Both messages answer with the highlight as it was before the call; only BM_SETHILITE
      // changes it, and only a real change repaints.
      return WithControl<ButtonData>(hwnd, MRESULT(0), [=](win::Window& w, ButtonData& d) -> MRESULT {
        bool was = d.hilite;
        if (msg == BM_SETHILITE && d.hilite != (SHORT1FROMMP(mp1) != 0)) {
          d.hilite = SHORT1FROMMP(mp1) != 0;
          desktop::InvalidateWindow(w, nullptr, false);
        }
        return was ? TRUE : FALSE;
      });
    case BM_SETDEFAULT:
      return button::SetDefault(hwnd, SHORT1FROMMP(mp1) != 0) ? TRUE : FALSE;
  }
  // Tells the caller that the message was not handled here, so the 0 is no answer.
  taken = false;
  return 0;
}

MRESULT ButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // One table, built on first use, serves all buttons, so nothing belonging to a single button may
  // be stored in it.
  static const ControlHooks hooks = [] {
    ControlHooks h;
    h.create = [](HWND button, MPARAM) { AttachData(button, [](win::Window&) { return std::make_unique<ButtonData>(); }); };
    h.paint = Paint;
    h.mouse = Mouse;
    h.movesToMouse = true;  // the pressed look follows the pointer in and out
    h.key = KeyInput;
    h.own = ButtonMessage;
    return h;
  }();
  return ControlProc(hooks, hwnd, msg, mp1, mp2);
}

}  // namespace

namespace button {

// Returns false for a stale handle, another kind of control or a disabled button, with nothing
// raised. For a push button the details are copied under the lock and the message is posted after
// it is released.
bool Click(HWND hwnd) {
  ULONG id = 0, style = 0;
  HWND owner = 0, frame = 0;
  {
    desktop::Locked lock;
    std::shared_ptr<win::Window> w;
    ButtonData* d = Lookup<ButtonData>(hwnd, w);
    if (!d || !w->enabled) return false;
    id = w->id;
    style = w->style;
    // A button without an owner reports to its parent.
    owner = w->owner ? w->owner : w->parent;
    frame = desktop::ContainingFrame(hwnd);
    if (!IsPush(style)) {
      // The mark changes before the notice is raised; the other way round, a handler asking for
      // the state would get the old one.
      ApplyAutoCheck(*w, *d);
      RaiseNotice(*w, BN_CLICKED);
      return true;  // the notice goes out as the lock is released, before this returns
    }
  }
  // Posting does not wait: for a push button, Click returns before the receiver has acted, unlike
  // the notice above on the button's own thread.
  if (style & BS_HELP)
    WinPostMsg(frame, WM_HELP, MPFROMSHORT(static_cast<int>(id)), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
  else
    WinPostMsg(owner, WM_COMMAND, MPFROMSHORT(static_cast<int>(id)), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
  return true;
}

// Returns the previous state, or 0 when the handle is no button. It raises no notice and leaves
// the rest of a radio group alone, so a caller selecting one radio button has to clear the others
// itself.
ULONG SetCheck(HWND hwnd, ULONG state) {
  return WithControl<ButtonData>(hwnd, ULONG(0), [state](win::Window& w, ButtonData& d) {
    ULONG previous = d.check;
    // Anything above 2 is stored as 2, the indeterminate state.
    SetCheckLocked(w, d, std::min<ULONG>(state, 2));
    return previous;
  });
}

ULONG QueryCheck(HWND hwnd) {
  return WithControl<ButtonData>(hwnd, ULONG(0), [](win::Window&, ButtonData& d) { return d.check; });
}

LONG CheckedIndex(HWND hwnd) {
  desktop::Locked lock;
  auto w = win::Find(hwnd);
  if (!w) return -1;
  LONG index = 0;
  for (HWND h : GroupOf(*w)) {
    auto b = win::Find(h);
    auto* d = b ? DataOf<ButtonData>(*b) : nullptr;
    // Only radio buttons are counted, from 0: in a group of a check box, a clear radio button and
    // a checked one, the answer is 1. Any control of the group may be asked.
    if (!d || !IsRadio(b->style)) continue;
    if (d->check) return index;
    ++index;
  }
  return -1;
}

bool SetDefault(HWND hwnd, bool on) {
  return WithControl<ButtonData>(hwnd, false, [=](win::Window& w, ButtonData&) {
    if (!IsPush(w.style)) return false;
    if (on)
      if (std::vector<HWND>* siblings = desktop::ChildrenOf(w.parent))
        for (HWND h : *siblings) {
          auto s = win::Find(h);
          // The old default button loses its style first, so that at most one push button among
          // the siblings carries it. Turning the style off does not hand it to another button.
          if (s && h != hwnd && DataOf<ButtonData>(*s) && IsPush(s->style) && (s->style & BS_DEFAULT)) {
            s->style &= ~BS_DEFAULT;
            desktop::InvalidateWindow(*s, nullptr, false);
          }
        }
    ULONG style = on ? (w.style | BS_DEFAULT) : (w.style & ~BS_DEFAULT);
    if (style != w.style) {
      w.style = style;
      desktop::InvalidateWindow(w, nullptr, false);
    }
    return true;
  });
}

bool IsDefault(HWND hwnd) {
  return WithControl<ButtonData>(hwnd, false, [](win::Window& w, ButtonData&) { return (w.style & BS_DEFAULT) != 0; });
}

}  // namespace button

namespace testing {

std::optional<ButtonState> QueryButton(HWND hwnd) {
  return QueryControl<ButtonData>(hwnd, [](win::Window& w, ButtonData& d) {
    // The style bits are read as they are now, so the default flag reflects what SetDefault has
    // moved since creation.
    return ButtonState{KindOf(w.style), d.check, (w.style & BS_DEFAULT) != 0, (w.style & BS_HELP) != 0};
  });
}

}  // namespace testing

void RegisterButtonClass() { WinRegisterClass(0, WC_BUTTON, ButtonProc, 0, 0); }

void RegisterControlClasses() {
  RegisterStaticClass();
  RegisterButtonClass();
  RegisterEntryFieldClass();
  RegisterListBoxClass();
  RegisterComboBoxClass();
  RegisterMleClass();
  RegisterSliderClass();
  RegisterNotebookClass();
}

}  // namespace pl::controls
