/*
 * Reads the state of controls and drives them with injected mouse input. Reads go straight to the
 * controls' testing queries. A click or drag asks the control's own layout for a rectangle or an x
 * position, turns the point into desktop coordinates and waits for idle after the input. The y
 * axis grows upwards, so a rectangle's y is its bottom edge. A driving call gives false when a
 * window, item or part is not found; true says that the input was injected, not that the control
 * reacted as hoped.
 */
#include "platform/testdrv/controls_access.h"

#include "platform/controls/controls_api.h"
#include "platform/controls/pmcontrols.h"
#include "platform/desktop/input.h"
#include "platform/desktop/pmdesktop.h"

namespace pl::testdrv {

namespace ct = pl::controls::testing;

namespace {


// Halves are rounded down: x 10 and cx 5 give 12.
int32_t MidX(const pl::Rect& r) { return r.x + r.cx / 2; }
int32_t MidY(const pl::Rect& r) { return r.y + r.cy / 2; }

}  // namespace

std::optional<ButtonState> ControlsAccess::Button(HWND button) const { return ct::QueryButton(button); }

bool ControlsAccess::IsChecked(HWND button) const {
  auto s = ct::QueryButton(button);
  // Only the value 1 counts as checked; another check value, or a window that is not a button,
  // gives false.
  return s && s->check == 1;
}

std::optional<EntryState> ControlsAccess::Entry(HWND field) const { return ct::QueryEntry(field); }
std::optional<ListState> ControlsAccess::List(HWND list) const { return ct::QueryList(list); }
std::optional<ComboState> ControlsAccess::Combo(HWND combo) const { return ct::QueryCombo(combo); }
std::optional<MleState> ControlsAccess::Mle(HWND mle) const { return ct::QueryMle(mle); }
std::optional<SliderState> ControlsAccess::Slider(HWND slider) const { return ct::QuerySlider(slider); }
std::optional<NotebookState> ControlsAccess::Notebook(HWND book) const { return ct::QueryNotebook(book); }

std::optional<uint32_t> ControlsAccess::PresColor(HWND hwnd, ULONG id) const {
  ULONG value = 0;
  // The call returns the number of bytes stored, so 0 means that no value was found. With no flags
  // set, the search goes on from the window to its owners.
  if (!WinQueryPresParam(hwnd, id, 0, nullptr, sizeof value, &value, 0)) return std::nullopt;
  return value;
}

// Changes x and y in place and leaves them alone on failure. With the window at (100, 50), the
// point (8, 10) becomes (108, 60).
bool ControlsAccess::toDesktop(HWND hwnd, int32_t& x, int32_t& y) const {
  auto info = d_.Info(hwnd);
  if (!info) return false;
  x += info->rect.x;
  y += info->rect.y;
  return true;
}

bool ControlsAccess::ClickAt(HWND hwnd, int32_t x, int32_t y, int button, unsigned mods) {
  if (!toDesktop(hwnd, x, y)) return false;
  d_.Click(x, y, button, mods);
  d_.WaitIdle();
  return true;
}

bool ControlsAccess::DoubleClickAt(HWND hwnd, int32_t x, int32_t y) {
  if (!toDesktop(hwnd, x, y)) return false;
  d_.DoubleClick(x, y);
  d_.WaitIdle();
  return true;
}

bool ControlsAccess::Drag(HWND hwnd, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // Both ends are converted before anything is injected, so a missing window cannot leave the
  // button pressed halfway through a drag.
  if (!toDesktop(hwnd, x0, y0) || !toDesktop(hwnd, x1, y1)) return false;
  constexpr int kSteps = 4;
  // The press starts a new count, so it does not pair with an earlier click into a double click.
  pl::desktop::ResetClickTracking();
  pl::desktop::InjectPointerMove(x0, y0);
  pl::desktop::InjectButton(1, true, x0, y0);
  // At a hand's pace: each step is handled before the next, as the pointer moves on a screen.
  d_.WaitIdle();
  for (int i = 1; i <= kSteps; ++i) {
    // Multiplying before dividing makes the last step land exactly on the end point: from 10 to 20
    // the steps are 12, 15, 17 and 20.
    pl::desktop::InjectPointerMove(x0 + (x1 - x0) * i / kSteps, y0 + (y1 - y0) * i / kSteps);
    d_.WaitIdle();
  }
  pl::desktop::InjectButton(1, false, x1, y1);
  d_.WaitIdle();
  return true;
}

bool ControlsAccess::ClickScrollArrow(HWND hwnd, ScrollArrow arrow) {
  pl::Rect r;
  // One call serves both kinds of control: the MLE is asked only when the list box query gives no
  // rectangle.
  if (!ct::ListScrollArrowRect(hwnd, arrow, r) && !ct::MleScrollArrowRect(hwnd, arrow, r)) return false;
  return ClickAt(hwnd, MidX(r), MidY(r));
}

bool ControlsAccess::ClickListItem(HWND list, LONG index, unsigned mods) {
  auto s = ct::QueryList(list);
  if (!s || index < 0 || index >= static_cast<LONG>(s->items.size())) return false;
  // Scroll as a user would, one arrow click per line, until the item is in view.
  pl::Rect r;
  // The rectangle query fails while the item is out of view. The guard ends the loop if scrolling
  // does not help: 3 items allow at most 4 arrow clicks.
  for (size_t guard = 0; !ct::ListItemRect(list, index, r) && guard <= s->items.size(); ++guard) {
    auto now = ct::QueryList(list);
    // The top line is read afresh each round. With top at 5, item 2 needs the up arrow and item 9
    // the down arrow.
    if (!now || !ClickScrollArrow(list, index < now->top ? ScrollArrow::Up : ScrollArrow::Down)) return false;
  }
  // The loop also ends when the guard runs out, so the item may still be out of view here.
  if (!ct::ListItemRect(list, index, r)) return false;
  return ClickAt(list, r.x + 8, MidY(r), 1, mods);
}

bool ControlsAccess::DoubleClickListItem(HWND list, LONG index) {
  if (!ClickListItem(list, index)) return false;  // into view, and the first press
  pl::Rect r;
  if (!ct::ListItemRect(list, index, r)) return false;
  // DoubleClick resets the click tracking and injects two presses of its own, so the list gets a
  // single click and then a complete double click.
  return DoubleClickAt(list, r.x + 8, MidY(r));
}

bool ControlsAccess::ClickEntryAt(HWND field, size_t index) {
  int32_t x = 0;
  if (!ct::EntryCaretX(field, index, x)) return false;
  auto info = d_.Info(field);
  // The height is halved without adding the field's position, because ClickAt expects the field's
  // own coordinates and converts them.
  return info && ClickAt(field, x, info->rect.cy / 2);
}

bool ControlsAccess::ClickComboButton(HWND combo) {
  pl::Rect r;
  return ct::ComboButtonRect(combo, r) && ClickAt(combo, MidX(r), MidY(r));
}

bool ControlsAccess::ChooseComboItem(HWND combo, LONG index) {
  auto s = ct::QueryCombo(combo);
  if (!s || index < 0 || index >= static_cast<LONG>(s->list.items.size())) return false;
  // A list that is already down is left as it is; the button is clicked only to open it.
  if (!s->listShowing && !ClickComboButton(combo)) return false;
  pl::Rect r;
  for (size_t guard = 0; !ct::ComboListItemRect(combo, index, r) && guard <= s->list.items.size(); ++guard) {
    // Scroll the dropped list with its arrows: they sit at the list's right edge.
    HWND popup = pl::controls::combo::ListWindow(combo);
    auto info = popup ? d_.Info(popup) : std::nullopt;
    auto now = ct::QueryCombo(combo);
    if (!info || !now) return false;
    bool up = index < now->list.top;
    int32_t x = info->rect.right() - 8;
    // With y at 100 and a height of 80 the top is 180, so the up arrow is clicked at 172 and the
    // down arrow at 108.
    int32_t y = up ? info->rect.top() - 8 : info->rect.y + 8;
    d_.Click(x, y);
    d_.WaitIdle();
  }
  if (!ct::ComboListItemRect(combo, index, r)) return false;
  // This rectangle is already in desktop coordinates, unlike the one for a plain list item, so the
  // click goes to the driver without toDesktop.
  d_.Click(r.x + 8, MidY(r));
  d_.WaitIdle();
  return true;
}

bool ControlsAccess::DragSliderArm(HWND slider, LONG tick) {
  pl::Rect arm;
  int32_t x = 0;
  if (!ct::SliderArmRect(slider, arm) || !ct::SliderTickX(slider, tick, x)) return false;
  // Both ends share the arm's middle height, so the drag is purely horizontal.
  return Drag(slider, MidX(arm), MidY(arm), x, MidY(arm));
}

bool ControlsAccess::ClickSliderArrow(HWND slider, bool right) {
  pl::Rect r;
  return ct::SliderButtonRect(slider, right, r) && ClickAt(slider, MidX(r), MidY(r));
}

bool ControlsAccess::ClickNotebookTab(HWND book, ULONG page) {
  pl::Rect r;
  return ct::NotebookTabRect(book, page, r) && ClickAt(book, MidX(r), MidY(r));
}

bool ControlsAccess::ClickNotebookTurnButton(HWND book, bool next) {
  pl::Rect r;
  return ct::NotebookTurnButtonRect(book, next, r) && ClickAt(book, MidX(r), MidY(r));
}

}  // namespace pl::testdrv
