// Checks the smoke test's screenshot after FALSECLR.PAL was selected for the Voyager frame: the
// frame's window is no longer grey. A large part of the screen that was grey before shows
// colours now.
// Usage: check_palette_shot AFTER.png BEFORE.png
#include <cstdio>

#include "shot_check.h"

namespace {

long ColouredPels(const smoke::Image& img) {
  long n = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const unsigned p = img.Pixel(x, y), r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (r != g || g != b) ++n;
    }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  smoke::Image before, after;
  if (!smoke::LoadPng(argv[1], after) || !smoke::LoadPng(argv[2], before)) {
    std::printf("cannot read the screenshots\n");
    return 1;
  }
  const long more = ColouredPels(after) - ColouredPels(before);
  std::printf("check_palette_shot: %ld more coloured pels through the palette\n", more);
  // The frame's window shows well over 300 x 300 pels of the frame.
  if (more < 90000) {
    std::printf("the frame's window is still grey\n");
    return 1;
  }
  return 0;
}
