// What the control classes share: their per-window data and the way into it, painting from a
// snapshot, notices, the messages every control answers alike, tab order, colours, key decoding,
// mouse capture and the drawing of fields, arrows and focus marks. Internal to the layer.
//
// Every control keeps its state in a ControlData subclass in Window::extension, guarded by the
// desktop lock. Requests from any thread change that state directly under the lock and are
// complete when they return; only notices travel as messages.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/base/geometry.h"
#include "platform/base/types.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/win/window_table.h"

namespace pl::controls {

// The sequence orders the controls of one parent as they were made: tab order and radio groups
// follow it, whatever z-order the maker chose.
uint64_t NextSequence();

struct ControlData : win::WindowExtension {
  uint64_t sequence = NextSequence();
};

template <class T>
T* DataOf(win::Window& w) {
  return dynamic_cast<T*>(w.extension.get());
}

// The window and its data of class T, under a held lock; null when either is missing.
template <class T>
T* Lookup(HWND hwnd, std::shared_ptr<win::Window>& out) {
  out = win::Find(hwnd);
  return out ? DataOf<T>(*out) : nullptr;
}

// Takes the lock and runs f(window, data) for a control whose data is of class T: the one way
// in for requests and queries. `fallback` for a stale handle or a window of another class.
template <class T, class R, class F>
R WithControl(HWND hwnd, R fallback, F&& f) {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  T* d = Lookup<T>(hwnd, w);
  if (!d) return fallback;
  return f(*w, *d);
}

// The same for a query whose answer may be missing: empty for a stale handle or a window of
// another class.
template <class T, class F>
auto QueryControl(HWND hwnd, F&& f) -> std::optional<std::invoke_result_t<F&, win::Window&, T&>> {
  desktop::Locked lock;
  std::shared_ptr<win::Window> w;
  T* d = Lookup<T>(hwnd, w);
  if (!d) return std::nullopt;
  return f(*w, *d);
}

// WM_CREATE: the window gets the control data make(window) returns, under the lock.
template <class F>
void AttachData(HWND hwnd, F&& make) {
  desktop::Locked lock;
  if (auto w = win::Find(hwnd)) w->extension = make(*w);
}

// What every control's paint reads of its window, under the lock: its rectangle at the origin,
// its style, whether it is enabled and whether it has the focus.
struct WindowLook {
  pl::Rect r;
  ULONG style = 0;
  bool enabled = true, focused = false;
};
WindowLook LookOf(const win::Window& w);

// WM_PAINT of a control: snapshot(window, data) copies what the drawing needs under the lock;
// draw(hps, copy) paints it with the lock released. A stale handle paints nothing.
template <class T, class Snapshot, class Draw>
void PaintControl(HWND hwnd, Snapshot&& snapshot, Draw&& draw) {
  HPS hps = WinBeginPaint(hwnd, 0, nullptr);
  std::optional<std::invoke_result_t<Snapshot&, win::Window&, T&>> view;
  {
    desktop::Locked lock;
    std::shared_ptr<win::Window> w;
    if (T* d = Lookup<T>(hwnd, w)) view.emplace(snapshot(*w, *d));
  }
  if (view) draw(hps, *view);
  WinEndPaint(hps);
}

// The caret of a text control and the selection that runs between the anchor and it.
struct TextSelection {
  size_t caret = 0;
  size_t anchor = 0;
  size_t selFirst() const { return std::min(anchor, caret); }
  size_t selEnd() const { return std::max(anchor, caret); }
};

bool CallerOwns(const win::Window& w);

// Under the lock. Raises a notice WM_CONTROL(MPFROM2SHORT(id, code), control): it reaches the
// control's own handlers first (where the class library attaches select handlers), then its
// owner. Sent on the control's thread, posted from any other, after the lock is released.
void RaiseNotice(win::Window& w, USHORT code);

// A control's procedure gets WM_CONTROL for its own notices: it passes them to its owner (its
// parent when it has none), sent on the same thread, posted across threads.
MRESULT PassNoticeToOwner(HWND control, MPARAM mp1, MPARAM mp2);

// What every control does with these messages: a change of focus or of the enabled state
// repaints it, its notices go on to its owner (PassNoticeToOwner); the rest is WinDefWindowProc's.
MRESULT DefControlProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// What one control class does with the messages every control gets; a hook left null takes the
// common answer. ControlProc runs the one switch over them for every class:
//   WM_CREATE create(hwnd, mp1), then 0;   WM_PAINT paint(hwnd), then 0;
//   button 1 down, double click and up: mouse(hwnd, msg, mp1, mp2);
//   WM_MOUSEMOVE: mouse while the control holds the mouse (always with movesToMouse), else the
//     control's pointer (`pointer`, an SPTR_ value) over it, else the default;
//   WM_CHAR key(hwnd, mp1, mp2);   WM_SIZE size(hwnd), then 0;
//   WM_SETFOCUS focus(hwnd, gained), then the common repaint;
//   any other message: own(hwnd, msg, mp1, mp2, taken) first (it clears `taken` for a message
//     that is not its own), then DefControlProc.
struct ControlHooks {
  void (*create)(HWND, MPARAM) = nullptr;
  void (*paint)(HWND) = nullptr;
  MRESULT (*mouse)(HWND, ULONG, MPARAM, MPARAM) = nullptr;
  bool movesToMouse = false;
  LONG pointer = 0;
  MRESULT (*key)(HWND, MPARAM, MPARAM) = nullptr;
  void (*size)(HWND) = nullptr;
  void (*focus)(HWND, bool) = nullptr;
  MRESULT (*own)(HWND, ULONG, MPARAM, MPARAM, bool&) = nullptr;
};
MRESULT ControlProc(const ControlHooks& hooks, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Repaints at once when the caller owns the window, so a changed text shows before a pause
// that follows. Call without the lock.
void RepaintIfOwner(HWND hwnd);

// The next (or previous) tab stop among the control's siblings: visible, enabled controls
// with WS_TABSTOP, in the order they were made, wrapping round. 0 when there is none.
HWND NextTabStop(HWND from, bool forward);

// Tab and Shift+Tab (back tab) move the focus to the next or previous tab stop. True when the
// key was one of them (key-downs and key-ups alike, so that neither reaches the owner).
bool HandleTabKey(HWND hwnd, MPARAM mp1, MPARAM mp2);

// A WM_CHAR decoded.
struct Key {
  bool down = false;
  bool isVirtual = false;
  unsigned vk = 0;
  bool isChar = false;
  unsigned char ch = 0;
  bool shift = false, ctrl = false, alt = false;
  // A printable byte typed without Ctrl or Alt, its key-down or its key-up.
  bool typedChar() const { return isChar && ch >= 32 && ch != 127 && !ctrl && !alt; }
  // A character to insert: the key-down of a typed character.
  bool printable() const { return down && typedChar(); }
};
Key KeyOf(MPARAM mp1, MPARAM mp2);

POINTL PointOf(MPARAM mp1);  // the window-relative position of a mouse message

// What a mouse message asks of the focus and the mouse capture, done after the lock is
// released (both notify other windows).
struct MouseGrab {
  bool focus = false;    // the control takes the focus, unless it has it
  bool capture = false;  // the control takes the mouse
  bool release = false;  // the control gives the mouse back, if it holds it
  void apply(HWND hwnd) const;
};
void ReleaseCapture(HWND hwnd);  // if the control holds the mouse
// A press on a control that keeps the mouse until the release: the focus comes to it, or, when
// it is not to take the focus, its frame is activated.
void PressCapture(HWND hwnd, bool takeFocus);

// Copies a text to a caller's buffer of `size` bytes as PM's query messages do: cut to size - 1
// bytes and terminated. The bytes copied; nothing is written without a buffer or room.
size_t CopyToBuffer(const std::string& text, char* buffer, LONG size);

// Presentation colours as 0x00RRGGBB: the RGB parameter, else the SYSCLR_ index parameter,
// else the fallback. Inherit::Yes also looks up the parent chain (a dialog's colours).
enum class Inherit { No, Yes };
uint32_t PresColor(HWND hwnd, ULONG rgbId, ULONG indexId, Inherit inherit, uint32_t fallback);
uint32_t ForegroundColor(HWND hwnd, bool enabled);   // text: inherited, greyed when disabled
uint32_t DialogBackground(HWND hwnd);                // surfaces on a dialog: inherited, else grey
uint32_t FieldBackground(HWND hwnd, bool readOnly);  // fields: their own colour, else white (grey read-only)

inline constexpr uint32_t kWindow = 0xFFFFFF;  // field background (255, 255, 255)
inline constexpr uint32_t kWindowText = 0x000000;
inline constexpr int32_t kLineHeight = 16;  // the system font's maximum baseline extent

// Drawing in window coordinates.
void SunkenField(HPS hps, const pl::Rect& r);  // a field's two-ring sunken edge
void DottedFrame(HPS hps, const pl::Rect& r, uint32_t rgb);  // the focus mark
enum class Direction { Left, Right, Up, Down };
void Arrow(HPS hps, const pl::Rect& r, Direction d, uint32_t rgb);
void ArrowButton(HPS hps, const pl::Rect& r, Direction d, bool pressed, bool enabled);
// One line of text with its baseline placed for a row of kLineHeight pels at r.y, clipped to r.
void TextRow(HPS hps, const pl::Rect& r, const std::string& text, uint32_t rgb);
// The same for text that starts at x, which may lie left of the clip rectangle (a view
// scrolled sideways): characters that begin left of it are left out.
void TextRowClipped(HPS hps, int32_t x, int32_t rowY, const std::string& text, uint32_t rgb, const pl::Rect& clip);

// WinSetWindowText on the controls that keep their own text; false for any other window.
bool SetTextOfEntryField(HWND hwnd, PCSZ text);
bool SetTextOfMle(HWND hwnd, PCSZ text);
bool SetTextOfCombo(HWND hwnd, PCSZ text);

// Widths of the 256 byte values in the system font, measured once per use: text layout adds
// them up as GpiCharString moves the position.
struct CharWidths {
  CharWidths();
  int32_t operator[](unsigned char c) const { return width[c]; }
  int32_t of(const std::string& s, size_t from, size_t to) const;
  const int32_t* width;  // 256 entries
};

}  // namespace pl::controls
