// The class library's radio button.
#pragma once

#include "platform/controls/icontrol.h"
#include "platform/controls/pmcontrols.h"
#include "platform/win/pmwin.h"

// Automatic radio button: a click checks it and clears the other buttons of its group (from a
// button with the group style to the next one, in the order they were made), then raises a
// select notice; select() changes the mark alone.
class IRadioButton : public IControl {
 public:
  static constexpr unsigned long tabStop = WS_TABSTOP;
  static constexpr unsigned long group = WS_GROUP;
  static constexpr unsigned long visible = WS_VISIBLE;
  static constexpr unsigned long defaultStyle = WS_VISIBLE | WS_TABSTOP;

  IRadioButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
               unsigned long style = defaultStyle);
  IRadioButton(unsigned long id, IWindow* parentDialog);

  IRadioButton& setText(const IString& text);
  IString text() const { return windowText(); }
  IRadioButton& select(bool on = true);  // no notice; the group's other marks stay
  IRadioButton& deselect() { return select(false); }
  bool isSelected() const;
  // As a user's click: the select handler has run when this returns, on the button's thread.
  IRadioButton& click();
  // The index of the checked button in this button's group, -1 when none.
  long selectedIndex() const;
};
