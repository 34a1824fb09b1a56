// Checks the print smoke test's screenshot of dialog 2000 "Printing Options" on a 1024 x 768
// screen: its template puts the frame at (15, 72) pels, 449 x 270, and the queue list at
// (17, 70) in it, 406 x 146; the list holds one line, the PDF queue, selected.
// Usage: check_print_shot SHOT.png
#include "shot_check.h"

namespace {

using smoke::Image;

template <class Is>
int CountIf(const Image& img, int x0, int y0, int x1, int y1, Is is) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += is(img.Pixel(x, img.height - 1 - y)) ? 1 : 0;
  return n;
}

int Count(const Image& img, int x0, int y0, int x1, int y1, unsigned rgb) {
  return CountIf(img, x0, y0, x1, y1, [rgb](unsigned p) { return p == rgb; });
}

bool Light(unsigned p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) > 600; }

}  // namespace

int main(int argc, char** argv) {
  smoke::ShotCheck check("check_print_shot");
  if (!check.load(argc, argv)) return 1;
  const Image& img = check.image();
  auto expect = [&](bool ok, const char* what) { check.expect(ok, what); };
  constexpr int x = 15, y = 72, cx = 449, cy = 270;
  constexpr int lx = x + 17, ly = y + 70, lcx = 406, lcy = 146;
  constexpr unsigned kNavy = 0x000080, kFace = 0xCCCCCC, kWhite = 0xFFFFFF;
  expect(Count(img, x + 30, y + cy - 24, x + cx - 30, y + cy - 6, kNavy) > 4000, "no active title bar on dialog 2000");
  expect(Count(img, x + 10, y + 10, x + cx - 10, y + 60, kFace) > 8000, "the dialog face is not dialog grey");
  // The top line of the list: the one queue, selected (navy with light text).
  // The label above the list, clear of the title bar.
  expect(CountIf(img, x + 21, y + 226, x + 130, y + 240, [](unsigned p) {
           return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 200;
         }) > 40,
         "the \"Select printer\" label is hidden");
  const int rowTop = ly + lcy - 3, rowBottom = rowTop - 16;
  expect(Count(img, lx + 4, rowBottom, lx + lcx - 24, rowTop, kNavy) > 2500, "the queue line is not selected");
  expect(CountIf(img, lx + 4, rowBottom, lx + 160, rowTop, Light) > 60, "the selected queue line shows no text");
  // No second line: the rest of the list is white.
  expect(Count(img, lx + 4, ly + 4, lx + lcx - 24, rowBottom - 2, kWhite) > (lcx - 28) * (lcy - 24) * 9 / 10,
         "the list holds more than one queue");
  return check.finish("dialog 2000 shows the PDF queue selected");
}
