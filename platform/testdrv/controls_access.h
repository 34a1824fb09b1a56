// The test driver's access to controls: their state as the user sees it, and input as a user
// gives it (clicking list items, choosing from a combo box, dragging a slider's arm, turning
// notebook pages). Positions are found from the controls' own layout, so a test clicks where a
// user would. Each driving call injects its input and waits until the program is idle again.
#pragma once

#include <optional>
#include <string>

#include "platform/controls/controls_testing.h"
#include "platform/testdrv/driver.h"

namespace pl::testdrv {

using ButtonState = pl::controls::testing::ButtonState;
using EntryState = pl::controls::testing::EntryState;
using ListState = pl::controls::testing::ListState;
using ComboState = pl::controls::testing::ComboState;
using MleState = pl::controls::testing::MleState;
using SliderState = pl::controls::testing::SliderState;
using NotebookPage = pl::controls::testing::NotebookPage;
using NotebookState = pl::controls::testing::NotebookState;
using ScrollArrow = pl::controls::testing::ScrollArrow;

class ControlsAccess {
 public:
  explicit ControlsAccess(Driver& driver) : d_(driver) {}

  // Reading. Each is empty for a window that is not a control of that kind.
  std::optional<ButtonState> Button(HWND button) const;
  bool IsChecked(HWND button) const;  // check boxes and radio buttons
  std::optional<EntryState> Entry(HWND field) const;
  std::optional<ListState> List(HWND list) const;
  std::optional<ComboState> Combo(HWND combo) const;
  std::optional<MleState> Mle(HWND mle) const;
  std::optional<SliderState> Slider(HWND slider) const;
  std::optional<NotebookState> Notebook(HWND book) const;
  // A presentation colour as the control uses it (its own, else inherited from its owners).
  std::optional<uint32_t> PresColor(HWND hwnd, ULONG id) const;

  // Input at a point of a control (its own coordinates).
  bool ClickAt(HWND hwnd, int32_t x, int32_t y, int button = 1, unsigned mods = 0);
  bool DoubleClickAt(HWND hwnd, int32_t x, int32_t y);
  // Button 1 pressed at (x0, y0), moved to (x1, y1) in a few steps, released there.
  bool Drag(HWND hwnd, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

  // Clicks an item of a list box, scrolling it into view with the scroll-bar arrows first.
  bool ClickListItem(HWND list, LONG index, unsigned mods = 0);
  bool DoubleClickListItem(HWND list, LONG index);
  bool ClickScrollArrow(HWND listOrMle, ScrollArrow arrow);
  // Clicks an entry field before the character at `index` (its length: after the last).
  bool ClickEntryAt(HWND field, size_t index);
  // Opens the drop-down list with its button and clicks the item (scrolling the list).
  bool ChooseComboItem(HWND combo, LONG index);
  bool ClickComboButton(HWND combo);
  // Drags the slider's arm to the tick.
  bool DragSliderArm(HWND slider, LONG tick);
  bool ClickSliderArrow(HWND slider, bool right);
  // Clicks the tab of a page (its major tab, or a minor tab of the shown section).
  bool ClickNotebookTab(HWND book, ULONG page);
  bool ClickNotebookTurnButton(HWND book, bool next);

 private:
  bool toDesktop(HWND hwnd, int32_t& x, int32_t& y) const;
  Driver& d_;
};

}  // namespace pl::testdrv
