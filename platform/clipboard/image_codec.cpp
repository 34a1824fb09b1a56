// The clipboard's image as other programs take it: a PNG file (through libpng) or a BMP file.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "platform/clipboard/clipboard_internal.h"

namespace pl::clipboard {

namespace {

void AppendToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void FlushNothing(png_structp) {}

// Nothing with a destructor lives between setjmp and the calls that may jump back to it.
bool WritePng(png_structp png, png_infop info, std::string* out, png_bytepp rows, const Image& image) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, AppendToString, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

void PutLittleEndian(std::string& s, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s[at + size_t(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::string EncodePng(const Image& image) {
  if (image.width <= 0 || image.height <= 0) return {};
  const size_t width = size_t(image.width), height = size_t(image.height);
  std::vector<png_byte> pels(width * height * 3);
  std::vector<png_bytep> rows(height);
  for (size_t y = 0; y < height; ++y) {
    rows[y] = pels.data() + y * width * 3;
    for (size_t x = 0; x < width; ++x) {
      const uint32_t v = image.rgb[y * width + x];
      rows[y][3 * x] = png_byte(v >> 16);
      rows[y][3 * x + 1] = png_byte(v >> 8);
      rows[y][3 * x + 2] = png_byte(v);
    }
  }
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool ok = png && info && WritePng(png, info, &out, rows.data(), image);
  png_destroy_write_struct(&png, &info);
  if (!ok) out.clear();
  return out;
}

// A BMP file: BITMAPFILEHEADER (14 bytes), BITMAPINFOHEADER (40 bytes), then 24-bit rows of
// blue, green, red, padded to 4 bytes, the bottom row first.
std::string EncodeBmp(const Image& image) {
  if (image.width <= 0 || image.height <= 0) return {};
  const size_t width = size_t(image.width), height = size_t(image.height);
  const size_t rowBytes = (width * 3 + 3) / 4 * 4;
  constexpr size_t kHeaders = 14 + 40;
  const uint64_t total = kHeaders + uint64_t(rowBytes) * height;
  if (total > 0xFFFFFFFFull) return {};
  std::string out(size_t(total), '\0');
  out[0] = 'B';
  out[1] = 'M';
  PutLittleEndian(out, 2, uint32_t(total), 4);
  PutLittleEndian(out, 10, kHeaders, 4);
  PutLittleEndian(out, 14, 40, 4);
  PutLittleEndian(out, 18, uint32_t(width), 4);
  PutLittleEndian(out, 22, uint32_t(height), 4);
  PutLittleEndian(out, 26, 1, 2);   // planes
  PutLittleEndian(out, 28, 24, 2);  // bits per pel
  PutLittleEndian(out, 34, uint32_t(rowBytes * height), 4);
  PutLittleEndian(out, 38, 3780, 4);  // 96 dots per inch, in pels per metre
  PutLittleEndian(out, 42, 3780, 4);
  for (size_t row = 0; row < height; ++row) {
    const uint32_t* from = image.rgb.data() + (height - 1 - row) * width;
    char* to = out.data() + kHeaders + row * rowBytes;
    for (size_t x = 0; x < width; ++x) {
      to[3 * x] = static_cast<char>(from[x] & 0xFF);
      to[3 * x + 1] = static_cast<char>((from[x] >> 8) & 0xFF);
      to[3 * x + 2] = static_cast<char>((from[x] >> 16) & 0xFF);
    }
  }
  return out;
}

}  // namespace pl::clipboard
