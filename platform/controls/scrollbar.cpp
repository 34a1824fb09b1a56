/*
 * Turns a scroll position into track geometry and pointer points back into positions. Lengths and
 * offsets are worked out along the bar's axis from its back end, so most code serves both
 * directions, and the rectangles are derived afresh from the fields on each call. Painting and hit
 * testing share those rectangles. A drag starts in press, which records the grab point, and
 * continues through dragged, which returns a position for the caller to store.
 */
#include "platform/controls/scrollbar.h"

#include "platform/controls/controls_internal.h"
#include "platform/desktop/chrome.h"

namespace pl::controls {

namespace {
constexpr int32_t kMinThumb = 8;
constexpr uint32_t kTrack = 0xE4E4E4;
}  // namespace

int32_t ScrollBar::trackLength() const {
  int32_t length = vertical ? rect.cy : rect.cx;
  int32_t arrow = vertical ? rect.cx : rect.cy;
  // Arrows are squares as wide as the bar is thick: a vertical bar 15 by 115 leaves a track of 85.
  return std::max(0, length - 2 * arrow);
}

int32_t ScrollBar::thumbLength() const {
  int32_t track = trackLength();
  if (total <= 0 || visible >= total) return track;
  int64_t l = int64_t(track) * visible / total;
  // The lower bound shrinks with a track under kMinThumb, because std::clamp needs low <= high.
  // With track 85, total 100 and visible 20 the thumb is 17.
  return static_cast<int32_t>(std::clamp<int64_t>(l, std::min(kMinThumb, track), track));
}

pl::Rect ScrollBar::backArrow() const {
  if (vertical) return {rect.x, rect.top() - rect.cx, rect.cx, rect.cx};
  return {rect.x, rect.y, rect.cy, rect.cy};
}

pl::Rect ScrollBar::forwardArrow() const {
  if (vertical) return {rect.x, rect.y, rect.cx, rect.cx};
  return {rect.right() - rect.cy, rect.y, rect.cy, rect.cy};
}

int32_t ScrollBar::thumbOffset() const {
  int32_t room = trackLength() - thumbLength();
  if (room <= 0 || maximum() == 0) return 0;
  // Continuing that example, room is 68 and maximum 80, so position 40 gives offset 34.
  return static_cast<int32_t>(int64_t(room) * std::clamp(position, 0, maximum()) / maximum());
}

int32_t ScrollBar::positionForThumbOffset(int32_t offset) const {
  int32_t room = trackLength() - thumbLength();
  if (room <= 0) return 0;
  offset = std::clamp(offset, 0, room);
  // Adding half the room rounds to the nearest position.
  return static_cast<int32_t>((int64_t(offset) * maximum() + room / 2) / room);
}

pl::Rect ScrollBar::thumb() const {
  int32_t length = thumbLength(), offset = thumbOffset();
  if (vertical) {
    int32_t top = rect.top() - rect.cx - offset;
    return {rect.x, top - length, rect.cx, length};
  }
  return {rect.x + rect.cy + offset, rect.y, length, rect.cy};
}

int32_t ScrollBar::along(int32_t x, int32_t y) const {
  // y grows upwards, and the 1 makes the topmost track pel count as 0.
  if (vertical) return (rect.top() - rect.cx) - y - 1;
  return x - (rect.x + rect.cy);
}

ScrollBar::Zone ScrollBar::hit(int32_t x, int32_t y) const {
  if (!rect.contains(x, y)) return Zone::None;
  if (backArrow().contains(x, y)) return Zone::LineBack;
  if (forwardArrow().contains(x, y)) return Zone::LineForward;
  // The arrows were tested first, so they still register when everything fits.
  if (!active()) return Zone::None;
  pl::Rect t = thumb();
  if (t.contains(x, y)) return Zone::Thumb;
  bool before = vertical ? y >= t.top() : x < t.x;
  return before ? Zone::PageBack : Zone::PageForward;
}

void ScrollBar::paint(HPS hps, bool enabled, Zone pressed) const {
  if (rect.empty()) return;
  pl::chrome::Fill(hps, rect, kTrack);
  bool on = enabled && active();
  ArrowButton(hps, backArrow(), vertical ? Direction::Up : Direction::Left, pressed == Zone::LineBack, on);
  ArrowButton(hps, forwardArrow(), vertical ? Direction::Down : Direction::Right, pressed == Zone::LineForward, on);
  if (!on) return;
  pl::Rect t = thumb();
  pl::chrome::Fill(hps, t, pl::chrome::kFace);
  pl::chrome::Bevel(hps, t, true, 1);
}

// The parameter hides the field of the same name, so the bar itself stays unchanged.
bool ScrollBar::press(int32_t x, int32_t y, int32_t line, int32_t page, int32_t& position, ScrollDrag* drag) const {
  if (!rect.contains(x, y)) return false;
  switch (hit(x, y)) {
    case Zone::LineBack: position -= line; break;
    case Zone::LineForward: position += line; break;
    case Zone::PageBack: position -= page; break;
    case Zone::PageForward: position += page; break;
    case Zone::Thumb:
      if (drag) *drag = {true, vertical, along(x, y) - thumbOffset()};
      break;
    case Zone::None: break;
  }
  return true;
}

int32_t ScrollBar::dragged(int32_t x, int32_t y, const ScrollDrag& drag) const {
  // Subtracting the grab distance stops the thumb jumping when a drag begins.
  return positionForThumbOffset(along(x, y) - drag.grab);
}

void PaintScrollBars(HPS hps, const ScrollBar& vertical, const ScrollBar& horizontal, bool enabled) {
  vertical.paint(hps, enabled, ScrollBar::Zone::None);
  if (horizontal.rect.empty()) return;
  horizontal.paint(hps, enabled, ScrollBar::Zone::None);
  if (vertical.rect.cx > 0)
    pl::chrome::Fill(hps, {vertical.rect.x, horizontal.rect.y, vertical.rect.cx, horizontal.rect.cy}, pl::chrome::kFace);
}

}  // namespace pl::controls
