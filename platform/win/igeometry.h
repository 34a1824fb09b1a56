// The class library's points, sizes and rectangles (lower-left origin; right and top exclusive).
#pragma once

#include "platform/base/geometry.h"
#include "platform/base/ibase.h"

class IPoint : public IBase {
 public:
  // Not explicit, so a bare number converts to a point with y 0.
  constexpr IPoint(long x = 0, long y = 0) : x_(x), y_(y) {}
  constexpr long x() const { return x_; }
  constexpr long y() const { return y_; }
  IPoint& setX(long x) { x_ = x; return *this; }
  IPoint& setY(long y) { y_ = y; return *this; }
  constexpr IPoint operator+(const IPoint& o) const { return {x_ + o.x_, y_ + o.y_}; }
  constexpr IPoint operator-(const IPoint& o) const { return {x_ - o.x_, y_ - o.y_}; }
  constexpr bool operator==(const IPoint&) const = default;
  // Coordinates are held as long, so they must fit LONG to come through unchanged.
  POINTL asPOINTL() const { return {static_cast<LONG>(x_), static_cast<LONG>(y_)}; }

 private:
  long x_, y_;
};

class ISize : public IBase {
 public:
  constexpr ISize(long w = 0, long h = 0) : w_(w), h_(h) {}
  constexpr long width() const { return w_; }
  constexpr long height() const { return h_; }
  ISize& setWidth(long w) { w_ = w; return *this; }
  ISize& setHeight(long h) { h_ = h; return *this; }
  constexpr bool operator==(const ISize&) const = default;

 private:
  long w_, h_;
};

// Stored as four edges, not as origin and size. Nothing is normalised: edges given in the wrong
// order are kept, and width() or height() is then negative. A default rectangle is empty at the
// origin.
class IRectangle : public IBase {
 public:
  constexpr IRectangle() = default;
  constexpr IRectangle(long left, long bottom, long right, long top) : l_(left), b_(bottom), r_(right), t_(top) {}
  // Point (10, 20) with size (30, 40) gives the edges 10, 20, 40 and 60.
  constexpr IRectangle(const IPoint& p, const ISize& s) : l_(p.x()), b_(p.y()), r_(p.x() + s.width()), t_(p.y() + s.height()) {}
  // Takes a as the lower-left corner and b as the upper-right one, without sorting them.
  constexpr IRectangle(const IPoint& a, const IPoint& b) : l_(a.x()), b_(a.y()), r_(b.x()), t_(b.y()) {}
  constexpr long left() const { return l_; }
  constexpr long bottom() const { return b_; }
  constexpr long right() const { return r_; }
  constexpr long top() const { return t_; }
  constexpr long minX() const { return l_; }
  constexpr long minY() const { return b_; }
  // The exclusive edge, equal to right(), not the last column inside.
  constexpr long maxX() const { return r_; }
  constexpr long maxY() const { return t_; }
  constexpr long width() const { return r_ - l_; }
  constexpr long height() const { return t_ - b_; }
  constexpr ISize size() const { return {width(), height()}; }
  constexpr IPoint minXMinY() const { return {l_, b_}; }
  constexpr IPoint maxXMaxY() const { return {r_, t_}; }
  constexpr IPoint bottomLeft() const { return {l_, b_}; }
  // Division truncates toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
  constexpr IPoint center() const { return {(l_ + r_) / 2, (b_ + t_) / 2}; }
  constexpr IPoint centerXCenterY() const { return center(); }
  IRectangle& moveTo(const IPoint& p) {
    // Read both before the edges change, since width() and height() are computed from them.
    long w = width(), h = height();
    l_ = p.x(); b_ = p.y(); r_ = l_ + w; t_ = b_ + h;
    return *this;
  }
  IRectangle& moveBy(const IPoint& d) { return moveTo({l_ + d.x(), b_ + d.y()}); }
  // The lower-left corner stays fixed; only the right and top edges move.
  IRectangle& sizeTo(const ISize& s) { r_ = l_ + s.width(); t_ = b_ + s.height(); return *this; }
  // A width of 5 centred at x 10 gives left 10 - 2 = 8 and right 13, and center() then returns x
  // 10 again.
  IRectangle& centerAt(const IPoint& c) { return moveTo({c.x() - width() / 2, c.y() - height() / 2}); }
  constexpr bool operator==(const IRectangle&) const = default;
  RECTL asRECTL() const { return {static_cast<LONG>(l_), static_cast<LONG>(b_), static_cast<LONG>(r_), static_cast<LONG>(t_)}; }
  pl::Rect asRect() const { return pl::Rect::fromEdges(static_cast<int32_t>(l_), static_cast<int32_t>(b_), static_cast<int32_t>(r_), static_cast<int32_t>(t_)); }
  static IRectangle fromRect(const pl::Rect& r) { return {r.x, r.y, r.right(), r.top()}; }

 private:
  long l_ = 0, b_ = 0, r_ = 0, t_ = 0;
};
