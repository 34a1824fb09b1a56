/*
 * Wraps a combo box window. Item calls go through the same list helpers as the list box, and the
 * drop-down calls through the combo helpers. No items or selection are cached here, so queries ask
 * the control for its present state.
 */
#include "platform/controls/icombobox.h"

#include "platform/controls/controls_api.h"
#include "platform/controls/wrapper_support.h"

using namespace pl::controls::wrappers;

IComboBox::IComboBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, unsigned long style) {
  create(id, parent, owner, WC_COMBOBOX, "", style, rect);
}

IComboBox::IComboBox(unsigned long id, IWindow* parentDialog) : IControl(id, parentDialog, WC_COMBOBOX) {}

unsigned long IComboBox::addAsFirst(const IString& text) { return AddItem(handle(), 0, text); }

unsigned long IComboBox::addAsLast(const IString& text) { return AddItem(handle(), LIT_END, text); }

// The index passes through ListIndex first, whereas the two calls above hand AddItem a fixed
// position: 0 or LIT_END.
unsigned long IComboBox::add(unsigned long index, const IString& text) { return AddItem(handle(), ListIndex(index), text); }

IComboBox& IComboBox::remove(unsigned long index) {
  RemoveItem(handle(), index);
  return *this;
}

IComboBox& IComboBox::removeAll() {
  pl::controls::list::DeleteAll(handle());
  return *this;
}

unsigned long IComboBox::count() const { return static_cast<unsigned long>(pl::controls::list::Count(handle())); }

IString IComboBox::itemText(unsigned long index) const { return ItemText(handle(), index); }

IComboBox& IComboBox::select(unsigned long index, bool on) {
  SelectItem(handle(), index, on);
  return *this;
}

// The search starts at LIT_FIRST, so this is the lowest selected index, or LIT_NONE.
long IComboBox::selection() const { return pl::controls::list::NextSelected(handle(), LIT_FIRST); }

IComboBox& IComboBox::showList(bool show) {
  pl::controls::combo::ShowList(handle(), show);
  return *this;
}

bool IComboBox::isListShowing() const { return pl::controls::combo::IsListShowing(handle()); }
