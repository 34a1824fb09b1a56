/*
 * Wraps a WC_BUTTON window as an automatic radio button. The mark lives in the control: select()
 * sets it directly, whereas click() goes through the button's click path.
 */
#include "platform/controls/iradiobutton.h"

#include "platform/controls/controls_api.h"
#include "platform/controls/wrapper_support.h"
#include "platform/desktop/pmdesktop.h"

IRadioButton::IRadioButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, unsigned long style) {
  create(id, parent, owner, WC_BUTTON, "", pl::controls::wrappers::WithKind(style, BS_AUTORADIOBUTTON), rect);
}

IRadioButton::IRadioButton(unsigned long id, IWindow* parentDialog) : IControl(id, parentDialog, WC_BUTTON) {}

IRadioButton& IRadioButton::setText(const IString& text) {
  WinSetWindowText(handle(), text);
  return *this;
}

IRadioButton& IRadioButton::select(bool on) {
  pl::controls::button::SetCheck(handle(), on ? 1 : 0);
  return *this;
}

// Only a check value of exactly 1 counts as selected, matching what select() writes.
bool IRadioButton::isSelected() const { return pl::controls::button::QueryCheck(handle()) == 1; }

IRadioButton& IRadioButton::click() {
  pl::controls::button::Click(handle());
  return *this;
}

// Any button of the group can be asked, not just the checked one.
long IRadioButton::selectedIndex() const { return pl::controls::button::CheckedIndex(handle()); }
