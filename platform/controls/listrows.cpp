/*
 * Converts between item indexes and rows in pels, with y growing upwards, so that later items have
 * smaller y values.
 */
#include "platform/controls/listrows.h"

#include <algorithm>

#include "platform/controls/controls_internal.h"
#include "platform/controls/pmcontrols.h"

namespace pl::controls {

pl::Rect ListRows::itemRect(LONG index) const {
  return {area.x, area.top() - (index - top + 1) * kLineHeight, area.cx, kLineHeight};
}

LONG ListRows::rowAt(POINTL p) const {
  if (!area.contains(p.x, p.y)) return LIT_NONE;
  return top + (area.top() - 1 - p.y) / kLineHeight;
}

// With 10 items and 4 rows the highest top is 6; a list that fits stays at 0.
LONG ListRows::clamped(LONG at, LONG count) const { return std::clamp<LONG>(at, 0, std::max<LONG>(0, count - rows)); }

LONG ListRows::revealing(LONG index, LONG count) const {
  LONG at = top;
  if (index < at) at = index;
  else if (index >= at + rows) at = index - rows + 1;
  return clamped(at, count);
}

}  // namespace pl::controls
