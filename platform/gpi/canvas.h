// The pels one call draws into: a memory bitmap, a window's part of the desktop framebuffer
// or (later) a printer page, seen through the clip of that call. Every primitive clips to it,
// so coordinates of any size are safe. Internal to the graphics module.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/geometry.h"

namespace pl::gpi {

// A rectangle with 64-bit edges (exclusive right and top), for coordinates that may lie far
// outside every surface.
struct Span {
  int64_t left = 0, bottom = 0, right = 0, top = 0;
  bool empty() const { return right <= left || top <= bottom; }
  Rect clippedTo(const Rect& r) const;
};

class Canvas {
 public:
  enum class Format { None, Index, Rgb };

  // Pels in the buffer: device (x, y) is buffer pel (x + offsetX) + (y + offsetY) * stride.
  Format format = Format::None;
  uint8_t* index = nullptr;
  uint32_t* rgb = nullptr;
  int32_t stride = 0;
  int32_t offsetX = 0, offsetY = 0;
  uint8_t indexMask = 0xFF;  // 1 on 1-bit bitmaps
  std::vector<Rect> clip;    // disjoint, device coordinates, every pel inside the buffer
  Rect damage;               // bounding box of the pels written, device coordinates

  bool drawable() const { return format != Format::None && !clip.empty(); }
  bool contains(int64_t x, int64_t y) const;
  void restrictTo(const Span& s);  // clip further

  // Device coordinates the caller has checked with contains().
  uint32_t read(int32_t x, int32_t y) const {
    size_t i = size_t(y + offsetY) * size_t(stride) + size_t(x + offsetX);
    return format == Format::Index ? index[i] : rgb[i];
  }
  void write(int32_t x, int32_t y, uint32_t v) {
    size_t i = size_t(y + offsetY) * size_t(stride) + size_t(x + offsetX);
    if (format == Format::Index) index[i] = static_cast<uint8_t>(v & indexMask);
    else rgb[i] = v;
  }
  uint8_t* indexRow(int32_t y) { return index + size_t(y + offsetY) * size_t(stride) + offsetX; }
  uint32_t* rgbRow(int32_t y) { return rgb + size_t(y + offsetY) * size_t(stride) + offsetX; }
  void addDamage(const Rect& r) { damage = Bounding(damage, r); }

  void setPel(int64_t x, int64_t y, uint32_t v);
  void fill(const Span& s, uint32_t v);
  void invert(const Span& s);
  // Every pel from (x0, y0) to (x1, y1), both ends included; dotted draws pels 0, 2, 4, ...
  // counted from (x0, y0).
  void line(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t v, bool dotted);
  // A glyph: coverage rows top-down, the top-left pel at (x, yTop). Mono writes pels of
  // coverage >= 128; otherwise (RGB only) the colour is blended by coverage.
  void glyph(int64_t x, int64_t yTop, const uint8_t* coverage, int width, int rows, uint32_t v, bool mono);
};

}  // namespace pl::gpi
