// Writes the root window of an X display to a PNG file: the smoke test's screenshot.
// Usage: xshot OUTPUT.png
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>
#include <vector>

// The exit status tells the caller what happened: 2 for wrong usage, 1 when the display, the image
// or the file fails, 0 once the PNG is complete. ShootAndCheck in the dialogs test accepts only 0.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: xshot OUTPUT.png\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "xshot: no display\n");
    return 1;
  }
  Window root = DefaultRootWindow(d);
  XWindowAttributes a;
  XGetWindowAttributes(d, root, &a);
  // Copies the whole root window in one request, so the rows written below all come from the same
  // moment even if the screen changes meanwhile.
  XImage* img = XGetImage(d, root, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (!img) return 1;
  FILE* f = std::fopen(argv[1], "wb");
  if (!f) return 1;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) return 1;
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(a.width), static_cast<png_uint_32>(a.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(a.width) * 3);
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      // The shifts take the pixel value as 0xRRGGBB, which fits a visual with 8 bits a channel and
      // red on top; 0x00C8C8 becomes the bytes 0, 200, 200.
      unsigned long p = XGetPixel(img, x, y);
      row[size_t(x) * 3] = static_cast<png_byte>((p >> 16) & 0xFF);
      row[size_t(x) * 3 + 1] = static_cast<png_byte>((p >> 8) & 0xFF);
      row[size_t(x) * 3 + 2] = static_cast<png_byte>(p & 0xFF);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  XDestroyImage(img);
  XCloseDisplay(d);
  return 0;
}
