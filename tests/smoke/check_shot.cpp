// Checks the smoke test's screenshot of a first run: the main window's title bar, menu bar and
// black client area where the program puts them on a 1024 x 768 screen (the frame at (0, 100),
// 1024 x 668), and the configuration dialog centred over it.
// Usage: check_shot SHOT.png
#include "shot_check.h"

namespace {

using smoke::Image;

int Count(const Image& img, int x0, int y0, int x1, int y1, unsigned rgb) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += img.Pixel(x, y) == rgb;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  smoke::ShotCheck check("check_shot");
  if (!check.load(argc, argv)) return 1;
  const Image& img = check.image();
  auto expect = [&](bool ok, const char* what) { check.expect(ok, what); };
  // Rows from the top: the frame's top edge is at 768 - 768 = 0; its title bar below the border.
  // A first run: the main window, inactive, under the configuration dialog that has the focus.
  expect(Count(img, 100, 6, 900, 20, 0x808080) > 5000, "no inactive title bar across the top of the main window");
  expect(Count(img, 100, 50, 900, 600, 0x000000) > 250000, "the client area is not black");
  expect(Count(img, 10, 26, 500, 44, 0xCCCCCC) > 3000, "no menu bar under the title bar");
  expect(Count(img, 10, 26, 500, 44, 0x000000) > 50, "the menu bar shows no text");
  expect(Count(img, 0, 680, 1024, 768, 0x4A6984) > 50000, "the desktop below the main window is not showing");
  // The dialog, 490 x 380 centred on the screen: rows 194 to 574 from the top, columns 267 to 757.
  constexpr int left = 267, top = 194, right = 757, bottom = 574;
  expect(Count(img, left + 30, top + 6, right - 30, top + 24, 0x000080) > 6000, "the dialog has no active title bar");
  expect(Count(img, left + 10, top + 30, right - 10, bottom - 10, 0x00C8C8) > 100000, "the dialog face is not teal");
  // Its four white entry fields, right of their labels.
  expect(Count(img, left + 256, top + 110, right - 30, top + 220, 0xFFFFFF) > 4 * 2000, "the entry fields are missing");
  // The labels in navy on the left.
  expect(Count(img, left + 17, top + 110, left + 240, top + 220, 0x0000B4) > 200, "the labels show no navy text");
  return check.finish("the main window and the configuration dialog show as expected");
}
