// Points, sizes and rectangles in PM's convention: origin lower left, y grows upwards.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/base/types.h"

struct POINTL {
  LONG x;
  LONG y;
};
using PPOINTL = POINTL*;

struct SIZEL {
  LONG cx;
  LONG cy;
};

// A window rectangle: xRight and yTop are exclusive, as in PM.
struct RECTL {
  LONG xLeft;
  LONG yBottom;
  LONG xRight;
  LONG yTop;
};
using PRECTL = RECTL*;

namespace pl {

// An integer rectangle with exclusive right and top edges.
struct Rect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t cx = 0;
  int32_t cy = 0;

  constexpr int32_t right() const { return x + cx; }
  constexpr int32_t top() const { return y + cy; }
  constexpr bool empty() const { return cx <= 0 || cy <= 0; }
  constexpr bool contains(int32_t px, int32_t py) const {
    return px >= x && py >= y && px < right() && py < top();
  }
  constexpr bool operator==(const Rect&) const = default;
  Rect translated(int32_t dx, int32_t dy) const { return {x + dx, y + dy, cx, cy}; }
  RECTL toRectl() const { return {x, y, right(), top()}; }
  static Rect fromRectl(const RECTL& r) { return {r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom}; }
  static Rect fromEdges(int32_t l, int32_t b, int32_t r, int32_t t) { return {l, b, r - l, t - b}; }
};

inline Rect Intersect(const Rect& a, const Rect& b) {
  int32_t l = std::max(a.x, b.x), bt = std::max(a.y, b.y);
  int32_t r = std::min(a.right(), b.right()), t = std::min(a.top(), b.top());
  if (r <= l || t <= bt) return {};
  return {l, bt, r - l, t - bt};
}

inline Rect Bounding(const Rect& a, const Rect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  int32_t l = std::min(a.x, b.x), bt = std::min(a.y, b.y);
  int32_t r = std::max(a.right(), b.right()), t = std::max(a.top(), b.top());
  return {l, bt, r - l, t - bt};
}

}  // namespace pl
