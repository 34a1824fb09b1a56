/*
 * Builds the pop-up menu from its resource; PositionWindow then shows it where asked.
 */
#include "viewer/popup_menu.h"

PopupMenu::PopupMenu(IWindow* owner) : IPopUpMenu(IResourceId(POPUP_MENU_ID), owner), pOwner(owner) {
  IFUNCTRACE_DEVELOP();
}

PopupMenu::~PopupMenu() { IFUNCTRACE_DEVELOP(); }

void PopupMenu::PositionWindow(IPoint where) { show(where); }
