// What the class library's control wrappers share: the button kind in a style, and the list
// requests of IListBox and IComboBox, which throw IInvalidParameter for an index the list does
// not have. Internal to the layer.
#pragma once

#include "platform/base/istring.h"
#include "platform/base/types.h"

namespace pl::controls::wrappers {

// A button style with its kind (BS_PUSHBUTTON, BS_AUTOCHECKBOX, ...) in the low bits, whatever
// kind it was given with.
inline unsigned long WithKind(unsigned long style, ULONG kind) { return (style & ~0xFul) | kind; }

// The class library's unsigned index as the list requests take it: LIT_ERROR past a LONG.
LONG ListIndex(unsigned long index);
// Inserts at the index, LIT_END or LIT_SORTASCENDING; the index the item took.
unsigned long AddItem(HWND list, LONG index, const IString& text);
void RemoveItem(HWND list, unsigned long index);
IString ItemText(HWND list, unsigned long index);
void SetItemText(HWND list, unsigned long index, const IString& text);
void SelectItem(HWND list, unsigned long index, bool on);

}  // namespace pl::controls::wrappers
