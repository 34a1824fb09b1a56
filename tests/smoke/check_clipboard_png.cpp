// Checks the PNG another X client read from the CLIPBOARD after the image window's Copy: the
// Voyager frame's 800 x 800 pixels as grey, rows top-down, equal to the archive's own
// decompression (the frame's .raw file).
// Usage: check_clipboard_png CLIP.png FRAME.raw
#include <fstream>
#include <iterator>
#include <string>

#include "shot_check.h"

int main(int argc, char** argv) {
  smoke::Image clip;
  if (argc != 3 || !smoke::LoadPng(argv[1], clip)) {
    std::fprintf(stderr, "check_clipboard_png: cannot read the clipboard's PNG\n");
    return 1;
  }
  std::ifstream in(argv[2], std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (clip.width != 800 || clip.height != 800 || raw.size() != 800u * 800u) {
    std::fprintf(stderr, "check_clipboard_png: %dx%d, not the 800x800 frame\n", clip.width, clip.height);
    return 1;
  }
  size_t differ = 0;
  for (int y = 0; y < 800; ++y)
    for (int x = 0; x < 800; ++x) {
      const unsigned v = static_cast<unsigned char>(raw[size_t(y) * 800 + size_t(x)]);
      differ += clip.Pixel(x, y) != ((v << 16) | (v << 8) | v);
    }
  if (differ) {
    std::fprintf(stderr, "check_clipboard_png: %zu pixels differ from the frame's\n", differ);
    return 1;
  }
  std::printf("check_clipboard_png: the clipboard holds the frame's pixels\n");
  return 0;
}
