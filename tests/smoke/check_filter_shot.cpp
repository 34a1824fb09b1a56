// Checks the filter smoke test's screenshot after a Sobel filter was applied to the whole frame,
// against the shot taken before: the edges are drawn over the picture, so every pel that changed
// became white, many did, and most of the picture stayed as it was.
// Usage: check_filter_shot BEFORE.png AFTER.png
#include "shot_check.h"

int main(int argc, char** argv) {
  smoke::Image before, after;
  if (argc != 3 || !smoke::LoadPng(argv[1], before) || !smoke::LoadPng(argv[2], after) ||
      before.width != after.width || before.height != after.height) {
    std::fprintf(stderr, "check_filter_shot: cannot read the two screenshots\n");
    return 1;
  }
  long changed = 0, white = 0, kept = 0;
  for (int y = 0; y < after.height; ++y)
    for (int x = 0; x < after.width; ++x) {
      if (before.Pixel(x, y) == after.Pixel(x, y)) {
        kept += before.Pixel(x, y) != 0xFFFFFF && before.Pixel(x, y) != 0;
        continue;
      }
      ++changed;
      white += after.Pixel(x, y) == 0xFFFFFF;
    }
  smoke::ShotCheck check("check_filter_shot");
  check.expect(changed >= 2000, "too few pels changed for an edge map of the frame");
  check.expect(white == changed, "a changed pel is not white: the filter did more than draw edges");
  check.expect(kept >= 100000, "the picture under the edges is gone");
  std::fprintf(stderr, "check_filter_shot: %ld pels turned white, %ld picture pels kept\n", white, kept);
  return check.finish("the edges show white over the picture");
}
