// The class library's pop-up menu and menu handler.
#pragma once

#include <memory>

#include "platform/base/ibase.h"
#include "platform/resources/resources.h"
#include "platform/win/igeometry.h"
#include "platform/win/ihandler.h"
#include "platform/win/iresource.h"

class IWindow;

// WM_CONTEXTMENU, WM_MENUSELECT and WM_MENUEND: the first parameter's low word is the item id.
class IMenuEvent : public IEvent {
 public:
  explicit IMenuEvent(const IEvent& e) : IEvent(e) {}
  unsigned long menuItemId() const { return parameter1().number1(); }
};

// WM_CONTEXTMENU to makePopUpMenu(), WM_MENUSELECT of a real item (an id other than 0xFFFF) to
// menuSelected(), WM_MENUEND to menuEnded(). The answer to WM_MENUEND never stops the chain:
// the window's other handlers still see the menu's end.
class IMenuHandler : public IHandler {
 public:
  Boolean dispatchHandlerEvent(IEvent& event) override;

 protected:
  virtual Boolean makePopUpMenu(IMenuEvent&) { return false; }
  virtual Boolean menuSelected(IMenuEvent&) { return false; }
  virtual Boolean menuEnded(IMenuEvent&) { return false; }
};

// A pop-up menu from a menu resource, for an owner window. Items can be enabled and disabled
// before and while it shows. show() returns at once; the menu then runs through the owner
// thread's dispatch and reports to the owner. Deleting an open menu closes it as Escape does.
class IPopUpMenu : public IBase {
 public:
  IPopUpMenu(const IResourceId& id, IWindow* owner);
  virtual ~IPopUpMenu();
  IPopUpMenu(const IPopUpMenu&) = delete;
  IPopUpMenu& operator=(const IPopUpMenu&) = delete;

  IPopUpMenu& enableItem(unsigned long id, bool enable = true);
  IPopUpMenu& disableItem(unsigned long id) { return enableItem(id, false); }
  bool isItemEnabled(unsigned long id) const;
  // The menu's top-left corner at the point, in the owner's coordinates, moved to stay on the
  // desktop. The release of a button held while it opens chooses nothing.
  IPopUpMenu& show(const IPoint& where);
  HWND handle() const { return hwnd_; }
  IWindow* owner() const { return owner_; }

 private:
  IWindow* owner_;
  pl::res::Menu menu_;
  HWND hwnd_ = 0;
};
