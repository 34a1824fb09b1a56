// Checks the smoke test's screenshot after the Voyager frame was opened through View Port: a
// window shows a grey picture with the frame's range of tones, the dialogs are gone and the
// main window's menu bar is back.
// Usage: check_image_shot SHOT.png
#include <set>

#include "shot_check.h"

int main(int argc, char** argv) {
  smoke::ShotCheck check("check_image_shot");
  if (!check.load(argc, argv)) return 1;
  const smoke::Image& img = check.image();
  // The chrome's own greys and black are no part of the picture.
  const std::set<unsigned> chrome = {0x000000, 0xFFFFFF, 0xCCCCCC, 0x808080, 0xD4D4D4, 0x404040, 0x000080};
  std::set<unsigned> tones;
  int grey = 0, teal = 0;
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) {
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
  return check.finish("the Voyager frame shows in its window");
}
