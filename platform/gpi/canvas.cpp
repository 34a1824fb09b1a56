#include "platform/gpi/canvas.h"

#include <algorithm>

#include "platform/base/pels.h"

namespace pl::gpi {

namespace {

__extension__ typedef __int128 Wide;

// floor(a / b) for b > 0.
int64_t FloorDiv(Wide a, int64_t b) {
  Wide q = a / b;
  if ((a % b) < 0) --q;
  return static_cast<int64_t>(q);
}

uint32_t Blend(uint32_t under, uint32_t over, uint32_t alpha) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    uint32_t u = (under >> shift) & 0xFF, o = (over >> shift) & 0xFF;
    out |= ((o * alpha + u * (255 - alpha) + 127) / 255) << shift;
  }
  return out;
}

}  // namespace

Rect Span::clippedTo(const Rect& r) const {
  int64_t l = std::max<int64_t>(left, r.x), b = std::max<int64_t>(bottom, r.y);
  int64_t rt = std::min<int64_t>(right, r.right()), t = std::min<int64_t>(top, r.top());
  if (rt <= l || t <= b) return {};
  return Rect{int32_t(l), int32_t(b), int32_t(rt - l), int32_t(t - b)};
}

bool Canvas::contains(int64_t x, int64_t y) const {
  for (const Rect& r : clip)
    if (x >= r.x && y >= r.y && x < r.right() && y < r.top()) return true;
  return false;
}

void Canvas::restrictTo(const Span& s) {
  std::vector<Rect> kept;
  for (const Rect& r : clip) {
    Rect c = s.clippedTo(r);
    if (!c.empty()) kept.push_back(c);
  }
  clip.swap(kept);
}

void Canvas::setPel(int64_t x, int64_t y, uint32_t v) {
  if (format == Format::None || !contains(x, y)) return;
  write(int32_t(x), int32_t(y), v);
  addDamage({int32_t(x), int32_t(y), 1, 1});
}

void Canvas::fill(const Span& s, uint32_t v) {
  if (format == Format::None) return;
  for (const Rect& c : clip) {
    Rect r = s.clippedTo(c);
    if (r.empty()) continue;
    if (format == Format::Index)
      FillPelRows(indexRow(r.y) + r.x, stride, size_t(r.cx), size_t(r.cy), static_cast<uint8_t>(v & indexMask));
    else
      FillPelRows(rgbRow(r.y) + r.x, stride, size_t(r.cx), size_t(r.cy), v);
    addDamage(r);
  }
}

void Canvas::invert(const Span& s) {
  if (format == Format::None) return;
  for (const Rect& c : clip) {
    Rect r = s.clippedTo(c);
    if (r.empty()) continue;
    for (int32_t y = r.y; y < r.top(); ++y)
      for (int32_t x = r.x; x < r.right(); ++x) write(x, y, ~read(x, y) & (format == Format::Index ? indexMask : 0xFFFFFFu));
    addDamage(r);
  }
}

// The line's pel k (0 <= k <= n, n the larger of |dx| and |dy|) lies k steps along the major
// axis from the start, with the minor coordinate rounded half up: minor0 + s * floor((2k|dm| + n)
// / 2n). Each clip rectangle is walked only over the steps whose major coordinate falls inside
// it, so a line between far-away points costs no more than its visible part; the first step of
// each walk is computed directly (128-bit), the rest incrementally.
void Canvas::line(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t v, bool dotted) {
  if (format == Format::None) return;
  // A solid line along a row or a column is the one-pel-wide rectangle between its ends.
  if (!dotted && (x0 == x1 || y0 == y1)) {
    fill({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1}, v);
    return;
  }
  int64_t dx = x1 - x0, dy = y1 - y0;
  bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  int64_t major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
  int64_t dMajor = xMajor ? dx : dy, dMinor = xMajor ? dy : dx;
  int64_t n = dMajor < 0 ? -dMajor : dMajor;
  int64_t am = dMinor < 0 ? -dMinor : dMinor;
  int64_t sMajor = dMajor < 0 ? -1 : 1, sMinor = dMinor < 0 ? -1 : 1;

  for (const Rect& c : clip) {
    int64_t majLo = xMajor ? c.x : c.y, majHi = (xMajor ? c.right() : c.top()) - 1;
    int64_t minLo = xMajor ? c.y : c.x, minHi = (xMajor ? c.top() : c.right()) - 1;
    // Steps whose major coordinate lies in [majLo, majHi].
    int64_t kA = (majLo - major0) * sMajor, kB = (majHi - major0) * sMajor;
    int64_t kFirst = std::max<int64_t>(0, std::min(kA, kB)), kLast = std::min<int64_t>(n, std::max(kA, kB));
    if (kFirst > kLast) continue;
    if (n == 0) {
      if (minor0 >= minLo && minor0 <= minHi) setPel(x0, y0, v);
      continue;
    }
    // q = floor((2k·am + n) / 2n), rem its remainder, stepped by 2·am per k.
    Wide numerator = Wide(2) * kFirst * am + n;
    int64_t twoN = 2 * n;
    int64_t q = FloorDiv(numerator, twoN);
    int64_t rem = static_cast<int64_t>(numerator - Wide(q) * twoN);
    int64_t lo = INT32_MAX, hi = INT32_MIN, mLo = INT32_MAX, mHi = INT32_MIN;
    for (int64_t k = kFirst; k <= kLast; ++k) {
      int64_t minor = minor0 + sMinor * q;
      if (minor >= minLo && minor <= minHi && (!dotted || (k & 1) == 0)) {
        int64_t major = major0 + sMajor * k;
        int32_t px = int32_t(xMajor ? major : minor), py = int32_t(xMajor ? minor : major);
        write(px, py, v);
        lo = std::min<int64_t>(lo, px), hi = std::max<int64_t>(hi, px);
        mLo = std::min<int64_t>(mLo, py), mHi = std::max<int64_t>(mHi, py);
      }
      rem += 2 * am;
      while (rem >= twoN) {
        rem -= twoN;
        ++q;
      }
    }
    if (lo <= hi) addDamage({int32_t(lo), int32_t(mLo), int32_t(hi - lo + 1), int32_t(mHi - mLo + 1)});
  }
}

void Canvas::glyph(int64_t x, int64_t yTop, const uint8_t* coverage, int width, int rows, uint32_t v, bool mono) {
  if (format == Format::None || width <= 0 || rows <= 0) return;
  Span box{x, yTop - rows + 1, x + width, yTop + 1};
  bool blend = !mono && format == Format::Rgb;
  for (const Rect& c : clip) {
    Rect r = box.clippedTo(c);
    if (r.empty()) continue;
    for (int32_t py = r.y; py < r.top(); ++py) {
      const uint8_t* row = coverage + size_t(yTop - py) * size_t(width);
      for (int32_t px = r.x; px < r.right(); ++px) {
        uint32_t a = row[px - x];
        if (blend) {
          if (a == 255) write(px, py, v);
          else if (a != 0) write(px, py, Blend(read(px, py), v, a));
        } else if (a >= 128) {
          write(px, py, v);
        }
      }
    }
    addDamage(r);
  }
}

}  // namespace pl::gpi
