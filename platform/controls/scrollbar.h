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

struct ScrollDrag;

struct ScrollBar {
  enum class Zone { None, LineBack, LineForward, PageBack, PageForward, Thumb };

  pl::Rect rect;         // in the control's coordinates
  bool vertical = true;  // vertical: "back" is up; horizontal: "back" is left
  int32_t total = 0;     // units in all (items, lines or pels)
  int32_t visible = 0;   // units shown at once
  int32_t position = 0;  // the first unit shown, 0 .. maximum()

  int32_t maximum() const { return std::max(0, total - visible); }
  bool active() const { return maximum() > 0; }
  Zone hit(int32_t x, int32_t y) const;
  pl::Rect backArrow() const;
  pl::Rect forwardArrow() const;
  pl::Rect thumb() const;
  // Pels along the track from its back end to the thumb's back edge, and the position that
  // puts the thumb's back edge at `offset` (thumb dragging).
  int32_t thumbOffset() const;
  int32_t positionForThumbOffset(int32_t offset) const;
  // The pel along the bar's axis of a point, counted from the back end of the track.
  int32_t along(int32_t x, int32_t y) const;
  void paint(HPS hps, bool enabled, Zone pressed) const;

  // A press at (x, y): an arrow moves `position` a line back or forward, the track beside the
  // thumb a page; a press on the thumb starts `drag`, when the caller drags at all (else it
  // does nothing). The caller clamps the position. False when the press missed the bar.
  bool press(int32_t x, int32_t y, int32_t line, int32_t page, int32_t& position, ScrollDrag* drag) const;
  // The position that puts the dragged thumb under the pointer at (x, y).
  int32_t dragged(int32_t x, int32_t y, const ScrollDrag& drag) const;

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

// A control's two bars, either of which may be missing (an empty rect), and the square where
// they meet, filled with the face colour.
void PaintScrollBars(HPS hps, const ScrollBar& vertical, const ScrollBar& horizontal, bool enabled);

}  // namespace pl::controls
