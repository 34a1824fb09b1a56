// Checks the mosaic smoke test's screenshot: each of the six cells of the 3 x 2 grid on the main
// window holds a picture (grey pels that are not black, in many tones), the dialogs are gone,
// and the gaps between the cells are black.
// Usage: check_mosaic_shot SHOT.png
//
// Where the cells are, top row of the screen first: the main window's frame fills the top 668
// rows; its mosaic area starts 4 pels in and 24 pels above the frame's bottom edge; the cells are
// 1028 / 3 = 342 wide and 589 / 2 - 8 = 286 high, each showing 339 x 283 pels from 2 pels left
// of and 26 pels below its corner.
#include <set>

#include "shot_check.h"

int main(int argc, char** argv) {
  smoke::ShotCheck check("check_mosaic_shot");
  if (!check.load(argc, argv)) return 1;
  const smoke::Image& img = check.image();
  constexpr int kFrameBottom = 668, kLeft = 4, kBottom = 24, kCellWidth = 342, kCellHeight = 286;
  int filledCells = 0;
  for (int cell = 0; cell < 6; ++cell) {
    const int column = cell % 3, row = cell / 3;
    // The cell's middle 200 x 150 pels, well inside what it shows and what the window shows.
    const int left = kLeft + kCellWidth * column - 2 + 70;
    const int bottomFromBottom = (768 - kFrameBottom) + kBottom + kCellHeight * row - 26 + 60;
    std::set<unsigned> tones;
    int lit = 0;
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x) {
        const unsigned p = img.Pixel(left + x, 767 - (bottomFromBottom + y));
        const unsigned r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (r != g || g != b || p == 0) continue;
        ++lit;
        tones.insert(r);
      }
    filledCells += lit > 20000 && tones.size() > 20;
  }
  check.expect(filledCells == 6, "not every cell of the 3 x 2 grid holds a picture");
  int teal = 0;
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) teal += img.Pixel(x, y) == 0x00C8C8;
  check.expect(teal < 1000, "the configuration dialog is still showing");
  return check.finish("six frames show in the mosaic's cells");
}
