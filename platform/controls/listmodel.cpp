/*
 * Keeps an ordered vector of items, each with its own selected flag, plus one cursor index, and
 * answers the list messages on them. handle unpacks the parameters, calls the same insert, erase,
 * select and setText that direct callers use, and reports what changed; scrolling, repainting and
 * notices are left to the caller. Insertions and removals adjust the cursor, so that it keeps
 * naming an existing item or is -1.
 */
#include "platform/controls/listmodel.h"

#include <algorithm>
#include <utility>

#include "platform/controls/controls_internal.h"
#include "platform/controls/pmcontrols.h"

namespace pl::controls {

LONG ListModel::insert(LONG index, std::string text) {
  LONG at;
  if (index == LIT_END) {
    at = count();
  } else if (index == LIT_SORTASCENDING || index == LIT_SORTDESCENDING) {
    // Finds the first item that sorts after the new text, so equal texts go behind those present:
    // "b" into a, b, c ascending takes index 2. This presumes that the items are already in that
    // order.
    auto before = [&](const Item& it) { return index == LIT_SORTASCENDING ? text < it.text : text > it.text; };
    at = static_cast<LONG>(std::find_if(items_.begin(), items_.end(), before) - items_.begin());
  } else if (index >= 0 && index <= count()) {
    at = index;
  } else {
    return LIT_ERROR;
  }
  items_.insert(items_.begin() + at, Item{std::move(text), false});
  // The cursor stays with its item: from 2 it goes to 3 when something is inserted at 1. No cursor
  // (-1) stays -1.
  if (cursor >= at) ++cursor;
  return at;
}

std::vector<ListModel::Item> ListModel::shown(LONG top, LONG rows) const {
  std::vector<Item> out;
  for (LONG i = std::max<LONG>(top, 0); i < std::min<LONG>(count(), top + rows + 1); ++i) out.push_back(items_[static_cast<size_t>(i)]);
  return out;
}

LONG ListModel::erase(LONG index) {
  if (!valid(index)) return LIT_ERROR;
  items_.erase(items_.begin() + index);
  // Erasing the last item while the cursor is on it moves the cursor to the one before, or to -1
  // when none is left.
  if (cursor > index || cursor >= count()) --cursor;
  return count();
}

bool ListModel::setText(LONG index, std::string text) {
  if (!valid(index)) return false;
  items_[static_cast<size_t>(index)].text = std::move(text);
  return true;
}

void ListModel::clear() {
  items_.clear();
  cursor = -1;
}

bool ListModel::select(LONG index, bool on, bool& changed) {
  changed = false;
  if (index == LIT_NONE && !on) {
    // Each flag has to be cleared, so the results are gathered with |=, which does not stop at the
    // first change.
    for (Item& it : items_) changed |= std::exchange(it.selected, false);
    return true;
  }
  if (!valid(index)) return false;
  if (on && !multiple)
    for (LONG i = 0; i < count(); ++i)
      if (i != index) changed |= std::exchange(items_[static_cast<size_t>(i)].selected, false);
  changed |= std::exchange(items_[static_cast<size_t>(index)].selected, on) != on;
  if (on) cursor = index;
  return true;
}

LONG ListModel::nextSelected(LONG after) const {
  for (LONG i = after < 0 ? 0 : after + 1; i < count(); ++i)
    if (items_[static_cast<size_t>(i)].selected) return i;
  return LIT_NONE;
}

bool ListModel::handle(ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT& result, bool& selection, bool& content) {
  selection = content = false;
  // Read as signed, so that negative special indexes survive the 16-bit parameter.
  auto index1 = static_cast<LONG>(static_cast<SHORT>(SHORT1FROMMP(mp1)));
  switch (msg) {
    case LM_INSERTITEM: {
      const char* text = static_cast<const char*>(PVOIDFROMMP(mp2));
      LONG at = insert(index1, text ? text : "");
      content = at != LIT_ERROR;
      result = static_cast<MRESULT>(static_cast<ULONG>(at));
      return true;
    }
    case LM_DELETEITEM: {
      bool wasSelected = selected(index1);
      LONG left = erase(index1);
      content = left != LIT_ERROR;
      selection = content && wasSelected;
      result = static_cast<MRESULT>(static_cast<ULONG>(left));
      return true;
    }
    case LM_DELETEALL:
      content = count() > 0;
      // Has to be asked before clear removes the flags.
      selection = nextSelected(LIT_FIRST) != LIT_NONE;
      clear();
      result = TRUE;
      return true;
    case LM_SELECTITEM: {
      bool ok = select(index1, SHORT1FROMMP(mp2) != 0, selection);
      result = ok ? TRUE : FALSE;
      return true;
    }
    case LM_QUERYSELECTION:
      result = static_cast<MRESULT>(static_cast<ULONG>(index1 == LIT_CURSOR ? cursor : nextSelected(index1)));
      return true;
    case LM_QUERYITEMCOUNT:
      result = static_cast<MRESULT>(count());
      return true;
    case LM_QUERYITEMTEXTLENGTH:
      result = static_cast<MRESULT>(static_cast<ULONG>(valid(index1) ? static_cast<LONG>(text(index1).size()) : LIT_ERROR));
      return true;
    case LM_QUERYITEMTEXT: {
      // mp1: index and buffer size; the text is cut to size - 1 and terminated.
      result = valid(index1) ? CopyToBuffer(text(index1), static_cast<char*>(PVOIDFROMMP(mp2)), SHORT2FROMMP(mp1)) : 0;
      return true;
    }
    case LM_SETITEMTEXT: {
      const char* text = static_cast<const char*>(PVOIDFROMMP(mp2));
      bool ok = setText(index1, text ? text : "");
      content = ok;
      result = ok ? TRUE : FALSE;
      return true;
    }
  }
  return false;
}

}  // namespace pl::controls
