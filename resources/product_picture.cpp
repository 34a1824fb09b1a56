// The product picture (bitmap 700): a banded planet with a ring on a starry sky, 200 x 200 pels
// of 256 colours, drawn here so that the program carries no image file.
#include <cmath>
#include <cstdint>

#include "platform/resources/resources.h"
#include "resources/resource_sets.h"

namespace {

constexpr int kSize = 200;
constexpr ULONG kPictureId = 700;

// Indices 0-63: the sky, black to deep blue; 64-255: the planet's bands, dark to bright.
uint32_t Colour(int i) {
  auto rgb = [](double r, double g, double b) {
    auto c = [](double v) { return static_cast<uint32_t>(std::lround(std::fmin(255.0, std::fmax(0.0, v)))); };
    return (c(r) << 16) | (c(g) << 8) | c(b);
  };
  if (i < 64) return rgb(i * 0.3, i * 0.5, i * 1.6);
  const double t = (i - 64) / 191.0;
  return rgb(60 + 195 * t, 35 + 175 * t, 20 + 130 * t);
}

// Where the ring's ellipse passes in front of the planet (the lower half of the ellipse).
bool OnRing(double x, double y) {
  const double u = x / 92.0, v = y / 22.0;  // the ring, flattened and tilted by the row order
  const double r = u * u + v * v;
  return r > 0.72 && r < 1.0;
}

}  // namespace

void RegisterProductPicture() {
  pl::res::Bitmap bm;
  bm.width = kSize;
  bm.height = kSize;
  for (int i = 0; i < 256; ++i) bm.colors.push_back(Colour(i));
  bm.pels.resize(size_t(kSize) * kSize);
  uint32_t seed = 12345;  // a fixed sky
  auto random = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  const double cx = 100, cy = 104, radius = 58;
  for (int row = 0; row < kSize; ++row) {
    for (int col = 0; col < kSize; ++col) {
      const double x = col + 0.5 - cx, y = row + 0.5 - cy;
      uint8_t pel = static_cast<uint8_t>(4 + row / 16);  // the sky: a little lighter upwards
      if (random() % 97 == 0) pel = 63;                     // a star
      const double d = std::sqrt(x * x + y * y) / radius;
      const bool ringInFront = OnRing(x, y) && y < 0;
      if (d < 1.0 && !ringInFront) {
        // Bands across the disc, darkened towards the limb.
        const double band = 0.5 + 0.5 * std::sin(y / radius * 9.0 + 0.6 * std::sin(x / radius * 3.0));
        const double limb = std::sqrt(1.0 - d * d);
        pel = static_cast<uint8_t>(64 + std::lround(191.0 * limb * (0.55 + 0.45 * band)));
      } else if (OnRing(x, y) && (y < 0 || d >= 1.0)) {
        const double u = x / 92.0, v = y / 22.0;
        const double across = (std::sqrt(u * u + v * v) - 0.72) / 0.28;  // 0 inside to 1 outside
        pel = static_cast<uint8_t>(120 + std::lround(100.0 * std::sin(across * 3.14159)));
      }
      bm.pels[size_t(row) * kSize + size_t(col)] = pel;
    }
  }
  pl::res::RegisterBitmap(kPictureId, bm);
}
