// The class library's combo box, as a drop-down list: the field shows the selected item; the
// list drops down from its button. A selection change raises CBN_LBSELECT.
#pragma once

#include "platform/controls/icontrol.h"
#include "platform/controls/pmcontrols.h"
#include "platform/win/pmwin.h"

class IComboBox : public IControl {
 public:
  static constexpr unsigned long readOnlyDropDownType = CBS_DROPDOWNLIST;
  static constexpr unsigned long dropDownType = CBS_DROPDOWN;  // shown as a drop-down list
  static constexpr unsigned long simpleType = CBS_SIMPLE;      // shown as a drop-down list
  static constexpr unsigned long tabStop = WS_TABSTOP;
  static constexpr unsigned long group = WS_GROUP;
  static constexpr unsigned long visible = WS_VISIBLE;
  static constexpr unsigned long defaultStyle = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST;

  // The height of `rect` is the field and its dropped list together.
  IComboBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
            unsigned long style = defaultStyle);
  IComboBox(unsigned long id, IWindow* parentDialog);

  unsigned long addAsFirst(const IString& text);
  unsigned long addAsLast(const IString& text);
  unsigned long add(unsigned long index, const IString& text);
  IComboBox& remove(unsigned long index);
  IComboBox& removeAll();
  unsigned long count() const;
  IString itemText(unsigned long index) const;
  IComboBox& select(unsigned long index, bool on = true);
  long selection() const;  // LIT_NONE when none
  IString text() const { return windowText(); }

  // Opening the list is done by the combo box's thread: from another thread it is posted.
  IComboBox& showList(bool show = true);
  IComboBox& hideList() { return showList(false); }
  bool isListShowing() const;
};
