// The filter dialog's nine radio buttons as the selection handler names them, and the one call
// it makes on the dialog, which the filter dialog (`Filters`) implements.
#pragma once

// The radio buttons, in the order of the dialog's table.
enum BUTTON_ID {
  BUTTON_3X3,
  BUTTON_5X5,
  BUTTON_SOBEL,
  BUTTON_MEXICAN_HAT,
  BUTTON_CONTRAST,
  BUTTON_NNT,
  BUTTON_USER_DEFINED,
  BUTTON_ENTIRE_IMAGE,
  BUTTON_SELECT_REGION,
};

// Any value other than BUTTON_SELECTED deselects.
enum BUTTON_STATE {
  BUTTON_SELECTED = 1,
  BUTTON_DESELECTED = 2,
};

// What `ButtonSelectHandler` calls on the dialog that owns the buttons.
class FilterButtons {
 public:
  virtual ~FilterButtons() = default;
  // Sets or clears the button's check mark and, for some, changes the visible options.
  virtual void ClickButton(BUTTON_ID button, BUTTON_STATE state) = 0;
};
