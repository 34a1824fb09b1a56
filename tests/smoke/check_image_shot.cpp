// Checks the smoke test's screenshot after the Voyager frame was opened through View Port: a
// window shows a grey picture with the frame's range of tones, the dialogs are gone and the
// main window's menu bar is back. With the frame's raw pixels, every pel of the picture shows.
// Usage: check_image_shot SHOT.png [RAW WIDTHxHEIGHT]
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "shot_check.h"

namespace {

// Whether the screenshot shows every pel of the raw picture (rows top first, one byte a pel,
// shown as that grey): its middle row is looked for, then the whole block compared there, in
// the file's row order or inverted (the settings may invert every image).
bool ShowsWhole(const smoke::Image& img, const std::string& raw, int width, int height) {
  auto grey = [&](int x, int y) { return static_cast<unsigned char>(img.Pixel(x, y) & 0xFF); };
  auto pel = [&](int x, int row) { return static_cast<unsigned char>(raw[size_t(row) * size_t(width) + size_t(x)]); };
  const int middle = height / 2;
  for (int y = 0; y + height <= img.height + height / 2 && y < img.height; ++y)
    for (int x = 0; x + width <= img.width; ++x) {
      bool found = true;
      for (int i = 0; i < width && found; i += 7) found = grey(x + i, y) == pel(i, middle);
      if (!found) continue;
      for (bool inverted : {false, true}) {
        const int top = inverted ? y - (height - 1 - middle) : y - middle;
        if (top < 0 || top + height > img.height) continue;
        long same = 0;
        for (int row = 0; row < height; ++row)
          for (int i = 0; i < width; ++i) same += grey(x + i, top + (inverted ? height - 1 - row : row)) == pel(i, row);
        std::printf("check_image_shot: %ld of %d pels match at (%d, %d)%s\n", same, width * height, x, top,
                    inverted ? ", rows inverted" : "");
        if (same >= long(width) * height * 99 / 100) return true;
      }
    }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  smoke::ShotCheck check("check_image_shot");
  if (!check.load(argc, argv)) return 1;
  const smoke::Image& img = check.image();
  int wholeWidth = 0, wholeHeight = 0;
  std::string raw;
  if (argc > 2) {
    std::ifstream in(argv[2], std::ios::binary);
    raw.assign(std::istreambuf_iterator<char>(in), {});
    if (argc < 4 || std::sscanf(argv[3], "%dx%d", &wholeWidth, &wholeHeight) != 2 || wholeWidth <= 0 ||
        raw.size() != size_t(wholeWidth) * size_t(wholeHeight)) {
      std::fprintf(stderr, "check_image_shot: give the frame's raw pixels and their WIDTHxHEIGHT\n");
      return 1;
    }
  }
  // The chrome's own greys and black are no part of the picture.
  const std::set<unsigned> chrome = {0x000000, 0xFFFFFF, 0xCCCCCC, 0x808080, 0xD4D4D4, 0x404040, 0x000080};
  std::set<unsigned> tones;
  int grey = 0, teal = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const unsigned p = img.Pixel(x, y);
      const unsigned r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
      teal += p == 0x00C8C8;
      if (r != g || g != b || chrome.count(p)) continue;
      ++grey;
      tones.insert(r);
    }
  check.expect(grey > 150000, "no large grey picture shows");
  check.expect(tones.size() > 150, "the picture has too few tones to be the frame");
  check.expect(teal < 1000, "the configuration dialog is still showing");
  if (wholeWidth > 0) check.expect(ShowsWhole(img, raw, wholeWidth, wholeHeight), "the picture does not show whole");
  return check.finish("the Voyager frame shows in its window");
}
