// Checks the smoke test's screenshot after the Voyager frame was opened through View Port: a
// window shows the frame's own pixels from the lower-left corner of its bitmap, grey for grey, as
// far as the window reaches (the bitmap's bottom row is the file's first row, or its last when
// the settings invert images), and the dialogs are gone.
// Usage: check_image_shot SHOT.png FRAME.raw [800x800]   (the frame's 800 x 800 pixels, first row
// first; with the size, the whole frame must show)
#include <fstream>
#include <iterator>
#include <vector>

#include "shot_check.h"

namespace {

constexpr int kSide = 800;

unsigned Grey(unsigned char v) { return (unsigned(v) << 16) | (unsigned(v) << 8) | v; }

// The frame as its window's bitmap holds it: column c of row r, row 0 the bottom one.
struct Frame {
  const std::vector<unsigned char>& raw;
  bool inverted;
  unsigned char at(int c, int r) const { return raw[size_t(inverted ? kSide - 1 - r : r) * kSide + size_t(c)]; }
};

constexpr int kPatch = 16;

// The patch of the frame (its lower-left pixel's column and row) with the most distinct tones,
// so that it shows in one place only: the frame's edges are black, like the desktop.
void DistinctPatch(const Frame& frame, int& column, int& row) {
  size_t most = 0;
  for (int r = 40; r + kPatch < 400; r += 8)
    for (int c = 40; c + kPatch < 700; c += 8) {
      bool seen[256] = {};
      size_t n = 0;
      for (int y = 0; y < kPatch; ++y)
        for (int x = 0; x < kPatch; ++x) {
          const unsigned char v = frame.at(c + x, r + y);
          if (!seen[v]) ++n;
          seen[v] = true;
        }
      if (n > most) {
        most = n;
        column = c;
        row = r;
      }
    }
}

// Whether the frame's pixel (column c, row r, row 0 the bottom one shown) is at the screen
// position of a picture whose lower-left corner is at (x0, y0), y from the top.
bool Shows(const smoke::Image& img, const Frame& frame, int x0, int y0, int c, int r) {
  const int x = x0 + c, y = y0 - r;
  return x >= 0 && y >= 0 && x < img.width && y < img.height && img.Pixel(x, y) == Grey(frame.at(c, r));
}

}  // namespace

int main(int argc, char** argv) {
  smoke::ShotCheck check("check_image_shot");
  if ((argc != 3 && argc != 4) || !check.load(2, argv)) return 1;
  const bool whole = argc == 4;
  std::ifstream in(argv[2], std::ios::binary);
  const std::vector<unsigned char> raw((std::istreambuf_iterator<char>(in)), {});
  if (raw.size() != size_t(kSide) * kSide) {
    std::fprintf(stderr, "check_image_shot: %s is not the 800 x 800 frame\n", argv[2]);
    return 1;
  }
  const smoke::Image& img = check.image();
  // Where a distinctive patch of the bitmap shows, and so where its lower-left corner is.
  int x0 = -1, y0 = -1, pc = 0, pr = 0;
  Frame frame{raw, false};
  for (bool inverted : {false, true}) {
    frame.inverted = inverted;
    DistinctPatch(frame, pc, pr);
    for (int y = 0; y < img.height && x0 < 0; ++y)
      for (int x = 0; x < img.width && x0 < 0; ++x) {
        bool all = true;
        for (int r = 0; r < kPatch && all; ++r)
          for (int c = 0; c < kPatch && all; ++c) all = Shows(img, frame, x - pc, y + pr, pc + c, pr + r);
        if (all) {
          x0 = x - pc;
          y0 = y + pr;
        }
      }
    if (x0 >= 0) break;
  }
  check.expect(x0 >= 0, "the frame's pixels show nowhere");
  // From that corner, as far as the window reaches, every pixel is the frame's.
  int columns = 0, rows = 0, wrong = 0;
  if (x0 >= 0) {
    while (columns < kSide && Shows(img, frame, x0, y0, columns, pr)) ++columns;
    while (rows < kSide && Shows(img, frame, x0, y0, pc, rows)) ++rows;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) wrong += !Shows(img, frame, x0, y0, c, r);
    std::printf("check_image_shot: the frame's lower-left %d x %d pixels%s at (%d, %d), %d differ\n", columns, rows,
                frame.inverted ? " (rows inverted)" : "", x0, y0, wrong);
  }
  check.expect(columns >= 700 && rows >= 500, "the window shows too little of the frame from its lower-left corner");
  if (whole) check.expect(columns == kSide && rows == kSide, "the frame does not show whole");
  check.expect(wrong == 0, "the window's picture is not the frame's pixels");
  int teal = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) teal += img.Pixel(x, y) == 0x00C8C8;
  check.expect(teal < 1000, "the configuration dialog is still showing");
  return check.finish("the Voyager frame shows in its window, pixel for pixel");
}
