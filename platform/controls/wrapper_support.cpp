/*
 * Turns the class library's list calls into requests to the list functions: unsigned indexes pass
 * through ListIndex, and a failed request ends in NoSuchItem, which throws, so a normal return
 * means success.
 */
#include "platform/controls/wrapper_support.h"

#include "platform/controls/controls_api.h"
#include "platform/controls/pmcontrols.h"
#include "platform/diag/iexception.h"

namespace pl::controls::wrappers {

namespace {

[[noreturn]] void NoSuchItem() { ITHROW(IInvalidParameter("The list has no item of that index")); }

}  // namespace

// From 2147483648 up, a plain cast would turn negative and might match a special index such as
// LIT_END, so these become LIT_ERROR.
LONG ListIndex(unsigned long index) { return index > 0x7FFFFFFFul ? LIT_ERROR : static_cast<LONG>(index); }

unsigned long AddItem(HWND list, LONG index, const IString& text) {
  const LONG at = list::Insert(list, index, text.str());
  if (at == LIT_ERROR) NoSuchItem();
  return static_cast<unsigned long>(at);
}

void RemoveItem(HWND list, unsigned long index) {
  if (list::Delete(list, ListIndex(index)) == LIT_ERROR) NoSuchItem();
}

IString ItemText(HWND list, unsigned long index) {
  auto text = list::ItemText(list, ListIndex(index));
  if (!text) NoSuchItem();
  return IString(*text);
}

void SetItemText(HWND list, unsigned long index, const IString& text) {
  if (!list::SetItemText(list, ListIndex(index), text.str())) NoSuchItem();
}

void SelectItem(HWND list, unsigned long index, bool on) {
  if (!list::Select(list, ListIndex(index), on)) NoSuchItem();
}

}  // namespace pl::controls::wrappers
