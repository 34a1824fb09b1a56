// What the screenshot checkers share: the screenshot read with libpng (RGB, top row first), the
// screen size they expect, and a tally of expectations that names each failed one.
#pragma once

#include <png.h>

#include <cstdio>
#include <vector>

namespace smoke {

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  unsigned Pixel(int x, int yFromTop) const {
    size_t i = (size_t(yFromTop) * width + x) * 3;
    return (unsigned(rgb[i]) << 16) | (unsigned(rgb[i + 1]) << 8) | rgb[i + 2];
  }
};

inline bool LoadPng(const char* path, Image& img) {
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

class ShotCheck {
 public:
  explicit ShotCheck(const char* tool) : tool_(tool) {}

  // Reads the screenshot named by the first argument; false, with a message, when it cannot be
  // read or the screen is smaller than the 1024 x 768 the smoke tests run on.
  bool load(int argc, char** argv) {
    if (argc < 2 || !LoadPng(argv[1], image_)) {
      std::fprintf(stderr, "%s: cannot read the screenshot\n", tool_);
      return false;
    }
    if (image_.width < 1024 || image_.height < 768) {
      std::fprintf(stderr, "%s: the screen is %dx%d\n", tool_, image_.width, image_.height);
      return false;
    }
    return true;
  }
  const Image& image() const { return image_; }

  void expect(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "%s: %s\n", tool_, what);
    ++failures_;
  }

  // The exit status: 1 after any failed expectation, else 0 with `verdict` printed.
  int finish(const char* verdict) const {
    if (failures_) return 1;
    std::printf("%s: %s\n", tool_, verdict);
    return 0;
  }

 private:
  const char* tool_;
  Image image_;
  int failures_ = 0;
};

}  // namespace smoke
