// Checks the smoke test's screenshot after F3 brought the information notebook back over the
// opened Voyager frame: the frame's sky-blue primary page with the thumbnail (a grey picture of
// many tones inside the page), its identification lines in black, the salmon "Finder" button and
// the cyan minor tabs "Stats" and "Notes".
// Usage: check_notebook_shot SHOT.png
#include <algorithm>
#include <set>

#include "shot_check.h"

int main(int argc, char** argv) {
  smoke::ShotCheck check("check_notebook_shot");
  if (!check.load(argc, argv)) return 1;
  const smoke::Image& img = check.image();
  constexpr unsigned kSkyBlue = 0x82BEFF, kSalmon = 0xFF8282, kCyan = 0x00FFFF;
  int left = img.width, right = -1, top = img.height, bottom = -1, sky = 0, salmon = 0, cyan = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const unsigned p = img.Pixel(x, y);
      salmon += p == kSalmon;
      cyan += p == kCyan;
      if (p != kSkyBlue) continue;
      ++sky;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  check.expect(sky > 30000, "no sky-blue primary page shows");
  // Inside the page: the thumbnail's greys and the black lines of text.
  const std::set<unsigned> chrome = {0xFFFFFF, 0xCCCCCC, 0x808080, 0xD4D4D4, 0x404040};
  std::set<unsigned> tones;
  int grey = 0, ink = 0;
  for (int y = std::max(top, 0); y <= bottom; ++y)
    for (int x = std::max(left, 0); x <= right; ++x) {
      const unsigned p = img.Pixel(x, y);
      const unsigned r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (p == 0x000000) ++ink;
      if (r != g || g != b || chrome.count(p) || p == 0x000000) continue;
      ++grey;
      tones.insert(r);
    }
  check.expect(grey > 30000, "no thumbnail shows on the primary page");
  check.expect(tones.size() > 20, "the thumbnail has too few tones to be the frame");
  check.expect(ink > 300, "the identification lines do not show");
  check.expect(salmon > 1500, "the Finder button does not show");
  check.expect(cyan > 1000, "the minor tabs do not show");
  return check.finish("the notebook shows the frame's page with its thumbnail");
}
