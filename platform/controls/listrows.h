// The rows of a list in view, shared by list boxes and the dropped lists of combo boxes: the
// items from `top` down from the top of `area`, one line of text each. Internal to the layer.
#pragma once

#include "platform/base/geometry.h"
#include "platform/base/types.h"

namespace pl::controls {

struct ListRows {
  pl::Rect area;
  LONG top = 0;
  LONG rows = 1;  // whole rows in view, at least one

  // Where an item is drawn; it may lie outside the area (scrolled out of view).
  pl::Rect itemRect(LONG index) const;
  // The index of the row a point is on, which may be past the last item; LIT_NONE outside.
  LONG rowAt(POINTL p) const;
  // A top index within 0 .. count - rows.
  LONG clamped(LONG top, LONG count) const;
  // The top index that brings `index` into view with the least scrolling, clamped.
  LONG revealing(LONG index, LONG count) const;
};

}  // namespace pl::controls
