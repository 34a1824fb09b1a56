/*
 * Looks up the control id of a selection notice in a fixed table and replays that row's
 * ClickButton calls on the owner dialog.
 */
#include "shell/services/button_select_handler.h"

namespace {

struct Call {
  BUTTON_ID button;
  BUTTON_STATE state;
};

struct Selection {
  unsigned long controlId;
  // Says how many entries of calls are in use. A pair fills two of the five and the other three
  // are zero-filled, so replaying past count would make calls nobody listed.
  int count;
  Call calls[5];  // in the order made
};

constexpr BUTTON_STATE ON = BUTTON_SELECTED;
constexpr BUTTON_STATE OFF = BUTTON_DESELECTED;

// The filter dialog's radio buttons (the handler bases' table of calls). The kernel-size and
// region pairs select first; the five filter kinds deselect the others first.
const Selection kSelections[] = {
    {2812, 2, {{BUTTON_3X3, ON}, {BUTTON_5X5, OFF}}},
    {2814, 2, {{BUTTON_5X5, ON}, {BUTTON_3X3, OFF}}},
    {2822, 5, {{BUTTON_MEXICAN_HAT, OFF}, {BUTTON_CONTRAST, OFF}, {BUTTON_NNT, OFF}, {BUTTON_USER_DEFINED, OFF}, {BUTTON_SOBEL, ON}}},
    {2824, 5, {{BUTTON_SOBEL, OFF}, {BUTTON_CONTRAST, OFF}, {BUTTON_NNT, OFF}, {BUTTON_USER_DEFINED, OFF}, {BUTTON_MEXICAN_HAT, ON}}},
    {2825, 5, {{BUTTON_SOBEL, OFF}, {BUTTON_MEXICAN_HAT, OFF}, {BUTTON_NNT, OFF}, {BUTTON_USER_DEFINED, OFF}, {BUTTON_CONTRAST, ON}}},
    {2826, 5, {{BUTTON_SOBEL, OFF}, {BUTTON_MEXICAN_HAT, OFF}, {BUTTON_CONTRAST, OFF}, {BUTTON_USER_DEFINED, OFF}, {BUTTON_NNT, ON}}},
    {2828, 5, {{BUTTON_SOBEL, OFF}, {BUTTON_MEXICAN_HAT, OFF}, {BUTTON_CONTRAST, OFF}, {BUTTON_NNT, OFF}, {BUTTON_USER_DEFINED, ON}}},
    {2832, 2, {{BUTTON_ENTIRE_IMAGE, ON}, {BUTTON_SELECT_REGION, OFF}}},
    {2834, 2, {{BUTTON_ENTIRE_IMAGE, OFF}, {BUTTON_SELECT_REGION, ON}}},
};

}  // namespace

ButtonSelectHandler::ButtonSelectHandler(IWindow* owner) : pOwner(owner) { IFUNCTRACE_DEVELOP(); }

ButtonSelectHandler::~ButtonSelectHandler() { IFUNCTRACE_DEVELOP(); }

// False leaves the enter event to further handling; the table serves selection alone.
IBase::Boolean ButtonSelectHandler::enter(IControlEvent&) { return false; }

IBase::Boolean ButtonSelectHandler::selected(IControlEvent& event) {
  IFUNCTRACE_DEVELOP();
  // Control 2822, for example, makes five calls in row order: four deselections, then BUTTON_SOBEL
  // on.
  for (const Selection& s : kSelections) {
    if (s.controlId != event.controlId()) continue;
    // The cast gives null when the owner is not a FilterButtons; the calls are then skipped, yet
    // the notice still counts as handled.
    if (auto* dialog = dynamic_cast<FilterButtons*>(pOwner))
      for (int i = 0; i < s.count; ++i) dialog->ClickButton(s.calls[i].button, s.calls[i].state);
    return true;
  }
  return false;
}
