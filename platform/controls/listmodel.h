// The items and selection of a list, shared by list boxes and the lists of combo boxes, with
// the PM list messages (LM_*) on them. Used under the desktop lock. Internal to the layer.
#pragma once

#include <string>
#include <vector>

#include "platform/base/types.h"

namespace pl::controls {

class ListModel {
 public:
  struct Item {
    std::string text;
    bool selected = false;
  };

  bool multiple = false;  // LS_MULTIPLESEL: each item is selected on its own
  LONG cursor = -1;       // the item with the keyboard cursor, -1 none

  LONG count() const { return static_cast<LONG>(items_.size()); }
  bool valid(LONG index) const { return index >= 0 && index < count(); }
  const std::vector<Item>& items() const { return items_; }
  const std::string& text(LONG index) const { return items_[static_cast<size_t>(index)].text; }
  bool selected(LONG index) const { return valid(index) && items_[static_cast<size_t>(index)].selected; }
  // The items from `top` that a view of `rows` rows shows, and one more for a part row below.
  std::vector<Item> shown(LONG top, LONG rows) const;

  // Index 0..count, LIT_END, LIT_SORTASCENDING or LIT_SORTDESCENDING; the index it took, or
  // LIT_ERROR for any other index.
  LONG insert(LONG index, std::string text);
  LONG erase(LONG index);  // the items left, or LIT_ERROR
  bool setText(LONG index, std::string text);
  void clear();
  // Selecting in single selection deselects the others; LIT_NONE with `on` false deselects
  // all. False for an index out of range. `changed` tells whether any item changed.
  bool select(LONG index, bool on, bool& changed);
  LONG nextSelected(LONG after) const;  // after LIT_FIRST: from the start; LIT_NONE when none

  // LM_INSERTITEM, LM_DELETEITEM, LM_DELETEALL, LM_SELECTITEM, LM_QUERYSELECTION,
  // LM_QUERYITEMCOUNT, LM_QUERYITEMTEXT, LM_QUERYITEMTEXTLENGTH, LM_SETITEMTEXT. False for other
  // messages. `selection` and `content` report what changed.
  bool handle(ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT& result, bool& selection, bool& content);

 private:
  std::vector<Item> items_;
};

}  // namespace pl::controls
