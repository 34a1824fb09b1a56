// A scroll bar drawn inside a control (list boxes, multi-line edits): an arrow button at each
// end, the track between them and a thumb whose length shows the visible part. Internal to
// the layer.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/base/geometry.h"
#include "platform/base/types.h"

namespace pl::controls {

inline constexpr int32_t kScrollBarSize = 15;

struct ScrollBar {
  enum class Part { None, LineBack, LineForward, PageBack, PageForward, Thumb };

  pl::Rect rect;         // in the control's coordinates
  bool vertical = true;  // vertical: "back" is up; horizontal: "back" is left
  int32_t total = 0;     // units in all (items, lines or pels)
  int32_t visible = 0;   // units shown at once
  int32_t position = 0;  // the first unit shown, 0 .. maximum()

  int32_t maximum() const { return std::max(0, total - visible); }
  bool active() const { return maximum() > 0; }
  Part hit(int32_t x, int32_t y) const;
  pl::Rect backArrow() const;
  pl::Rect forwardArrow() const;
  pl::Rect thumb() const;
  // Pels along the track from its back end to the thumb's back edge, and the position that
  // puts the thumb's back edge at `offset` (thumb dragging).
  int32_t thumbOffset() const;
  int32_t positionForThumbOffset(int32_t offset) const;
  // The pel along the bar's axis of a point, counted from the back end of the track.
  int32_t along(int32_t x, int32_t y) const;
  void paint(HPS hps, bool enabled, Part pressed) const;

 private:
  int32_t trackLength() const;
  int32_t thumbLength() const;
};

// A thumb being dragged: which bar, and where it was grabbed, in pels from its back edge.
struct ScrollDrag {
  bool active = false;
  bool vertical = true;
  int32_t grab = 0;
};

}  // namespace pl::controls
