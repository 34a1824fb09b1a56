/*
 * Wraps a list box window and provides a cursor to walk its items. Items and selection stay in the
 * control, and indexes count from 0. The cursor holds just a position and asks the list again at
 * each step, so setToFirst() comes first, then setToNext() until it returns false.
 */
#include "platform/controls/ilistbox.h"

#include "platform/controls/controls_api.h"
#include "platform/controls/wrapper_support.h"

using namespace pl::controls::wrappers;

IListBox::IListBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, unsigned long style) {
  create(id, parent, owner, WC_LISTBOX, "", style, rect);
}

IListBox::IListBox(unsigned long id, IWindow* parentDialog) : IControl(id, parentDialog, WC_LISTBOX) {}

unsigned long IListBox::addAsFirst(const IString& text) { return AddItem(handle(), 0, text); }

unsigned long IListBox::addAsLast(const IString& text) { return AddItem(handle(), LIT_END, text); }

unsigned long IListBox::add(unsigned long index, const IString& text) { return AddItem(handle(), ListIndex(index), text); }

unsigned long IListBox::addAscending(const IString& text) { return AddItem(handle(), LIT_SORTASCENDING, text); }

IListBox& IListBox::remove(unsigned long index) {
  RemoveItem(handle(), index);
  return *this;
}

IListBox& IListBox::removeAll() {
  pl::controls::list::DeleteAll(handle());
  return *this;
}

unsigned long IListBox::count() const { return static_cast<unsigned long>(pl::controls::list::Count(handle())); }

IString IListBox::itemText(unsigned long index) const { return ItemText(handle(), index); }

IListBox& IListBox::setItemText(unsigned long index, const IString& text) {
  SetItemText(handle(), index, text);
  return *this;
}

IListBox& IListBox::select(unsigned long index, bool on) {
  SelectItem(handle(), index, on);
  return *this;
}

IListBox& IListBox::deselectAll() {
  // With LIT_NONE as the index the request clears the whole selection, not one item.
  pl::controls::list::Select(handle(), LIT_NONE, false);
  return *this;
}

bool IListBox::isSelected(unsigned long index) const { return pl::controls::list::IsSelected(handle(), ListIndex(index)); }

long IListBox::selection() const { return pl::controls::list::NextSelected(handle(), LIT_FIRST); }

// Counts by hopping from one selected item to the next, each search starting after the last hit.
// With items 1 and 4 selected, i is 1, 4, then LIT_NONE, and the result is 2.
unsigned long IListBox::numberOfSelections() const {
  unsigned long n = 0;
  for (LONG i = pl::controls::list::NextSelected(handle(), LIT_FIRST); i != LIT_NONE;
       i = pl::controls::list::NextSelected(handle(), i))
    ++n;
  return n;
}

IListBox& IListBox::setTop(unsigned long index) {
  pl::controls::list::SetTop(handle(), ListIndex(index));
  return *this;
}

unsigned long IListBox::top() const { return static_cast<unsigned long>(pl::controls::list::Top(handle())); }

bool IListBox::Cursor::setToFirst() {
  // An empty list, or one with nothing selected in selectedItems mode, leaves LIT_NONE here.
  if (type_ == selectedItems) index_ = pl::controls::list::NextSelected(list_.handle(), LIT_FIRST);
  else index_ = list_.count() > 0 ? 0 : LIT_NONE;
  return isValid();
}

bool IListBox::Cursor::setToNext() {
  // Keeps a finished cursor finished: LIT_NONE is -1, so index_ + 1 would be 0 and the walk would
  // start over.
  if (!isValid()) return false;
  if (type_ == selectedItems) index_ = pl::controls::list::NextSelected(list_.handle(), static_cast<LONG>(index_));
  else index_ = static_cast<unsigned long>(index_ + 1) < list_.count() ? index_ + 1 : LIT_NONE;
  return isValid();
}
