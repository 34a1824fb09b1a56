#include "platform/win/iselecthandler.h"

#include <algorithm>

#include "platform/win/iwindow.h"
#include "platform/win/pmwin.h"
#include "platform/win/window_table.h"
#include "platform/desktop/desktop_lock.h"

namespace {

// PM's notice codes: buttons BN_CLICKED 1 and BN_DBLCLICKED 2; list boxes LN_SELECT 1 and
// LN_ENTER 5 (their 2 is LN_SETFOCUS); other controls report a selection as 1.
constexpr USHORT kSelectNotice = 1;
constexpr USHORT kButtonDoubleClick = 2;
constexpr USHORT kListBoxEnter = 5;
constexpr char kButtonClass[] = "#3";
constexpr char kListBoxClass[] = "#7";

std::string ClassOf(HWND hwnd) {
  pl::desktop::Locked lock;
  auto w = pl::win::Find(hwnd);
  return w ? w->className : std::string();
}

}  // namespace

IHandler& ISelectHandler::handleEventsFor(IWindow* window) {
  if (!window) return *this;
  IHandler::handleEventsFor(window);
  HWND control = window->handle();
  HWND owner = WinQueryWindow(control, QW_OWNER);
  if (!owner) return *this;
  bool first;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Once per owner: a handler attached twice to one window would run twice for its events.
    first = std::none_of(routed_.begin(), routed_.end(), [&](const Routed& r) { return r.owner == owner; });
    routed_.push_back({control, owner});
  }
  if (first) IHandler::handleEventsFor(owner);
  return *this;
}

IHandler& ISelectHandler::stopHandlingEventsFor(IWindow* window) {
  if (!window) return *this;
  HWND control = window->handle();
  HWND owner = 0;
  bool last = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(routed_.begin(), routed_.end(), [&](const Routed& r) { return r.control == control; });
    if (it != routed_.end()) {
      owner = it->owner;
      routed_.erase(it);
      last = std::none_of(routed_.begin(), routed_.end(), [&](const Routed& r) { return r.owner == owner; });
    }
  }
  if (owner && last) IHandler::stopHandlingEventsFor(owner);
  return IHandler::stopHandlingEventsFor(window);
}

bool ISelectHandler::IsRoutedOwner(HWND owner) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::any_of(routed_.begin(), routed_.end(), [&](const Routed& r) { return r.owner == owner; });
}

bool ISelectHandler::IsRoutedControl(HWND control) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::any_of(routed_.begin(), routed_.end(), [&](const Routed& r) { return r.control == control; });
}

IBase::Boolean ISelectHandler::dispatchHandlerEvent(IEvent& event) {
  if (event.eventId() != WM_CONTROL) return false;
  IControlEvent ce(event);
  HWND control = WinWindowFromID(event.handle(), static_cast<ULONG>(ce.controlId()));
  // At an owner this handler serves only for some of its controls: the others' notices pass.
  // (A handler also attached to the owner window itself would take them all; that use goes
  // through a window that is no routed owner.)
  if (IsRoutedOwner(event.handle()) && !IsRoutedControl(control)) return false;
  const std::string cls = ClassOf(control);
  const USHORT code = static_cast<USHORT>(ce.notifyCode());
  Boolean handled = false;
  if (code == kSelectNotice) handled = selected(ce);
  else if ((cls == kButtonClass && code == kButtonDoubleClick) || (cls == kListBoxClass && code == kListBoxEnter))
    handled = enter(ce);
  event.setResult(ce.result());
  return handled;
}
