/*
 * Set arithmetic on lists of disjoint rectangles. One step carries most of it: cutting a rectangle
 * into the pieces that lie outside another. Subtracting cuts the stored rectangles, while adding
 * cuts the newcomer, so an addition never splits what is already stored. Equality works from area
 * and subtraction, because the same pels can be held as different lists.
 */
#include "platform/base/region.h"

namespace pl {

namespace {

// Appends the parts of a that lie outside b (at most four rectangles).
void AppendDifference(const Rect& a, const Rect& b, std::vector<Rect>& out) {
  Rect i = Intersect(a, b);
  if (i.empty()) {
    out.push_back(a);
    return;
  }
  // The bands below and above take a's full width and the side pieces only the overlap's height,
  // so the pieces never share a corner. Cutting {3,4,2,2} out of {0,0,10,10} gives {0,0,10,4},
  // {0,6,10,4}, {0,4,3,2} and {5,4,5,2}: 96 pels, which is 100 less 4.
  if (i.y > a.y) out.push_back({a.x, a.y, a.cx, i.y - a.y});                    // below
  if (i.top() < a.top()) out.push_back({a.x, i.top(), a.cx, a.top() - i.top()});  // above
  if (i.x > a.x) out.push_back({a.x, i.y, i.x - a.x, i.cy});                    // left
  if (i.right() < a.right()) out.push_back({i.right(), i.y, a.right() - i.right(), i.cy});
}

bool Covers(const Rect& outer, const Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() && inner.top() <= outer.top();
}

}  // namespace

Rect Region::bounds() const {
  Rect b;
  for (const Rect& r : rects_) b = Bounding(b, r);
  return b;
}

bool Region::contains(int32_t x, int32_t y) const {
  for (const Rect& r : rects_)
    if (r.contains(x, y)) return true;
  return false;
}

int64_t Region::area() const {
  int64_t a = 0;
  // The plain sum is right only because the rectangles are disjoint; the cast widens the product
  // before it can overflow 32 bits.
  for (const Rect& r : rects_) a += int64_t(r.cx) * r.cy;
  return a;
}

void Region::add(const Rect& r) {
  if (r.empty()) return;
  // Most additions (a paint's damage inside an area already damaged) lie inside one rectangle.
  for (const Rect& have : rects_)
    if (Covers(have, r)) return;
  // Keep the rectangles disjoint: add only the parts of r not yet covered.
  std::vector<Rect> slices{r}, next;
  for (const Rect& have : rects_) {
    next.clear();
    for (const Rect& p : slices) AppendDifference(p, have, next);
    slices.swap(next);
    if (slices.empty()) return;
  }
  rects_.insert(rects_.end(), slices.begin(), slices.end());
}

void Region::add(const Region& r) {
  for (const Rect& x : r.rects_) add(x);
}

void Region::subtract(const Rect& r) {
  if (r.empty() || rects_.empty()) return;
  std::vector<Rect> out;
  out.reserve(rects_.size() + 4);
  for (const Rect& have : rects_) AppendDifference(have, r, out);
  rects_.swap(out);
}

void Region::subtract(const Region& r) {
  for (const Rect& x : r.rects_) subtract(x);
}

void Region::intersect(const Rect& r) {
  std::vector<Rect> out;
  for (const Rect& have : rects_) {
    Rect i = Intersect(have, r);
    if (!i.empty()) out.push_back(i);
  }
  rects_.swap(out);
}

void Region::intersect(const Region& r) {
  std::vector<Rect> out;
  for (const Rect& have : rects_)
    for (const Rect& other : r.rects_) {
      // Both lists are disjoint, so the overlaps of different pairs are too.
      Rect i = Intersect(have, other);
      if (!i.empty()) out.push_back(i);
    }
  rects_.swap(out);
}

void Region::translate(int32_t dx, int32_t dy) {
  for (Rect& r : rects_) r = r.translated(dx, dy);
}

bool Region::operator==(const Region& other) const {
  // Without the area test a region lying wholly inside a larger one would compare equal, since the
  // subtraction leaves nothing.
  if (area() != other.area()) return false;
  Region d = *this;
  d.subtract(other);
  return d.empty();
}

}  // namespace pl
