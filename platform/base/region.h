// A set of pels as non-overlapping rectangles: window visible regions, update regions and
// clip areas. The desktop holds a few dozen windows, so plain lists are fast enough.
#pragma once

#include <vector>

#include "platform/base/geometry.h"

namespace pl {

class Region {
 public:
  Region() = default;
  explicit Region(const Rect& r) { if (!r.empty()) rects_.push_back(r); }

  bool empty() const { return rects_.empty(); }
  const std::vector<Rect>& rects() const { return rects_; }
  Rect bounds() const;
  bool contains(int32_t x, int32_t y) const;
  int64_t area() const;

  void clear() { rects_.clear(); }
  void add(const Rect& r);              // union
  void add(const Region& r);
  void subtract(const Rect& r);
  void subtract(const Region& r);
  void intersect(const Rect& r);
  void intersect(const Region& r);
  void translate(int32_t dx, int32_t dy);

  bool operator==(const Region& other) const;

 private:
  std::vector<Rect> rects_;
};

}  // namespace pl
