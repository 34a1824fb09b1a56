// Snapshots of control state and the places a user would click, for the test driver
// (platform/testdrv/controls_access.h). Coordinates are the control's own (lower-left origin).
// Internal to the layer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/base/types.h"

namespace pl::controls::testing {

struct ButtonState {
  ULONG kind = 0;  // BS_PUSHBUTTON, BS_AUTOCHECKBOX, BS_AUTORADIOBUTTON, ...
  ULONG check = 0;
  bool isDefault = false;
  bool help = false;
};
std::optional<ButtonState> QueryButton(HWND button);

struct EntryState {
  std::string text;
  ULONG limit = 0;
  bool readOnly = false;
  size_t caret = 0, anchor = 0;  // the selection runs between them
  size_t firstVisible = 0;
};
std::optional<EntryState> QueryEntry(HWND field);
bool EntryCaretX(HWND field, size_t index, int32_t& x);  // where a click puts the caret before `index`

struct ListState {
  std::vector<std::string> items;
  std::vector<LONG> selected;  // in list order
  LONG top = 0;                // the first item shown
  LONG cursor = -1;            // the item with the keyboard cursor
  LONG visibleRows = 0;
  int32_t horizontalOffset = 0;  // pels scrolled to the left
  bool multiple = false;
};
std::optional<ListState> QueryList(HWND listOrCombo);
bool ListItemRect(HWND list, LONG index, pl::Rect& out);  // false when not in view
enum class ScrollArrow { Up, Down, Left, Right };
bool ListScrollArrowRect(HWND list, ScrollArrow arrow, pl::Rect& out);

struct ComboState {
  ListState list;
  std::string text;  // the field: the selected item's text
  bool listShowing = false;
};
std::optional<ComboState> QueryCombo(HWND combo);
bool ComboButtonRect(HWND combo, pl::Rect& out);
// An item of the open drop-down list, in desktop coordinates.
bool ComboListItemRect(HWND combo, LONG index, pl::Rect& out);

struct MleState {
  std::string text;
  size_t limit = 0;
  bool readOnly = false, wordWrap = false;
  size_t caret = 0, anchor = 0;
  LONG topLine = 0, lineCount = 0, visibleLines = 0;
  int32_t horizontalOffset = 0;
  std::vector<std::string> lines;  // the display lines as shown (CR left out)
};
std::optional<MleState> QueryMle(HWND mle);
bool MleScrollArrowRect(HWND mle, ScrollArrow arrow, pl::Rect& out);

struct SliderState {
  LONG increments = 0;
  LONG arm = 0;
  std::vector<std::string> tickTexts;
  std::vector<LONG> tickLengths;
};
std::optional<SliderState> QuerySlider(HWND slider);
bool SliderArmRect(HWND slider, pl::Rect& out);
bool SliderTickX(HWND slider, LONG tick, int32_t& x);
bool SliderButtonRect(HWND slider, bool right, pl::Rect& out);

struct NotebookPage {
  ULONG id = 0;
  USHORT attributes = 0;  // BKA_MAJOR, BKA_MINOR, BKA_AUTOPAGESIZE, BKA_STATUSTEXTON
  std::string tabText, statusText;
  HWND window = 0;
};
struct NotebookState {
  std::vector<NotebookPage> pages;  // in notebook order
  ULONG top = 0;
  pl::Rect pageRect;  // in the notebook's coordinates
  SIZEL majorTab{0, 0}, minorTab{0, 0};
  uint32_t pageColor = 0, majorColor = 0, minorColor = 0;
};
std::optional<NotebookState> QueryNotebook(HWND book);
bool NotebookTabRect(HWND book, ULONG page, pl::Rect& out);  // false when the page has no tab in view
bool NotebookTurnButtonRect(HWND book, bool next, pl::Rect& out);

}  // namespace pl::controls::testing
