// The image window's menu handler while its pop-up menu is open: a chosen item becomes
// WM_USER_MENU_ITEM_SELECTED posted to the window, which acts on it in its own handler.
#pragma once

#include "platform/iclui.h"

class MenuHandler : public IMenuHandler {
 public:
  explicit MenuHandler(IWindow* window);
  ~MenuHandler() override;

  Boolean PopUpMenuRequested(IMenuEvent& event);
  Boolean MenuItemSelected(IMenuEvent& event);
  Boolean MenuEnded(IMenuEvent& event);

 protected:
  Boolean makePopUpMenu(IMenuEvent& event) override { return PopUpMenuRequested(event); }
  Boolean menuSelected(IMenuEvent& event) override { return MenuItemSelected(event); }
  Boolean menuEnded(IMenuEvent& event) override { return MenuEnded(event); }

 private:
  IWindow* pWindow;
};
