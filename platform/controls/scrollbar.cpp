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
  return std::max(0, length - 2 * arrow);
}

int32_t ScrollBar::thumbLength() const {
  int32_t track = trackLength();
  if (total <= 0 || visible >= total) return track;
  int64_t l = int64_t(track) * visible / total;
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
  return static_cast<int32_t>(int64_t(room) * std::clamp(position, 0, maximum()) / maximum());
}

int32_t ScrollBar::positionForThumbOffset(int32_t offset) const {
  int32_t room = trackLength() - thumbLength();
  if (room <= 0) return 0;
  offset = std::clamp(offset, 0, room);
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
  if (vertical) return (rect.top() - rect.cx) - y - 1;
  return x - (rect.x + rect.cy);
}

ScrollBar::Part ScrollBar::hit(int32_t x, int32_t y) const {
  if (!rect.contains(x, y)) return Part::None;
  if (backArrow().contains(x, y)) return Part::LineBack;
  if (forwardArrow().contains(x, y)) return Part::LineForward;
  if (!active()) return Part::None;
  pl::Rect t = thumb();
  if (t.contains(x, y)) return Part::Thumb;
  bool before = vertical ? y >= t.top() : x < t.x;
  return before ? Part::PageBack : Part::PageForward;
}

void ScrollBar::paint(HPS hps, bool enabled, Part pressed) const {
  if (rect.empty()) return;
  pl::chrome::Fill(hps, rect, kTrack);
  bool on = enabled && active();
  ArrowButton(hps, backArrow(), vertical ? Direction::Up : Direction::Left, pressed == Part::LineBack, on);
  ArrowButton(hps, forwardArrow(), vertical ? Direction::Down : Direction::Right, pressed == Part::LineForward, on);
  if (!on) return;
  pl::Rect t = thumb();
  pl::chrome::Fill(hps, t, pl::chrome::kFace);
  pl::chrome::Bevel(hps, t, true, 1);
}

bool ScrollBar::press(int32_t x, int32_t y, int32_t line, int32_t page, int32_t& position, ScrollDrag* drag) const {
  if (!rect.contains(x, y)) return false;
  switch (hit(x, y)) {
    case Part::LineBack: position -= line; break;
    case Part::LineForward: position += line; break;
    case Part::PageBack: position -= page; break;
    case Part::PageForward: position += page; break;
    case Part::Thumb:
      if (drag) *drag = {true, vertical, along(x, y) - thumbOffset()};
      break;
    case Part::None: break;
  }
  return true;
}

int32_t ScrollBar::dragged(int32_t x, int32_t y, const ScrollDrag& drag) const {
  return positionForThumbOffset(along(x, y) - drag.grab);
}

void PaintScrollBars(HPS hps, const ScrollBar& vertical, const ScrollBar& horizontal, bool enabled) {
  vertical.paint(hps, enabled, ScrollBar::Part::None);
  if (horizontal.rect.empty()) return;
  horizontal.paint(hps, enabled, ScrollBar::Part::None);
  if (vertical.rect.cx > 0)
    pl::chrome::Fill(hps, {vertical.rect.x, horizontal.rect.y, vertical.rect.cx, horizontal.rect.cy}, pl::chrome::kFace);
}

}  // namespace pl::controls
