/*
 * Wraps a button window as a check box; the object keeps no check state of its own, so setting,
 * reading and clicking go to the control by its handle.
 */
#include "platform/controls/icheckbox.h"

#include "platform/controls/controls_api.h"
#include "platform/controls/wrapper_support.h"
#include "platform/desktop/pmdesktop.h"

ICheckBox::ICheckBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, unsigned long style) {
  create(id, parent, owner, WC_BUTTON, "", pl::controls::wrappers::WithKind(style, BS_AUTOCHECKBOX), rect);
}

ICheckBox::ICheckBox(unsigned long id, IWindow* parentDialog) : IControl(id, parentDialog, WC_BUTTON) {}

ICheckBox& ICheckBox::setText(const IString& text) {
  WinSetWindowText(handle(), text);
  return *this;
}

ICheckBox& ICheckBox::select(bool on) {
  pl::controls::button::SetCheck(handle(), on ? 1 : 0);
  return *this;
}

// Just the value 1 counts as selected; whatever else QueryCheck returns reads as false.
bool ICheckBox::isSelected() const { return pl::controls::button::QueryCheck(handle()) == 1; }

ICheckBox& ICheckBox::click() {
  pl::controls::button::Click(handle());
  return *this;
}
