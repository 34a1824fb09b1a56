// The image window's pop-up menu, from menu resource 1020, owned by the window.
#pragma once

#include "platform/iclui.h"

inline constexpr unsigned long POPUP_MENU_ID = 1020;

// The items of menu 1020, in menu order.
inline constexpr long MENU_WHO_AM_I = 206;
inline constexpr long MENU_SELECT_PALETTE = 154;
inline constexpr long MENU_SELECT_FILTER = 158;
inline constexpr long MENU_NNT_TRAINING = 159;     // always disabled
inline constexpr long MENU_ATTACH_NOTE = 216;
inline constexpr long MENU_CALIBRATION = 180;      // always disabled
inline constexpr long MENU_COPY_TO_CLIPBOARD = 160;
inline constexpr long MENU_PRINT_IMAGE = 168;
inline constexpr long MENU_SAVE_TO_FILE = 164;
inline constexpr long MENU_ZOOM = 196;             // always disabled
inline constexpr long MENU_TOGGLE_GRID = 202;

class PopupMenu : public IPopUpMenu {
 public:
  explicit PopupMenu(IWindow* owner);
  ~PopupMenu() override;

  // Shows the menu with its top-left corner at the point, in the owner's coordinates.
  void PositionWindow(IPoint where);

 private:
  IWindow* pOwner;
};
