// What the control classes share: their per-window data, notices, tab order, colours, key
// decoding and the drawing of fields, arrows and focus marks. Internal to the layer.
//
// Every control keeps its state in a ControlData subclass in Window::extension, guarded by the
// desktop lock. Requests from any thread change that state directly under the lock and are
// complete when they return (platform.md 3.8); only notices travel as messages.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/geometry.h"
#include "platform/base/types.h"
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

bool CallerOwns(const win::Window& w);

// Under the lock. Raises a notice WM_CONTROL(MPFROM2SHORT(id, code), control): it reaches the
// control's own handlers first (where the class library attaches select handlers), then its
// owner. Sent on the control's thread, posted from any other, after the lock is released.
void RaiseNotice(win::Window& w, USHORT code);

// A control's procedure gets WM_CONTROL for its own notices: it passes them to its owner (its
// parent when it has none), sent on the same thread, posted across threads.
MRESULT PassNoticeToOwner(HWND control, MPARAM mp1, MPARAM mp2);

// Repaints at once when the caller owns the window, so a changed text shows before a pause
// that follows (platform.md 3.8). Call without the lock.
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
  // A character to insert: a printable byte typed without Ctrl or Alt.
  bool printable() const { return down && isChar && ch >= 32 && ch != 127 && !ctrl && !alt; }
};
Key KeyOf(MPARAM mp1, MPARAM mp2);

POINTL PointOf(MPARAM mp1);  // the window-relative position of a mouse message

// Presentation colours as 0x00RRGGBB: the RGB parameter, else the SYSCLR_ index parameter,
// else the fallback. Inherit::Yes also looks at the owner chain (a dialog's colours).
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
