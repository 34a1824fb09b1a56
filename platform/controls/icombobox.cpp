#include "platform/controls/icombobox.h"

#include "platform/controls/controls_api.h"
#include "platform/diag/iexception.h"

namespace {

LONG Checked(LONG result) {
  if (result == LIT_ERROR) ITHROW(IInvalidParameter("The list has no item of that index"));
  return result;
}

LONG IndexOf(unsigned long index) { return index > 0x7FFFFFFFul ? LIT_ERROR : static_cast<LONG>(index); }

}  // namespace

IComboBox::IComboBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, unsigned long style) {
  create(id, parent, owner, WC_COMBOBOX, "", style, rect);
}

IComboBox::IComboBox(unsigned long id, IWindow* parentDialog) : IControl(id, parentDialog, WC_COMBOBOX) {}

unsigned long IComboBox::addAsFirst(const IString& text) {
  return static_cast<unsigned long>(Checked(pl::controls::list::Insert(handle(), 0, text.str())));
}

unsigned long IComboBox::addAsLast(const IString& text) {
  return static_cast<unsigned long>(Checked(pl::controls::list::Insert(handle(), LIT_END, text.str())));
}

unsigned long IComboBox::add(unsigned long index, const IString& text) {
  return static_cast<unsigned long>(Checked(pl::controls::list::Insert(handle(), IndexOf(index), text.str())));
}

IComboBox& IComboBox::remove(unsigned long index) {
  Checked(pl::controls::list::Delete(handle(), IndexOf(index)));
  return *this;
}

IComboBox& IComboBox::removeAll() {
  pl::controls::list::DeleteAll(handle());
  return *this;
}

unsigned long IComboBox::count() const { return static_cast<unsigned long>(pl::controls::list::Count(handle())); }

IString IComboBox::itemText(unsigned long index) const {
  auto text = pl::controls::list::ItemText(handle(), IndexOf(index));
  if (!text) ITHROW(IInvalidParameter("The list has no item of that index"));
  return IString(*text);
}

IComboBox& IComboBox::select(unsigned long index, bool on) {
  if (!pl::controls::list::Select(handle(), IndexOf(index), on)) ITHROW(IInvalidParameter("The list has no item of that index"));
  return *this;
}

long IComboBox::selection() const { return pl::controls::list::NextSelected(handle(), LIT_FIRST); }

IComboBox& IComboBox::showList(bool show) {
  pl::controls::combo::ShowList(handle(), show);
  return *this;
}

bool IComboBox::isListShowing() const { return pl::controls::combo::IsListShowing(handle()); }
