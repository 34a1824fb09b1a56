// The class library's selection handler: the select and enter notices of buttons, list boxes
// and combo boxes (WM_CONTROL) go to selected() and enter(). Attached to a control it sees the
// control's own notices before its owner does; attached to the owner it sees those of every
// control the owner has. Other notices pass on.
#pragma once

#include "platform/win/ievent.h"
#include "platform/win/ihandler.h"

class ISelectHandler : public IHandler {
 public:
  Boolean dispatchHandlerEvent(IEvent& event) override;

 protected:
  // BN_DBLCLICKED, LN_ENTER, CBN_ENTER.
  virtual Boolean enter(IControlEvent& event) { return false; }
  // BN_CLICKED (check boxes and radio buttons), LN_SELECT, CBN_LBSELECT.
  virtual Boolean selected(IControlEvent& event) { return false; }
};
