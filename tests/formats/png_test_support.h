// Helpers for the PNG decoder tests: a temporary work directory with the settings object
// pointing at it, a builder of PNG files chunk by chunk, and libpng's decode of a file turned
// into the work-file layout.
#pragma once

#include <png.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/pngproc.h"
#include "shell/services/taveno_configuration.h"

namespace png_test {

using Bytes = std::vector<uint8_t>;

// A file that can't be opened gives an empty vector, the same as an empty file, so a caller that
// must tell the two apart checks for existence first, as DecodeBytes does.
inline Bytes ReadFileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

inline void WriteFileBytes(const std::string& path, const Bytes& b) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A fresh directory for the work files, also named in the settings for the test's life (the
// readers take it from there).
class WorkDirectory {
 public:
  // Creates the directory, then puts a settings object naming it in the global pointer. The
  // previous pointer is kept so that the destructor can put it back, which means nested instances
  // must end in reverse order.
  WorkDirectory() {
    // mkdtemp overwrites the X's in place, so this has to be a writable array and not a pointer to
    // a literal.
    char pattern[] = "/tmp/taveno-png-XXXXXX";
    path_ = mkdtemp(pattern);
    previous_ = pTavenoConfiguration;
    char program[] = "/usr/bin/taveno";
    config_ = new TavenoConfiguration(program);
    config_->SetTempWorkFileLocation(path_.c_str());
    pTavenoConfiguration = config_;
  }
  ~WorkDirectory() {
    // The global is restored before the delete, so it never points at a freed settings object.
    pTavenoConfiguration = previous_;
    delete config_;
    // The error_code overload reports a failed removal through ec, where the other one would throw
    // out of a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  TavenoConfiguration* config_ = nullptr;
  TavenoConfiguration* previous_ = nullptr;
};

struct DecodeResult {
  LONG result = -1;
  IMG_INFO info{};
  Bytes workFile;
  bool workFileExists = false;
  Bytes textFile;
  bool textFileExists = false;
  std::string diagnostics;  // what the decoder wrote to stderr
  std::string title, author, software;
  uint64_t inflatedTextBytes = 0;  // what the decode inflated of compressed texts
};

// Decodes `png` (bytes) with a fresh PNGFileProcessor; the work and text files are read, then
// removed unless `keepWorkFiles`.
inline DecodeResult DecodeBytes(const WorkDirectory& dir, const Bytes& png, bool captureStderr = true,
                                bool keepWorkFiles = false) {
  std::string input = dir.File("input.png");
  WriteFileBytes(input, png);
  DecodeResult r;
  FILE* f = std::fopen(input.c_str(), "rb");
  PNGFileProcessor processor(nullptr, &r.info);
  if (captureStderr) testing::internal::CaptureStderr();
  r.result = processor.DecodePNGFile(f, dir.path());
  if (captureStderr) r.diagnostics = testing::internal::GetCapturedStderr();
  std::fclose(f);
  r.inflatedTextBytes = processor.InflatedTextBytesOf();
  if (r.info.pszTitle) r.title = r.info.pszTitle;
  if (r.info.pszAuthor) r.author = r.info.pszAuthor;
  if (r.info.pszSoftware) r.software = r.info.pszSoftware;
  r.workFileExists = std::filesystem::exists(dir.File("tempimag"));
  if (r.workFileExists) r.workFile = ReadFileBytes(dir.File("tempimag"));
  r.textFileExists = std::filesystem::exists(dir.File("temptext"));
  if (r.textFileExists) r.textFile = ReadFileBytes(dir.File("temptext"));
  if (!keepWorkFiles) {
    std::filesystem::remove(dir.File("tempimag"));
    std::filesystem::remove(dir.File("temptext"));
  }
  // Pointers into the processor are gone with it.
  r.info.pszAuthor = r.info.pszCopyright = r.info.pszSoftware = r.info.pszSource = r.info.pszTitle = nullptr;
  r.info.pszWorkFileName = r.info.pszTextFileName = nullptr;
  return r;
}

// ---------------------------------------------------------------------------------------------
// Building PNG files.

inline void PutBE32(Bytes& b, uint32_t v) {
  // Most significant byte first: 13 becomes 0, 0, 0, 13.
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

struct Chunk {
  std::string type;  // 4 characters
  Bytes data;
  bool badCRC = false;
  // Only the length field changes; the data written and the CRC still follow the real data. Zero
  // counts as set, and the 64-bit type leaves room for every 32-bit length beside the -1.
  int64_t declaredLength = -1;  // when set, the length field says this instead
};

inline Bytes Signature() { return {137, 80, 78, 71, 13, 10, 26, 10}; }

// Writes the chunks in the order given and checks nothing, so missing, repeated or misplaced
// chunks can be built too.
inline Bytes BuildPng(const std::vector<Chunk>& chunks, bool withSignature = true) {
  Bytes out = withSignature ? Signature() : Bytes{};
  for (const Chunk& c : chunks) {
    PutBE32(out, c.declaredLength >= 0 ? static_cast<uint32_t>(c.declaredLength) : static_cast<uint32_t>(c.data.size()));
    // An offset and not a pointer, since the inserts below may move the buffer. For the first
    // chunk after a signature it is 8 + 4 = 12.
    size_t typeAt = out.size();
    out.insert(out.end(), c.type.begin(), c.type.end());
    out.insert(out.end(), c.data.begin(), c.data.end());
    // The CRC covers type and data but not the length field. The 4 relies on the type having
    // exactly four characters.
    uint32_t crc = static_cast<uint32_t>(crc32(0, out.data() + typeAt, static_cast<uInt>(4 + c.data.size())));
    PutBE32(out, c.badCRC ? crc ^ 1 : crc);
  }
  return out;
}

// The parameter order differs from the byte order: interlace comes before compression and filter
// here but is written last. Values aren't checked, so invalid headers can be made.
inline Chunk IHDR(uint32_t width, uint32_t height, int depth, int colorType, int interlace = 0, int compression = 0,
                  int filter = 0) {
  Chunk c{"IHDR", {}};
  PutBE32(c.data, width);
  PutBE32(c.data, height);
  c.data.push_back(static_cast<uint8_t>(depth));
  c.data.push_back(static_cast<uint8_t>(colorType));
  c.data.push_back(static_cast<uint8_t>(compression));
  c.data.push_back(static_cast<uint8_t>(filter));
  c.data.push_back(static_cast<uint8_t>(interlace));
  return c;
}

inline Chunk IEND() { return {"IEND", {}}; }

inline Bytes Zlib(const Bytes& raw, int level = 6) {
  // n goes in as the capacity, here the worst case for this input, and comes back as the
  // compressed size, to which the buffer is then cut.
  uLongf n = compressBound(raw.size());
  Bytes out(n);
  compress2(out.data(), &n, raw.data(), raw.size(), level);
  out.resize(n);
  return out;
}

inline Chunk Text(const std::string& type, const std::string& keyword, const std::string& text) {
  Chunk c{type, {}};
  c.data.assign(keyword.begin(), keyword.end());
  c.data.push_back(0);
  // zTXt has a method byte and a zlib stream after the keyword's zero byte. Any other type gets
  // the plain text there, so "Title" with "Hi" makes 5 + 1 + 2 = 8 bytes.
  if (type == "zTXt") {
    c.data.push_back(0);  // compression method
    Bytes z = Zlib(Bytes(text.begin(), text.end()));
    c.data.insert(c.data.end(), z.begin(), z.end());
  } else {
    c.data.insert(c.data.end(), text.begin(), text.end());
  }
  return c;
}

// Rows of a non-interlaced image, each with its filter-type byte in front.
inline Bytes Scanlines(const std::vector<Bytes>& rows, uint8_t filter = 0) {
  // The filter byte is only a label: the row bytes go in unchanged, so for a nonzero filter the
  // caller supplies rows that are already filtered.
  Bytes raw;
  for (const Bytes& r : rows) {
    raw.push_back(filter);
    raw.insert(raw.end(), r.begin(), r.end());
  }
  return raw;
}

// A small valid grey image with its expected work file.
struct SimpleImage {
  std::vector<Chunk> chunks;  // IHDR, IDAT, IEND
  Bytes pixels;
};

inline SimpleImage GreyImage(uint32_t width, uint32_t height) {
  SimpleImage s;
  std::vector<Bytes> rows;
  for (uint32_t y = 0; y < height; y++) {
    Bytes r(width);
    // Values wrap at 256: x = 20, y = 0 gives 260, stored as 4. Neighbours differ by 13 across and
    // 7 down, so shifted or swapped pixels show up in a comparison.
    for (uint32_t x = 0; x < width; x++) r[x] = static_cast<uint8_t>(x * 13 + y * 7);
    s.pixels.insert(s.pixels.end(), r.begin(), r.end());
    rows.push_back(r);
  }
  s.chunks = {IHDR(width, height, 8, 0), {"IDAT", Zlib(Scanlines(rows))}, IEND()};
  return s;
}

// ---------------------------------------------------------------------------------------------
// libpng's decode in the work-file layout: indices not mapped through the palette, samples
// below depth 8 one per byte, scaled to 0..255; 16-bit samples big-endian.

struct Reference {
  // Becomes true only after the whole file was read; until then the other fields may be partly
  // filled.
  bool ok = false;
  uint32_t width = 0, height = 0;
  int depth = 0, colorType = 0, interlace = 0, channels = 0;
  Bytes pixels;
};

inline Reference LibpngDecode(const std::string& path) {
  Reference ref;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return ref;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows;
  // With no error handlers given, a libpng error jumps back here, and this branch frees the
  // structs and closes the file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    ref.ok = false;
    return ref;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  ref.width = png_get_image_width(png, info);
  ref.height = png_get_image_height(png, info);
  ref.depth = png_get_bit_depth(png, info);
  ref.colorType = png_get_color_type(png, info);
  ref.interlace = png_get_interlace_type(png, info);
  ref.channels = png_get_channels(png, info);
  // Packing gives each sample its own byte but keeps its value, so the scaling to 0..255 is done
  // after the read.
  if (ref.depth < 8) png_set_packing(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // Asked for after the update, so that it counts unpacked samples: a row of 10 one-bit pixels
  // takes 10 bytes here, not 2.
  size_t rowBytes = png_get_rowbytes(png, info);
  ref.pixels.resize(rowBytes * ref.height);
  // The row pointers lead into pixels, which must not be resized from here until the read is done.
  for (uint32_t y = 0; y < ref.height; y++) rows.push_back(ref.pixels.data() + y * rowBytes);
  png_read_image(png, rows.data());
  // Reads on through IEND, so an error after the image data also makes the decode fail.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  if (ref.depth < 8) {
    // The division is exact: 255, 85 and 17 for depths 1, 2 and 4. A depth 2 sample of 2 becomes
    // 170, and palette indices are scaled in the same way.
    const unsigned scale = 255u / ((1u << ref.depth) - 1);
    for (uint8_t& b : ref.pixels) b = static_cast<uint8_t>(b * scale);
  }
  ref.ok = true;
  return ref;
}

// Writes pixels (one byte per sample at depth 8, two big-endian ones at depth 16) with libpng;
// `filters` (PNG_FILTER_SUB and the others) limits the row filters it may choose.
inline Bytes LibpngEncode(const std::string& path, uint32_t width, uint32_t height, int colorType, const Bytes& pixels,
                          bool interlaced, int compressionLevel = 6, int depth = 8, int filters = PNG_ALL_FILTERS) {
  FILE* f = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // A libpng error lands here and the caller gets an empty vector.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return {};
  }
  png_init_io(png, f);
  png_set_compression_level(png, compressionLevel);
  png_set_IHDR(png, info, width, height, depth, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
  png_write_info(png, info);
  const size_t channels = colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : colorType == PNG_COLOR_TYPE_RGB ? 3
                          : colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
  // depth / 8 is the bytes per sample, 1 or 2, so only depths 8 and 16 work. Five RGB pixels at
  // depth 16 take 5 * 3 * 2 = 30 bytes, and pixels must hold height such rows without padding.
  const size_t rowBytes = size_t{width} * channels * static_cast<size_t>(depth / 8);
  std::vector<png_bytep> rows(height);
  for (uint32_t y = 0; y < height; y++) rows[y] = const_cast<png_bytep>(pixels.data() + size_t{y} * rowBytes);
  // Takes full rows for interlaced images too and makes the passes itself.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes the buffered bytes, so it has to come before the file is read back.
  std::fclose(f);
  return ReadFileBytes(path);
}

}  // namespace png_test
