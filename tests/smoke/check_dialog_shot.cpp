// Checks the dialog smoke test's screenshot: the showcase dialog's frame, title bar, face, text
// and buttons are where its template puts them on a 1024 x 768 screen (the frame at (140, 100),
// 490 x 380 pels; rows below are counted from the top of the screen).
// Usage: check_dialog_shot SHOT.png
#include "shot_check.h"

namespace {

using smoke::Image;

// Pels in the rectangle of desktop coordinates (y up, exclusive right and top) that pass `is`.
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

// Text on the display may be anti-aliased: its pels are dark, or clearly blue, not exact.
bool Dark(unsigned p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 200; }
bool Bluish(unsigned p) { return (p & 0xFF) > ((p >> 16) & 0xFF) + 50 && (p & 0xFF) > ((p >> 8) & 0xFF) + 50; }

}  // namespace

int main(int argc, char** argv) {
  smoke::ShotCheck check("check_dialog_shot");
  if (!check.load(argc, argv)) return 1;
  const Image& img = check.image();
  auto expect = [&](bool ok, const char* what) { check.expect(ok, what); };
  constexpr int x = 140, y = 100, cx = 490, cy = 380;
  constexpr unsigned kNavy = 0x000080, kFace = 0xCCCCCC, kWhite = 0xFFFFFF, kDesktop = 0x4A6984;
  // The active title bar: the top 21 rows inside the 4-pel border.
  expect(Count(img, x + 30, y + cy - 24, x + cx - 30, y + cy - 6, kNavy) > 6000, "no active title bar on the dialog");
  expect(Count(img, x + 150, y + cy - 24, x + cx - 150, y + cy - 6, kWhite) > 40, "the title bar shows no title");
  // The dialog face between the title bar and the buttons.
  expect(Count(img, x + 10, y + 50, x + cx - 10, y + cy - 30, kFace) > 60000, "the dialog face is not dialog grey");
  // The centred heading (units 0..280 x 165..173: rows y + 330 .. y + 346) and the left label.
  expect(CountIf(img, x + 60, y + 330, x + cx - 60, y + 346, Dark) > 150, "the heading shows no text");
  expect(CountIf(img, x + 17, y + 296, x + 227, y + 312, Dark) > 80, "the left-aligned label shows no text");
  expect(CountIf(img, x + 17, y + 268, x + 400, y + 284, Bluish) > 80, "the navy label is not navy");
  // The OK button (units 10, 8, 45 x 14: pels 17, 16, 78 x 28): a raised face with a dark
  // default frame and its text.
  expect(Count(img, x + 17, y + 16, x + 95, y + 44, kWhite) > 60, "the OK button has no light edge");
  expect(CountIf(img, x + 30, y + 20, x + 82, y + 40, Dark) > 30, "the OK button shows no text");
  expect(CountIf(img, x + 17, y + 16, x + 95, y + 17, Dark) > 60, "the OK button has no default frame");
  // The desktop shows around the dialog.
  expect(Count(img, 0, 0, 1024, y, kDesktop) > 80000, "the desktop below the dialog is not showing");
  return check.finish("the dialog shows as expected");
}
