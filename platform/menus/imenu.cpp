/*
 * Turns menu messages into virtual calls and keeps a pop-up's item states in a private copy,
 * menu_, from which show() builds a new menu window. An enable or disable goes to that copy and,
 * while the window is open, to the window as well; isItemEnabled() asks the open window first.
 * hwnd_ keeps its value after the menu closes, so IsMenuOpen is asked before it is used.
 */
#include "platform/menus/imenu.h"

#include "platform/desktop/input.h"
#include "platform/menus/pmmenu.h"
#include "platform/desktop/iwindow.h"
#include "platform/base/messages.h"

IBase::Boolean IMenuHandler::dispatchHandlerEvent(IEvent& event) {
  switch (event.eventId()) {
    case WM_CONTEXTMENU: {
      IMenuEvent me(event);
      return makePopUpMenu(me);
    }
    case WM_MENUSELECT: {
      if (event.parameter1().number1() == 0xFFFF) return false;
      IMenuEvent me(event);
      return menuSelected(me);
    }
    case WM_MENUEND: {
      IMenuEvent me(event);
      menuEnded(me);
      return false;
    }
  }
  return false;
}

IPopUpMenu::IPopUpMenu(const IResourceId& id, IWindow* owner) : owner_(owner) {
  // An id without a menu resource leaves menu_ empty; nothing is thrown here.
  if (auto menu = pl::res::FindMenu(id.id())) menu_ = *menu;
}

IPopUpMenu::~IPopUpMenu() {
  if (hwnd_ && pl::menus::IsMenuOpen(hwnd_)) pl::menus::CloseMenu(hwnd_);
}

IPopUpMenu& IPopUpMenu::enableItem(unsigned long id, bool enable) {
  for (auto& item : menu_.items)
    if (item.id == id) item.attribute = static_cast<USHORT>(enable ? item.attribute & ~MIA_DISABLED : item.attribute | MIA_DISABLED);
  if (hwnd_ && pl::menus::IsMenuOpen(hwnd_)) pl::menus::SetItemEnabled(hwnd_, static_cast<USHORT>(id), enable);
  return *this;
}

bool IPopUpMenu::isItemEnabled(unsigned long id) const {
  if (hwnd_ && pl::menus::IsMenuOpen(hwnd_)) return pl::menus::IsItemEnabled(hwnd_, static_cast<USHORT>(id));
  for (const auto& item : menu_.items)
    if (item.id == id) return !(item.attribute & MIA_DISABLED);
  return false;
}

IPopUpMenu& IPopUpMenu::show(const IPoint& where) {
  if (!owner_) return *this;
  if (hwnd_ && pl::menus::IsMenuOpen(hwnd_)) pl::menus::CloseMenu(hwnd_);
  // ShowPopupMenu checks the buttons again once the menu is up, so this only says a release may be
  // due.
  const bool held = pl::desktop::IsButtonDown(1) || pl::desktop::IsButtonDown(2);
  hwnd_ = pl::menus::ShowPopupMenu(static_cast<HWND>(owner_->handle()), menu_, where.x(), where.y(), held, false);
  return *this;
}
