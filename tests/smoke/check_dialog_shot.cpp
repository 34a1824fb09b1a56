// Checks the dialog smoke test's screenshot: the showcase dialog's frame, title bar, face, text
// and buttons are where its template puts them on a 1024 x 768 screen (the frame at (140, 100),
// 490 x 380 pels; rows below are counted from the top of the screen).
// Usage: check_dialog_shot SHOT.png
#include <png.h>

#include <cstdio>
#include <vector>

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  unsigned Pixel(int x, int yFromTop) const {
    size_t i = (size_t(yFromTop) * width + x) * 3;
    return (unsigned(rgb[i]) << 16) | (unsigned(rgb[i + 1]) << 8) | rgb[i + 2];
  }
};

bool Load(const char* path, Image& img) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  png_set_strip_alpha(png);
  png_read_update_info(png, info);
  img.width = static_cast<int>(png_get_image_width(png, info));
  img.height = static_cast<int>(png_get_image_height(png, info));
  img.rgb.resize(size_t(img.width) * img.height * 3);
  std::vector<png_bytep> rows(static_cast<size_t>(img.height));
  for (int y = 0; y < img.height; ++y) rows[size_t(y)] = img.rgb.data() + size_t(y) * img.width * 3;
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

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
  Image img;
  if (argc != 2 || !Load(argv[1], img)) {
    std::fprintf(stderr, "check_dialog_shot: cannot read the screenshot\n");
    return 1;
  }
  if (img.width < 1024 || img.height < 768) {
    std::fprintf(stderr, "check_dialog_shot: the screen is %dx%d\n", img.width, img.height);
    return 1;
  }
  int failures = 0;
  auto expect = [&](bool ok, const char* what) {
    if (!ok) {
      std::fprintf(stderr, "check_dialog_shot: %s\n", what);
      ++failures;
    }
  };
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
  if (failures) return 1;
  std::printf("check_dialog_shot: the dialog shows as expected\n");
  return 0;
}
