// Checks the PNG another X client read from the CLIPBOARD against the screenshot of the image
// window it was copied from: the clipboard holds the bitmap in the colours the window shows
// (a user palette, the note boxes), and those colours are not grey.
// Usage: check_clipboard_shot CLIP.png SHOT.png
#include <set>

#include "shot_check.h"

namespace {

// The window shows the bitmap from its lower-left corner; at least this many of its bottom rows
// show on the 1024 x 768 screen, whole.
constexpr int kShownRows = 300;
constexpr int kPatch = 16;

bool Grey(unsigned p) { return (p >> 16) == ((p >> 8) & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF); }

// Whether the clipboard's pel (x, y) shows at (x0 + x, y0 + y) of the shot.
bool ShowsAt(const smoke::Image& shot, const smoke::Image& clip, int x0, int y0, int x, int y) {
  const int sx = x0 + x, sy = y0 + y;
  return sx >= 0 && sy >= 0 && sx < shot.width && sy < shot.height && shot.Pixel(sx, sy) == clip.Pixel(x, y);
}

}  // namespace

int main(int argc, char** argv) {
  smoke::ShotCheck check("check_clipboard_shot");
  smoke::Image clip;
  if (argc != 3 || !smoke::LoadPng(argv[1], clip) || !check.load(2, argv + 1)) {
    std::fprintf(stderr, "check_clipboard_shot: cannot read the clipboard's PNG or the screenshot\n");
    return 1;
  }
  const smoke::Image& shot = check.image();
  if (clip.width != 800 || clip.height != 800) {
    std::fprintf(stderr, "check_clipboard_shot: %dx%d, not the 800x800 frame\n", clip.width, clip.height);
    return 1;
  }
  // The patch of the shown rows with the most distinct colours, so that it shows in one place.
  int px = 0, py = 0;
  size_t most = 0;
  for (int y = clip.height - kShownRows; y + kPatch < clip.height - 40; y += 8)
    for (int x = 40; x + kPatch < clip.width - 40; x += 8) {
      std::set<unsigned> colours;
      for (int dy = 0; dy < kPatch; ++dy)
        for (int dx = 0; dx < kPatch; ++dx) colours.insert(clip.Pixel(x + dx, y + dy));
      if (colours.size() > most) most = colours.size(), px = x, py = y;
    }
  int x0 = 0, y0 = 0;
  bool found = false;
  for (int sy = 0; sy < shot.height && !found; ++sy)
    for (int sx = 0; sx < shot.width && !found; ++sx) {
      bool all = true;
      for (int dy = 0; dy < kPatch && all; ++dy)
        for (int dx = 0; dx < kPatch && all; ++dx) all = ShowsAt(shot, clip, sx - px, sy - py, px + dx, py + dy);
      if (all) found = true, x0 = sx - px, y0 = sy - py;
    }
  check.expect(found, "the clipboard's picture shows nowhere on the screen");
  if (!found) return check.finish("");
  // The bottom rows, whole, as the window shows them.
  long differ = 0, coloured = 0;
  for (int y = clip.height - kShownRows; y < clip.height; ++y)
    for (int x = 0; x < clip.width; ++x) {
      differ += !ShowsAt(shot, clip, x0, y0, x, y);
      coloured += !Grey(clip.Pixel(x, y));
    }
  if (differ) std::fprintf(stderr, "check_clipboard_shot: %ld pels differ from the window's\n", differ);
  check.expect(differ == 0, "the clipboard's colours are not the window's");
  check.expect(coloured > 800L * kShownRows / 2, "the clipboard's picture is grey");
  return check.finish("the clipboard holds the picture in the window's colours");
}
