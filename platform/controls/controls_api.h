// The requests of each control class, for the class library's wrappers and the test driver.
// Each runs on the calling thread under the desktop lock and is complete when it returns;
// notices it raises are sent on the control's own thread and posted from any other
// thread. Stale or wrong-class handles give the documented failure (false, 0, an
// empty value) and change nothing. Internal to the layer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/base/types.h"

namespace pl::controls {

void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEntryFieldClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();
void RegisterMleClass();
void RegisterSliderClass();
void RegisterNotebookClass();

// Buttons (push buttons, check boxes, radio buttons).
namespace button {
// As a user's click: an automatic check box toggles, an automatic radio button checks itself
// and clears the others of its group; then BN_CLICKED goes out (a push button posts WM_COMMAND,
// or WM_HELP to its frame with the help style). False for a disabled button.
bool Click(HWND button);
ULONG SetCheck(HWND button, ULONG state);  // the previous state
ULONG QueryCheck(HWND button);
LONG CheckedIndex(HWND button);  // the checked radio button's index in the group, -1 none
bool SetDefault(HWND button, bool on);  // on: the one default push button among its siblings
bool IsDefault(HWND button);
}  // namespace button

// Entry fields.
namespace entry {
// The text cut to the limit; EN_CHANGE when it changed. The caret goes to the start.
bool SetText(HWND field, const std::string& text);
std::string Text(HWND field);
bool SetLimit(HWND field, ULONG limit);  // cuts the text to the new limit
ULONG Limit(HWND field);
bool SetReadOnly(HWND field, bool on);
bool IsReadOnly(HWND field);
bool SetSelection(HWND field, size_t first, size_t end);  // end exclusive
}  // namespace entry

// List boxes and the lists of combo boxes: indices from 0, LIT_* as PM.
namespace list {
LONG Insert(HWND list, LONG index, const std::string& text);  // the index, or LIT_ERROR
LONG Delete(HWND list, LONG index);                           // items left, or LIT_ERROR
bool DeleteAll(HWND list);
LONG Count(HWND list);
bool SetItemText(HWND list, LONG index, const std::string& text);
std::optional<std::string> ItemText(HWND list, LONG index);
// Selects or deselects; in single selection selecting one deselects the rest. index LIT_NONE
// with on false deselects all. LN_SELECT (CBN_LBSELECT for a combo box) when it changed.
bool Select(HWND list, LONG index, bool on);
LONG NextSelected(HWND list, LONG after);  // after LIT_FIRST: the first; LIT_NONE when none
bool IsSelected(HWND list, LONG index);
bool SetTop(HWND list, LONG index);
LONG Top(HWND list);
}  // namespace list

// Combo boxes (drop-down lists).
namespace combo {
bool ShowList(HWND combo, bool show);
bool IsListShowing(HWND combo);
HWND ListWindow(HWND combo);  // the open drop-down list, 0 when closed
}  // namespace combo

// Multi-line edit fields.
namespace mle {
bool SetText(HWND mle, const std::string& text);  // cut to the limit
std::string Text(HWND mle);
size_t Length(HWND mle);
bool Append(HWND mle, const std::string& text);  // as much as the limit leaves room for
bool RemoveAll(HWND mle);
bool SetLimit(HWND mle, size_t limit);
size_t Limit(HWND mle);
bool SetReadOnly(HWND mle, bool on);
bool IsReadOnly(HWND mle);
bool SetWordWrap(HWND mle, bool on);
bool IsWordWrap(HWND mle);
}  // namespace mle

// Sliders.
namespace slider {
bool SetArm(HWND slider, LONG tick);  // a programmatic move: no notice
LONG Arm(HWND slider);                // -1 for a stale handle
LONG Increments(HWND slider);
bool SetIncrements(HWND slider, LONG increments);  // 1 .. 4096; the arm stays within them
bool SetTickText(HWND slider, LONG tick, const std::string& text);
std::string TickText(HWND slider, LONG tick);
bool SetTickLength(HWND slider, LONG tick, LONG length);  // tick -1: every tick
}  // namespace slider

// Notebooks. Page ids are unique in the process and never reused; 0 is none.
namespace notebook {
// Inserts a page: order BKA_FIRST, BKA_LAST, BKA_NEXT or BKA_PREV of `reference`; attributes
// BKA_MAJOR, BKA_MINOR, BKA_AUTOPAGESIZE, BKA_STATUSTEXTON. 0 when the reference is unknown.
ULONG InsertPage(HWND book, ULONG reference, USHORT attributes, USHORT order);
bool DeletePage(HWND book, ULONG page);
bool DeleteTabSection(HWND book, ULONG page);  // the page and the pages after it up to the next major tab
bool DeleteAll(HWND book);
bool Contains(HWND book, ULONG page);
bool SetPageWindow(HWND book, ULONG page, HWND window);
HWND PageWindow(HWND book, ULONG page);
bool SetTabText(HWND book, ULONG page, const std::string& text);
std::optional<std::string> TabText(HWND book, ULONG page);
bool SetStatusText(HWND book, ULONG page, const std::string& text);
bool TurnToPage(HWND book, ULONG page);
ULONG TopPage(HWND book);
// BKA_FIRST, BKA_LAST, BKA_NEXT, BKA_PREV (of `reference`) or BKA_TOP; 0 when there is none.
ULONG QueryPage(HWND book, ULONG reference, USHORT which);
LONG PageCount(HWND book);
bool SetTabSize(HWND book, bool major, LONG cx, LONG cy);
SIZEL TabSize(HWND book, bool major);
bool SetColor(HWND book, ULONG area, uint32_t rgb);  // BKA_BACKGROUND*COLOR
// The page rectangle of a notebook rectangle, or (toPage false) the notebook rectangle that
// shows a page of the given rectangle; both in the notebook's parent coordinates.
bool CalcPageRect(HWND book, pl::Rect& r, bool toPage);
}  // namespace notebook

}  // namespace pl::controls
