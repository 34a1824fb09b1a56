/*
 * Sorts WM_CONTROL notices into select and enter by the sender's window class, then calls the
 * matching virtual method. Other messages and notices return false untouched.
 */
#include "platform/controls/iselecthandler.h"

#include "platform/controls/pmcontrols.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/win/pmwin.h"
#include "platform/win/window_table.h"

namespace {

enum class Kind { None, Select, Enter };

// Notice codes mean different things in different classes (1 is BN_CLICKED, LN_SELECT and
// CBN_EFCHANGE), so the control's class decides. WM_CONTROL carries the control in mp2.
Kind KindOf(const IEvent& event) {
  std::string cls;
  {
    pl::desktop::Locked lock;
    HWND control = static_cast<HWND>(event.parameter2().value());
    auto w = pl::win::Find(control);
    // Falls back to the control id in the first parameter when the second holds no known window.
    if (!w) w = pl::win::Find(WinWindowFromID(event.handle(), event.parameter1().number1()));
    if (!w) return Kind::None;
    // The name is copied so the lock can end with this block, before any handler code runs.
    cls = w->className;
  }
  const unsigned code = event.parameter1().number2();
  if (cls == WC_BUTTON) return code == BN_CLICKED ? Kind::Select : code == BN_DBLCLICKED ? Kind::Enter : Kind::None;
  // Code 1 from a list box is LN_SELECT and gives Select; from a combo box it is CBN_EFCHANGE and
  // gives None.
  if (cls == WC_LISTBOX) return code == LN_SELECT ? Kind::Select : code == LN_ENTER ? Kind::Enter : Kind::None;
  if (cls == WC_COMBOBOX) return code == CBN_LBSELECT ? Kind::Select : code == CBN_ENTER ? Kind::Enter : Kind::None;
  return Kind::None;
}

}  // namespace

IBase::Boolean ISelectHandler::dispatchHandlerEvent(IEvent& event) {
  if (event.eventId() != WM_CONTROL) return false;
  Kind kind = KindOf(event);
  if (kind == Kind::None) return false;
  IControlEvent ce(event);
  Boolean r = kind == Kind::Select ? selected(ce) : enter(ce);
  // The handler worked on ce, so its result is copied back, even when it returned false.
  event.setResult(ce.result());
  return r;
}
