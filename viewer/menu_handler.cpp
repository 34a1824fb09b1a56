#include "viewer/menu_handler.h"

#include "shell/services/taveno.h"

MenuHandler::MenuHandler(IWindow* window) : pWindow(window) {
  IFUNCTRACE_DEVELOP();
  handleEventsFor(pWindow);
}

MenuHandler::~MenuHandler() {
  IFUNCTRACE_DEVELOP();
  stopHandlingEventsFor(pWindow);
}

// The true answers keep the platform's default processing of these messages from running; the
// window still sees WM_MENUEND (the menu handler never stops the chain for it).
IBase::Boolean MenuHandler::PopUpMenuRequested(IMenuEvent&) { return true; }

IBase::Boolean MenuHandler::MenuItemSelected(IMenuEvent& event) {
  pWindow->postEvent(WM_USER_MENU_ITEM_SELECTED, event.menuItemId(), 0);
  return true;
}

IBase::Boolean MenuHandler::MenuEnded(IMenuEvent&) { return true; }
