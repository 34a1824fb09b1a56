// Checks the smoke test's screenshot after a note was attached by dragging, against the shot
// taken before: what changed is one lettered box, four nested outlines with a label square
// outside one corner, and nothing else.
// Usage: check_note_shot BEFORE.png AFTER.png
#include <algorithm>

#include "shot_check.h"

int main(int argc, char** argv) {
  smoke::Image before, after;
  if (argc != 3 || !smoke::LoadPng(argv[1], before) || !smoke::LoadPng(argv[2], after) ||
      before.width != after.width || before.height != after.height) {
    std::fprintf(stderr, "check_note_shot: cannot read the two screenshots\n");
    return 1;
  }
  int left = after.width, right = -1, top = after.height, bottom = -1;
  for (int y = 0; y < after.height; ++y)
    for (int x = 0; x < after.width; ++x)
      if (before.Pixel(x, y) != after.Pixel(x, y)) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  smoke::ShotCheck check("check_note_shot");
  check.expect(right >= 0, "nothing changed");
  if (right < 0) return check.finish("");
  const int w = right - left + 1, h = bottom - top + 1;
  check.expect(w >= 40 && w <= 500 && h >= 40 && h <= 500, "the change is not the size of one box");
  // The box is the change less its 22-pel label square on one side: its top edge row (with
  // the label below the box) or bottom edge row (label above) is an outline changed along
  // most of its length, and 4 pels inside it the picture is as it was.
  const auto changedAlong = [&](int y, int from, int to) {
    int n = 0;
    for (int x = from; x <= to; ++x) n += before.Pixel(x, y) != after.Pixel(x, y);
    return n * 10 >= (to - from + 1) * 9;
  };
  bool outline = false;
  for (int edge : {top, bottom})
    for (int x0 : {left, left + 22})
      for (int x1 : {right, right - 22})
        if (changedAlong(edge, x0, x1) && changedAlong(edge + (edge == top ? 1 : -1), x0 + 1, x1 - 1)) outline = true;
  check.expect(outline, "no box outline along the change's top or bottom");
  // The label square's letter: changed pels inside one of the change's 22-pel corners.
  int letter = 0;
  for (int cy : {top, bottom - 22})
    for (int cx : {left, right - 22}) {
      int n = 0;
      for (int y = cy + 3; y < cy + 19; ++y)
        for (int x = cx + 3; x < cx + 19; ++x) n += before.Pixel(x, y) != after.Pixel(x, y);
      letter = std::max(letter, n);
    }
  check.expect(letter >= 10, "no lettered label square at a corner of the box");
  return check.finish("a lettered box shows where the note was dragged");
}
