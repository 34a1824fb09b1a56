// Checks the smoke test's screenshot of a first run: the main window's title bar, menu bar and
// black client area where the program puts them on a 1024 x 768 screen (the frame at (0, 100),
// 1024 x 668), and the configuration dialog centred over it.
// Usage: check_shot SHOT.png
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

int Count(const Image& img, int x0, int y0, int x1, int y1, unsigned rgb) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += img.Pixel(x, y) == rgb;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  Image img;
  if (argc != 2 || !Load(argv[1], img)) {
    std::fprintf(stderr, "check_shot: cannot read the screenshot\n");
    return 1;
  }
  if (img.width < 1024 || img.height < 768) {
    std::fprintf(stderr, "check_shot: the screen is %dx%d\n", img.width, img.height);
    return 1;
  }
  // Rows from the top: the frame's top edge is at 768 - 768 = 0; its title bar below the border.
  int failures = 0;
  auto expect = [&](bool ok, const char* what) {
    if (!ok) {
      std::fprintf(stderr, "check_shot: %s\n", what);
      ++failures;
    }
  };
  // A first run: the main window, inactive, under the configuration dialog that has the focus.
  expect(Count(img, 100, 6, 900, 20, 0x808080) > 5000, "no inactive title bar across the top of the main window");
  expect(Count(img, 100, 50, 900, 600, 0x000000) > 250000, "the client area is not black");
  expect(Count(img, 10, 26, 500, 44, 0xCCCCCC) > 3000, "no menu bar under the title bar");
  expect(Count(img, 10, 26, 500, 44, 0x000000) > 50, "the menu bar shows no text");
  expect(Count(img, 0, 680, 1024, 768, 0x4A6984) > 50000, "the desktop below the main window is not showing");
  // The dialog, 490 x 380 centred on the screen: rows 194 to 574 from the top, columns 267 to 757.
  constexpr int left = 267, top = 194, right = 757, bottom = 574;
  expect(Count(img, left + 30, top + 6, right - 30, top + 24, 0x000080) > 6000, "the dialog has no active title bar");
  expect(Count(img, left + 10, top + 30, right - 10, bottom - 10, 0x00C8C8) > 100000, "the dialog face is not teal");
  // Its four white entry fields, right of their labels.
  expect(Count(img, left + 256, top + 110, right - 30, top + 220, 0xFFFFFF) > 4 * 2000, "the entry fields are missing");
  // The labels in navy on the left.
  expect(Count(img, left + 17, top + 110, left + 240, top + 220, 0x0000B4) > 200, "the labels show no navy text");
  if (failures) return 1;
  std::printf("check_shot: the main window and the configuration dialog show as expected\n");
  return 0;
}
