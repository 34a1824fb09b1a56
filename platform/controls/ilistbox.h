// The class library's list box: text items, single or multiple selection, a horizontal
// scroll bar on request. Indices count from 0; LIT_NONE (-1) means none. Every selection
// change raises LN_SELECT; a double click or Enter raises LN_ENTER.
#pragma once

#include "platform/controls/icontrol.h"
#include "platform/controls/pmcontrols.h"
#include "platform/win/pmwin.h"

class IListBox : public IControl {
 public:
  static constexpr unsigned long multipleSelect = LS_MULTIPLESEL;
  static constexpr unsigned long horizontalScroll = LS_HORZSCROLL;
  static constexpr unsigned long noAdjustPosition = LS_NOADJUSTPOS;
  static constexpr unsigned long tabStop = WS_TABSTOP;
  static constexpr unsigned long group = WS_GROUP;
  static constexpr unsigned long visible = WS_VISIBLE;
  static constexpr unsigned long defaultStyle = WS_VISIBLE | WS_TABSTOP;
  static constexpr long notFound = LIT_NONE;

  IListBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
           unsigned long style = defaultStyle);
  IListBox(unsigned long id, IWindow* parentDialog);

  // Each returns the index the item took.
  unsigned long addAsFirst(const IString& text);
  unsigned long addAsLast(const IString& text);
  unsigned long add(unsigned long index, const IString& text);  // at the index (throws past the end)
  unsigned long addAscending(const IString& text);              // in sorted order
  IListBox& remove(unsigned long index);                        // throws for an index past the end
  IListBox& removeAll();
  unsigned long count() const;
  IString itemText(unsigned long index) const;  // throws for an index past the end
  IListBox& setItemText(unsigned long index, const IString& text);

  IListBox& select(unsigned long index, bool on = true);  // throws for an index past the end
  IListBox& deselect(unsigned long index) { return select(index, false); }
  IListBox& deselectAll();
  bool isSelected(unsigned long index) const;
  long selection() const;  // the first selected item, LIT_NONE when none
  unsigned long numberOfSelections() const;

  IListBox& setTop(unsigned long index);
  unsigned long top() const;

  // Walks the items, or the selected ones, from the first.
  class Cursor {
   public:
    enum ItemType { allItems, selectedItems };
    explicit Cursor(const IListBox& list, ItemType type = allItems) : list_(list), type_(type) {}
    bool setToFirst();
    bool setToNext();
    bool isValid() const { return index_ != LIT_NONE; }
    void invalidate() { index_ = LIT_NONE; }
    long asIndex() const { return index_; }

   private:
    const IListBox& list_;
    ItemType type_;
    long index_ = LIT_NONE;
  };
};
