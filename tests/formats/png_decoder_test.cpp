// The PNG decoder: every valid image of the shared sets against libpng, the damaged files, the
// result codes, the text file, the limits, and failing writes.
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "formats/pngproc.h"
#include "platform/fs/file.h"
#include "tests/formats/png_test_support.h"

namespace {

using namespace png_test;
namespace fs = std::filesystem;

const std::string kPngData = std::string(TAVENO_DATA_DIR) + "/png";

std::vector<std::string> ValidImages() {
  std::vector<std::string> files;
  for (const char* dir : {"suite", "more"})
    for (const auto& e : fs::recursive_directory_iterator(kPngData + "/" + dir)) {
      const std::string p = e.path().string();
      if (e.path().extension() != ".png" || p.find("/crashers/") != std::string::npos ||
          p.find("/badpal/") != std::string::npos)
        continue;
      files.push_back(p);
    }
  std::sort(files.begin(), files.end());
  return files;
}

// The chunks of a PNG file, in order.
std::vector<Chunk> ParseChunks(const Bytes& png) {
  std::vector<Chunk> chunks;
  size_t p = 8;
  while (p + 12 <= png.size()) {
    uint32_t len = (uint32_t{png[p]} << 24) | (uint32_t{png[p + 1]} << 16) | (uint32_t{png[p + 2]} << 8) | png[p + 3];
    if (p + 12 + len > png.size()) break;
    Chunk c{std::string(png.begin() + p + 4, png.begin() + p + 8),
            Bytes(png.begin() + p + 8, png.begin() + p + 8 + len)};
    chunks.push_back(c);
    p += 12 + len;
  }
  return chunks;
}

bool IsRecordKeyword(const Bytes& data) {
  for (const char* k : {"Author", "Copyright", "Software", "Source", "Title"})
    if (data.size() > std::strlen(k) && std::memcmp(data.data(), k, std::strlen(k) + 1) == 0) return true;
  return false;
}

// What the text file must hold after a file's decode: the chunks the decoder copies, whole.
Bytes ExpectedTextFile(const std::vector<Chunk>& chunks) {
  static const std::set<std::string> handled = {"IHDR", "PLTE", "IDAT", "IEND", "gAMA", "cHRM", "pHYs", "oFFs",
                                                "sCAL", "tRNS", "bKGD", "hIST", "tIME"};
  std::vector<Chunk> copied;
  for (const Chunk& c : chunks) {
    bool copy;
    if (c.type == "tEXt" || c.type == "zTXt") copy = !IsRecordKeyword(c.data);
    else if (c.type == "sBIT") copy = true;
    else if (handled.count(c.type)) copy = false;
    else copy = (c.type[3] & 0x20) != 0;
    if (copy) copied.push_back(c);
  }
  Bytes b = BuildPng(copied, false);
  return b;
}

class PngDecoder : public testing::Test {
 protected:
  WorkDirectory dir;
};

// ---------------------------------------------------------------------------------------------
// Every valid image: the work file is libpng's decode in the work-file layout; the header
// fields are set; copied chunks land in the text file, the standard texts in the record.
TEST_F(PngDecoder, ValidImagesMatchLibpng) {
  const auto files = ValidImages();
  ASSERT_GT(files.size(), 150u);
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    Reference ref = LibpngDecode(path);
    ASSERT_TRUE(ref.ok);
    Bytes png = ReadFileBytes(path);
    DecodeResult r = DecodeBytes(dir, png);
    ASSERT_EQ(r.result, 0) << r.diagnostics;
    EXPECT_EQ(r.info.lWidth, static_cast<LONG>(ref.width));
    EXPECT_EQ(r.info.lHeight, static_cast<LONG>(ref.height));
    EXPECT_EQ(r.info.lBitDepth, ref.depth);
    EXPECT_EQ(r.info.lChannels, ref.channels);
    EXPECT_EQ(r.info.lInterlace, ref.interlace);
    EXPECT_EQ(r.workFile.size(), ref.pixels.size());
    EXPECT_TRUE(r.workFile == ref.pixels) << "work file differs from libpng's pixels";

    std::vector<Chunk> chunks = ParseChunks(png);
    Bytes expectedText = ExpectedTextFile(chunks);
    EXPECT_EQ(r.textFileExists, !expectedText.empty());
    EXPECT_TRUE(r.textFile == expectedText) << "text file: " << r.textFile.size() << " bytes, expected "
                                            << expectedText.size();
    for (const Chunk& c : chunks)
      if (c.type == "tEXt" && IsRecordKeyword(c.data)) {
        std::string keyword(reinterpret_cast<const char*>(c.data.data()));
        std::string value(c.data.begin() + keyword.size() + 1, c.data.end());
        if (keyword == "Software") { EXPECT_EQ(r.software, value); }
        if (keyword == "Title") { EXPECT_EQ(r.title, value); }
        if (keyword == "Author") { EXPECT_EQ(r.author, value); }
      }
    // The pass files are scratch: nothing is left of them after a good decode.
    for (int n = 0; n < 7; n++) EXPECT_FALSE(fs::exists(dir.File("pngpass" + std::to_string(n) + ".tmp")));
  }
}

// The sample layout, spelled out (the edge cases of the format's depths).
TEST_F(PngDecoder, SampleLayoutOfEachDepth) {
  struct Case {
    const char* name;
    int depth, colorType;
    uint32_t width;
    Bytes rowData;  // one row as stored
    Bytes expected;
    std::vector<Chunk> before;
  };
  const Bytes palette4 = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};
  const Case cases[] = {
      {"1-bit grey gives 0 and 255", 1, 0, 10, {0xA5, 0x80}, {255, 0, 255, 0, 0, 255, 0, 255, 255, 0}, {}},
      {"2-bit palette indices 0..3 give 0, 85, 170, 255", 2, 3, 4, {0x1B}, {0, 85, 170, 255}, {{"PLTE", palette4}}},
      {"4-bit grey sample 15 gives 255", 4, 0, 3, {0xF0, 0x70}, {255, 0, 119}, {}},
      {"8-bit RGB: 3 bytes per pixel", 8, 2, 2, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, {}},
      {"8-bit grey and alpha: 2 bytes per pixel", 8, 4, 2, {9, 8, 7, 6}, {9, 8, 7, 6}, {}},
      {"16-bit grey: 2 bytes, big-endian", 16, 0, 2, {0x12, 0x34, 0xAB, 0xCD}, {0x12, 0x34, 0xAB, 0xCD}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Chunk> chunks = {IHDR(c.width, 1, c.depth, c.colorType)};
    chunks.insert(chunks.end(), c.before.begin(), c.before.end());
    chunks.push_back({"IDAT", Zlib(Scanlines({c.rowData}))});
    chunks.push_back(IEND());
    DecodeResult r = DecodeBytes(dir, BuildPng(chunks));
    ASSERT_EQ(r.result, 0) << r.diagnostics;
    EXPECT_EQ(r.workFile, c.expected);
  }
}

// ---------------------------------------------------------------------------------------------
// Structure of the file: where the data may come from, and what is skipped, copied or warned.
TEST_F(PngDecoder, ChunkStructureCases) {
  SimpleImage image = GreyImage(5, 4);
  const Chunk& ihdr = image.chunks[0];
  const Bytes stream = image.chunks[1].data;
  auto idats = [&](size_t slice) {  // the stream split into IDAT chunks of `slice` bytes
    std::vector<Chunk> v;
    for (size_t at = 0; at < stream.size(); at += slice)
      v.push_back({"IDAT", Bytes(stream.begin() + at, stream.begin() + std::min(stream.size(), at + slice))});
    return v;
  };
  auto with = [&](std::vector<Chunk> middle) {
    std::vector<Chunk> v = {ihdr};
    v.insert(v.end(), middle.begin(), middle.end());
    v.push_back(IEND());
    return BuildPng(v);
  };
  auto join = [](std::vector<Chunk> a, const std::vector<Chunk>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  Bytes trailing = with(idats(1000));
  trailing.push_back(0);
  Bytes shifted = with(idats(1000));
  shifted.insert(shifted.begin(), 0);  // the signature not at the start
  std::vector<Chunk> badType = {{"IDAT", stream}};
  badType[0].type = "ID4T";
  std::vector<Chunk> badCRC = {{"IDAT", stream}};
  badCRC[0].badCRC = true;
  // The stream without its last Adler-32 bytes, then a text chunk: the trailer read stops at the
  // tEXt, which the chunk loop then handles.
  std::vector<Chunk> cutTrailer = {{"IDAT", Bytes(stream.begin(), stream.end() - 2)},
                                   Text("tEXt", "Comment", "after the data")};
  std::vector<Chunk> shortStream = {{"IDAT", Bytes(stream.begin(), stream.begin() + stream.size() / 2)}};
  Bytes secondStream = Zlib(Scanlines({Bytes(5, 1), Bytes(5, 2), Bytes(5, 3), Bytes(5, 4)}));
  // The image's stream under another header (the rows' data, then the trailer).
  auto zlibWith = [&](uint8_t cmf, uint8_t flg) {
    Bytes b = stream;
    b[0] = cmf;
    b[1] = flg;
    return b;
  };

  struct Case {
    const char* name;
    Bytes png;
    LONG result;
    std::string warning;  // a text the diagnostics must hold ("" for none at all)
    bool textFile = false;
    Bytes pixels = {};    // expected work file when not the image's own
  };
  const std::vector<Case> cases = {
      {"one IDAT chunk", with(idats(1000)), 0, ""},
      {"IDAT split into 1-byte chunks, zlib header too", with(idats(1)), 0, ""},
      {"IDAT split into 7-byte chunks", with(idats(7)), 0, ""},
      {"the data ends before the stream", with(shortStream), 10, ""},
      {"a wrong CRC only warns", with(badCRC), 0, "WARNING: Input PNG file failed CRC check.\n"},
      {"a type byte that is not a letter", with(badType), 5, ""},
      {"the signature not at the start", shifted, 5, ""},
      {"bytes after IEND only warn", trailing, 0, "WARNING: Extra bytes in PNG file ignored.\n"},
      {"IEND without image data", with({}), 8, ""},
      {"IDAT before IHDR", BuildPng({{"IDAT", stream}, ihdr, IEND()}), 5,
       "WARNING: Invalid (but recoverable) PNG file.\n"},
      {"first chunk not IHDR warns", BuildPng({{"gAMA", {0, 1, 0x86, 0xA0}}, ihdr, {"IDAT", stream}, IEND()}), 0,
       "WARNING: Invalid (but recoverable) PNG file.\n"},
      {"a second IHDR", with({ihdr, {"IDAT", stream}}), 5, ""},
      {"a tEXt after the data is kept", with(join(idats(1000), {Text("tEXt", "Comment", "late")})), 0, "", true},
      {"a tEXt right after a stream without its trailer", with(cutTrailer), 0, "", true},
      {"sRGB, iCCP and sPLT are skipped",
       with(join({{"sRGB", {0}}, {"iCCP", {'x', 0, 0, 1, 2}}, {"sPLT", {'p', 0, 8}}}, idats(1000))), 0, ""},
      {"a safe-to-copy unknown chunk is copied", with(join({{"prIv", {1, 2, 3}}}, idats(1000))), 0, "", true},
      {"an unsafe unknown chunk is skipped", with(join({{"prIV", {1, 2, 3}}}, idats(1000))), 0, ""},
      {"sBIT is copied", with(join({{"sBIT", {8}}}, idats(1000))), 0, "", true},
      // Empty IDAT chunks are valid PNG: read through wherever they stand.
      {"an empty IDAT chunk inside the data", with({{"IDAT", Bytes(stream.begin(), stream.begin() + 4)}, {"IDAT", {}},
                                                    {"IDAT", Bytes(stream.begin() + 4, stream.end())}}),
       0, ""},
      {"an empty IDAT chunk before the data", with({{"IDAT", {}}, {"IDAT", stream}}), 0, ""},
      {"an empty IDAT chunk after the data", with({{"IDAT", stream}, {"IDAT", {}}}), 0, ""},
      {"only an empty IDAT chunk", with({{"IDAT", {}}}), 8, ""},
      {"a second complete stream starts over", with({{"IDAT", stream}, {"gAMA", {0, 1, 0x86, 0xA0}},
                                                     {"IDAT", secondStream}}),
       0, "", false, Bytes{1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4}},
      {"a second stream that is cut", with({{"IDAT", stream}, {"gAMA", {0, 1, 0x86, 0xA0}},
                                           {"IDAT", Bytes(secondStream.begin(), secondStream.begin() + 6)}}),
       10, ""},
      // zlib stream headers (RFC 1950): CMF, FLG.
      {"zlib window of 64 KiB (CINFO 8)", with({{"IDAT", zlibWith(0x88, 0x1C)}}), 9, ""},
      {"zlib header check bits wrong", with({{"IDAT", zlibWith(0x78, 0x9D)}}), 9, ""},
      {"zlib method 7", with({{"IDAT", zlibWith(0x77, 0x09)}}), 9, ""},
      {"zlib preset dictionary", with({{"IDAT", zlibWith(0x78, 0xBB)}}), 9, ""},
      {"a 256-byte window decodes", with({{"IDAT", zlibWith(0x08, 0x1D)}}), 0, ""},
      // The inflate decoder's codes pass through.
      {"deflate block type 3", with({{"IDAT", {0x78, 0x9C, 0x07, 0, 0, 0, 0}}}), 2, ""},
      {"deflate stored length check", with({{"IDAT", {0x78, 0x9C, 0x01, 5, 0, 5, 0, 0, 0, 0, 0}}}), 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodeResult r = DecodeBytes(dir, c.png);
    EXPECT_EQ(r.result, c.result) << r.diagnostics;
    if (c.warning.empty()) {
      EXPECT_EQ(r.diagnostics, "");
    } else {
      EXPECT_NE(r.diagnostics.find(c.warning), std::string::npos) << r.diagnostics;
    }
    EXPECT_EQ(r.textFileExists, c.textFile);
    if (c.result == 0) {
      EXPECT_EQ(r.workFile, c.pixels.empty() ? image.pixels : c.pixels);
    }
  }
}

// Header values: sizes are checked before anything is allocated.
TEST_F(PngDecoder, HeaderChecks) {
  struct Case {
    const char* name;
    Chunk ihdr;
    LONG result;
  };
  Chunk shortHeader = IHDR(1, 1, 8, 0);
  shortHeader.data.pop_back();
  const Case cases[] = {
      {"width 0", IHDR(0, 1, 8, 0), 5},
      {"height 0", IHDR(1, 0, 8, 0), 5},
      {"width 2^31", IHDR(0x80000000u, 1, 8, 0), 5},
      {"rows that overflow 64 bits", IHDR(0x7FFFFFFFu, 0x7FFFFFFFu, 16, 6), 5},
      {"over 16 MiB of samples", IHDR(4097, 4096, 8, 0), 5},
      {"16 MiB of samples over 4 channels", IHDR(2048, 2049, 8, 6), 5},
      {"compression method 1", IHDR(1, 1, 8, 0, 0, 1), 5},
      {"filter method 1", IHDR(1, 1, 8, 0, 0, 0, 1), 5},
      {"interlace method 2", IHDR(1, 1, 8, 0, 2), 5},
      {"bit depth 3", IHDR(1, 1, 3, 0), 5},
      {"RGB at depth 4", IHDR(1, 1, 4, 2), 5},
      {"grey and alpha at depth 2", IHDR(1, 1, 2, 4), 5},
      // Colour types other than PNG's 0, 2, 3, 4 and 6 are damaged headers.
      {"colour type 1 (palette bit without colour)", IHDR(1, 1, 8, 1), 5},
      {"colour type 5 (palette bit and alpha)", IHDR(1, 1, 8, 5), 5},
      {"colour type 7 (palette, colour and alpha)", IHDR(1, 1, 8, 7), 5},
      {"colour type 8 (bit 3 on a grey image)", IHDR(1, 1, 8, 8), 5},
      {"colour type 10 (bit 3 on an RGB image)", IHDR(1, 1, 8, 10), 5},
      {"colour type 255", IHDR(1, 1, 8, 255), 5},
      {"a header of 12 bytes", shortHeader, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodeResult r = DecodeBytes(dir, BuildPng({c.ihdr, {"IDAT", Zlib({0, 0})}, IEND()}));
    EXPECT_EQ(r.result, c.result);
    EXPECT_FALSE(r.workFileExists);
  }
  // The largest image allowed decodes: 4096 x 4096 grey samples.
  Bytes zeros(size_t{4097} * 4096, 0);
  DecodeResult big = DecodeBytes(dir, BuildPng({IHDR(4096, 4096, 8, 0), {"IDAT", Zlib(zeros, 9)}, IEND()}));
  EXPECT_EQ(big.result, 0);
  EXPECT_EQ(big.workFile.size(), size_t{4096} * 4096);
}

// Ancillary chunks: values into the record, malformed ones refused, the warnings of the format.
TEST_F(PngDecoder, AncillaryChunks) {
  SimpleImage grey = GreyImage(2, 2);
  const Chunk idat = grey.chunks[1];
  const Bytes palette = {10, 20, 30, 40, 50, 60};
  const Bytes indexRows = Zlib(Scanlines({{0, 1}, {1, 0}}));
  struct Case {
    const char* name;
    std::vector<Chunk> chunks;  // between IHDR and IEND
    Chunk ihdr;
    LONG result;
    std::string warning;
  };
  const Case cases[] = {
      {"gAMA", {{"gAMA", {0, 0, 0xB1, 0x8F}}, idat}, IHDR(2, 2, 8, 0), 0, ""},
      {"gAMA of 3 bytes", {{"gAMA", {0, 0, 1}}, idat}, IHDR(2, 2, 8, 0), 5, ""},
      {"gAMA after PLTE", {{"PLTE", palette}, {"gAMA", {0, 0, 0xB1, 0x8F}}, {"IDAT", indexRows}}, IHDR(2, 2, 8, 3),
       0, "WARNING: Gamma value appears after palette.\n"},
      {"cHRM of 31 bytes", {{"cHRM", Bytes(31, 0)}, idat}, IHDR(2, 2, 8, 0), 5, ""},
      {"pHYs unit 2", {{"pHYs", {0, 0, 0, 1, 0, 0, 0, 2, 2}}, idat}, IHDR(2, 2, 8, 0), 0,
       "WARNING: Unknown value in PNG chunk.\n"},
      {"pHYs of 8 bytes", {{"pHYs", Bytes(8, 0)}, idat}, IHDR(2, 2, 8, 0), 5, ""},
      {"oFFs", {{"oFFs", {0, 0, 0, 5, 0, 0, 0, 6, 0}}, idat}, IHDR(2, 2, 8, 0), 0, ""},
      {"sCAL", {{"sCAL", {1, '1', '.', '5', 0, '2', '5'}}, idat}, IHDR(2, 2, 8, 0), 0, ""},
      {"sCAL unit 0", {{"sCAL", {0, '1'}}, idat}, IHDR(2, 2, 8, 0), 0, "WARNING: Unknown value in PNG chunk.\n"},
      {"PLTE with no entries", {{"PLTE", {1, 2}}, {"IDAT", indexRows}}, IHDR(2, 2, 8, 3), 5, ""},
      {"PLTE in an RGB image is skipped silently", {{"PLTE", palette}, {"IDAT", Zlib(Scanlines({Bytes(6, 1), Bytes(6, 2)}))}},
       IHDR(2, 2, 8, 2), 0, ""},
      {"a second PLTE", {{"PLTE", palette}, {"PLTE", palette}, {"IDAT", indexRows}}, IHDR(2, 2, 8, 3), 0,
       "WARNING: More than one palette present.\n"},
      {"tRNS grey of 1 byte", {{"tRNS", {1}}, idat}, IHDR(2, 2, 8, 0), 5, ""},
      {"tRNS colour of 5 bytes", {{"tRNS", Bytes(5, 0)}, {"IDAT", Zlib(Scanlines({Bytes(6, 1), Bytes(6, 2)}))}},
       IHDR(2, 2, 8, 2), 5, ""},
      {"two tRNS", {{"PLTE", palette}, {"tRNS", {7}}, {"tRNS", {8}}, {"IDAT", indexRows}}, IHDR(2, 2, 8, 3), 0,
       "WARNING: More than one transparency chunk present.\n"},
      {"tRNS before PLTE", {{"tRNS", {7}}, {"PLTE", palette}, {"IDAT", indexRows}}, IHDR(2, 2, 8, 3), 0,
       "WARNING: Transparency chunk appears before palette.\n"},
      {"a late PLTE: decoded as grey indices", {{"IDAT", indexRows}, {"PLTE", palette}}, IHDR(2, 2, 8, 3), 0, ""},
      {"palette image at depth 16 warns", {{"PLTE", palette}, {"IDAT", Zlib(Scanlines({Bytes(4, 0), Bytes(4, 0)}))}},
       IHDR(2, 2, 16, 3), 0, "WARNING: Invalid (but recoverable) PNG file.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Chunk> chunks = {c.ihdr};
    chunks.insert(chunks.end(), c.chunks.begin(), c.chunks.end());
    chunks.push_back(IEND());
    DecodeResult r = DecodeBytes(dir, BuildPng(chunks));
    EXPECT_EQ(r.result, c.result) << r.diagnostics;
    if (c.warning.empty()) {
      EXPECT_EQ(r.diagnostics, "");
    } else {
      EXPECT_NE(r.diagnostics.find(c.warning), std::string::npos) << r.diagnostics;
    }
  }

  // The values themselves.
  DecodeResult r = DecodeBytes(
      dir, BuildPng({IHDR(2, 2, 8, 3), {"gAMA", {0, 0, 0xB1, 0x8F}}, {"PLTE", palette}, {"tRNS", {7}},
                     {"pHYs", {0, 0, 0x0B, 0x13, 0, 0, 0x0B, 0x14, 1}}, {"oFFs", {0, 0, 0, 5, 0xFF, 0xFF, 0xFF, 0xFA, 0}},
                     {"sCAL", {1, '1', '.', '5', 0, '2', '5'}}, {"IDAT", indexRows}, IEND()}));
  ASSERT_EQ(r.result, 0);
  EXPECT_DOUBLE_EQ(r.info.dGamma, 45455 / 100000.0);
  EXPECT_EQ(r.info.lPaletteEntries, 2);
  EXPECT_EQ(r.info.bPalette[1][2], 60);
  EXPECT_EQ(r.info.bPaletteAlpha[0], 7);
  EXPECT_EQ(r.info.bPaletteAlpha[1], 255);
  EXPECT_EQ(r.info.lPixelsPerUnitX, 2835);
  EXPECT_EQ(r.info.lPixelsPerUnitY, 2836);
  EXPECT_EQ(r.info.lPhysicalUnit, 1);
  EXPECT_EQ(r.info.lOffsetY, -6);
  EXPECT_DOUBLE_EQ(r.info.dScaleX, 1.5);
  EXPECT_DOUBLE_EQ(r.info.dScaleY, 25.0);
  EXPECT_EQ(r.info.lScaleUnit, 1);
  EXPECT_EQ(r.info.lTransparencySeen, 1);
  EXPECT_EQ(r.workFile, (Bytes{0, 1, 1, 0}));

  // The consistency check on its own.
  IMG_INFO info{};
  PNGFileProcessor processor(nullptr, &info);
  EXPECT_EQ(processor.CheckImageConsistency(&info), 6);
}

// Rows: filter types and interlacing.
TEST_F(PngDecoder, FiltersAndInterlacing) {
  // A filter type of 5 or more leaves its row as stored.
  DecodeResult r = DecodeBytes(dir, BuildPng({IHDR(3, 1, 8, 0), {"IDAT", Zlib({7, 10, 20, 30})}, IEND()}));
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.workFile, (Bytes{10, 20, 30}));

  // Interlaced images equal their non-interlaced twins, among them 3 x 3 (passes 2 and 3 have
  // no data) and 1 x 1 (only the first pass).
  for (auto [w, h] : std::vector<std::pair<uint32_t, uint32_t>>{{3, 3}, {1, 1}, {1, 9}, {9, 1}, {17, 13}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    Bytes pixels(size_t{w} * h * 3);
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = static_cast<uint8_t>(i * 37 + i / 5);
    Bytes plain = LibpngEncode(dir.File("plain.png"), w, h, PNG_COLOR_TYPE_RGB, pixels, false);
    Bytes interlaced = LibpngEncode(dir.File("interlaced.png"), w, h, PNG_COLOR_TYPE_RGB, pixels, true);
    DecodeResult a = DecodeBytes(dir, plain);
    DecodeResult b = DecodeBytes(dir, interlaced);
    ASSERT_EQ(a.result, 0);
    ASSERT_EQ(b.result, 0) << b.diagnostics;
    EXPECT_EQ(a.workFile, pixels);
    EXPECT_EQ(b.workFile, pixels);
  }
}

// Every filter type over every pixel size of the work file's layout, plain and interlaced: the
// rows are unfiltered a pixel at a time, with a loop for each size.
TEST_F(PngDecoder, EachFilterOverEachPixelSize) {
  struct Case {
    const char* name;
    int colorType, depth;
    size_t pixelBytes;
  };
  const Case cases[] = {
      {"grey, depth 8", PNG_COLOR_TYPE_GRAY, 8, 1},
      {"grey and alpha, depth 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2},
      {"grey, depth 16", PNG_COLOR_TYPE_GRAY, 16, 2},
      {"RGB, depth 8", PNG_COLOR_TYPE_RGB, 8, 3},
      {"RGBA, depth 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, 4},
      {"grey and alpha, depth 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, 4},
      {"RGB, depth 16", PNG_COLOR_TYPE_RGB, 16, 6},
      {"RGBA, depth 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, 8},
  };
  const std::pair<const char*, int> filters[] = {{"None", PNG_FILTER_NONE}, {"Sub", PNG_FILTER_SUB},
                                                 {"Up", PNG_FILTER_UP},     {"Average", PNG_FILTER_AVG},
                                                 {"Paeth", PNG_FILTER_PAETH}};
  // 37 x 11 leaves every pass a ragged last column; noise over a ramp sends each predictor every
  // way and puts bytes near 0 and 255, where the sums wrap.
  constexpr uint32_t kWidth = 37, kHeight = 11;
  std::mt19937 rng(19);
  for (const Case& c : cases)
    for (const auto& [filterName, filter] : filters)
      for (bool interlaced : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + ", " + filterName + (interlaced ? ", interlaced" : ""));
        Bytes pixels(size_t{kWidth} * kHeight * c.pixelBytes);
        for (size_t i = 0; i < pixels.size(); i++)
          pixels[i] = static_cast<uint8_t>(rng() % 3 == 0 ? rng() : i * 7 + (rng() % 5));
        const Bytes png = LibpngEncode(dir.File("filtered.png"), kWidth, kHeight, c.colorType, pixels, interlaced, 6,
                                       c.depth, filter);
        DecodeResult r = DecodeBytes(dir, png);
        ASSERT_EQ(r.result, 0) << r.diagnostics;
        EXPECT_TRUE(r.workFile == pixels) << "work file differs from the pixels written";
      }
}

// The work files replace what stands at their names without regard to case, as the layer makes
// any file; one listing of the work directory per decode finds those names.
TEST_F(PngDecoder, WorkFilesReplaceTheirNamesWithoutRegardToCase) {
  const SimpleImage image = GreyImage(5, 4);
  const Bytes plain = BuildPng(image.chunks);
  const Bytes interlaced = LibpngEncode(dir.File("interlaced.png"), 5, 4, PNG_COLOR_TYPE_GRAY, image.pixels, true);
  struct Case {
    const char* name;
    const Bytes* png;
    std::vector<std::string> standing;  // files there before the decode, each holding "old"
    const char* workFile;               // where the pixels must be
    std::vector<std::string> gone;      // names that must be gone after it
    std::vector<std::string> kept;      // names that must still hold "old"
  };
  const Case cases[] = {
      {"the one upper-case work file is written", &plain, {"TEMPIMAG"}, "TEMPIMAG", {"tempimag"}, {}},
      {"two case variants: neither is the name, both stay", &plain, {"TEMPIMAG", "TempImag"}, "tempimag", {},
       {"TEMPIMAG", "TempImag"}},
      {"an earlier text file of another case goes", &plain, {"TempText"}, "tempimag", {"TempText", "temptext"}, {}},
      {"earlier pass files of another case are replaced, then removed", &interlaced,
       {"PNGPASS0.TMP", "PngPass6.tmp"}, "tempimag", {"PNGPASS0.TMP", "PngPass6.tmp", "pngpass0.tmp"}, {}},
      {"pass file 0 of another case becomes the work file", &plain, {"PNGPASS0.TMP"}, "tempimag",
       {"PNGPASS0.TMP", "pngpass0.tmp"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : c.standing) WriteFileBytes(dir.File(name), {'o', 'l', 'd'});
    DecodeResult r = DecodeBytes(dir, *c.png);
    ASSERT_EQ(r.result, 0) << r.diagnostics;
    const Bytes work = std::string(c.workFile) == "tempimag" ? r.workFile : ReadFileBytes(dir.File(c.workFile));
    EXPECT_TRUE(work == image.pixels) << c.workFile << " does not hold the pixels";
    for (const std::string& name : c.gone) EXPECT_FALSE(fs::exists(dir.File(name))) << name;
    for (const std::string& name : c.kept) EXPECT_EQ(ReadFileBytes(dir.File(name)), (Bytes{'o', 'l', 'd'})) << name;
    for (const std::string& name : c.standing) fs::remove(dir.File(name));
  }
}

// The last load's work file is written over by the next decode (by the rows of an image without
// interlacing, or by the merged rows of an interlaced one), and cut to the new image's size; a
// work file that is a link, or that has another name too, is never written through: what it
// leads to keeps its bytes.
TEST_F(PngDecoder, TheLastWorkFileIsWrittenOverOnlyWhenItIsThatFileAlone) {
  const SimpleImage big = GreyImage(64, 48), small = GreyImage(5, 4);
  const Bytes bigPng = BuildPng(big.chunks), smallPng = BuildPng(small.chunks);
  const Bytes interlaced = LibpngEncode(dir.File("interlaced.png"), 5, 4, PNG_COLOR_TYPE_GRAY, small.pixels, true);
  const Bytes bigInterlaced = LibpngEncode(dir.File("big.png"), 64, 48, PNG_COLOR_TYPE_GRAY, big.pixels, true);
  const Bytes other = {'k', 'e', 'e', 'p'};
  struct Case {
    const char* name;
    const Bytes* next;
    const char* standing;  // how the work file stands before the next decode
  };
  const Case cases[] = {
      {"a larger image's work file", &smallPng, "the last work file"},
      {"a smaller image's work file", &bigPng, "the last work file"},
      {"before an interlaced image", &interlaced, "the last work file"},
      {"a larger interlaced image's, before one not interlaced", &smallPng, "an interlaced work file"},
      {"a second name of the work file", &smallPng, "a hard link"},
      {"a link to another file", &smallPng, "a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string standing = c.standing;
    const std::string elsewhere = dir.File("elsewhere");
    if (standing == "a symbolic link") {
      WriteFileBytes(elsewhere, other);
      fs::create_symlink(elsewhere, dir.File("tempimag"));
    } else {
      const Bytes& last = standing == "an interlaced work file" ? bigInterlaced : c.next == &bigPng ? smallPng : bigPng;
      ASSERT_EQ(DecodeBytes(dir, last, true, true).result, 0);
      if (standing == "a hard link") fs::create_hard_link(dir.File("tempimag"), elsewhere);
    }
    const Bytes before = fs::exists(elsewhere) ? ReadFileBytes(elsewhere) : Bytes{};
    struct stat was {};
    ASSERT_EQ(::lstat(dir.File("tempimag").c_str(), &was), 0);
    DecodeResult r = DecodeBytes(dir, *c.next, true, true);
    struct stat now {};
    ASSERT_EQ(::lstat(dir.File("tempimag").c_str(), &now), 0);
    fs::remove(dir.File("tempimag"));
    // Written over where it was the file alone (elsewhere the new file may be given the number
    // of the one removed, so only this way is checked).
    if (standing == "the last work file" || standing == "an interlaced work file") {
      EXPECT_EQ(now.st_ino, was.st_ino) << "made new";
    }
    ASSERT_EQ(r.result, 0) << r.diagnostics;
    EXPECT_TRUE(r.workFile == (c.next == &bigPng ? big.pixels : small.pixels))
        << "the work file holds " << r.workFile.size() << " bytes";
    if (fs::exists(elsewhere)) {
      EXPECT_EQ(ReadFileBytes(elsewhere), before) << "written through the work file";
    }
    for (int n = 0; n < 7; n++) EXPECT_FALSE(fs::exists(dir.File("pngpass" + std::to_string(n) + ".tmp")));
    fs::remove(elsewhere);
  }
}

// ---------------------------------------------------------------------------------------------
// Text chunks and the text file.
TEST_F(PngDecoder, TextChunks) {
  SimpleImage image = GreyImage(2, 2);
  auto decode = [&](std::vector<Chunk> texts) {
    std::vector<Chunk> v = {image.chunks[0]};
    v.insert(v.end(), texts.begin(), texts.end());
    v.push_back(image.chunks[1]);
    v.push_back(IEND());
    return DecodeBytes(dir, BuildPng(v));
  };
  // The program's own keywords and iTXt go to the text file, whole and in order.
  std::vector<Chunk> own = {Text("tEXt", "SIGNATURE", "N_TVNOv2xx"), Text("tEXt", "USER_NOTES", "notes\n"),
                            Text("tEXt", "TAVENO_NOTATION_BOX", "A 0010 0020 0030 0040"),
                            Text("tEXt", "PROLOG", "label"), Text("zTXt", "Comment", "squeezed"),
                            {"iTXt", {'K', 0, 0, 0, 0, 0, 't'}}};
  DecodeResult r = decode(own);
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(r.textFile, BuildPng(own, false));

  // The record's keywords: tEXt and zTXt texts, terminated.
  r = decode({Text("tEXt", "Title", "Io from Voyager 1"), Text("zTXt", "Author", "the imaging team"),
              Text("tEXt", "Software", "")});
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(r.title, "Io from Voyager 1");
  EXPECT_EQ(r.author, "the imaging team");
  EXPECT_EQ(r.software, "");
  EXPECT_FALSE(r.textFileExists);

  // A keyword is compared with its zero byte: "Titles" is not "Title".
  r = decode({Text("tEXt", "Titles", "x")});
  EXPECT_EQ(r.title, "");
  EXPECT_TRUE(r.textFileExists);

  // zTXt with another compression method, and one whose stream is damaged: the text so far is kept.
  Chunk badMethod = Text("zTXt", "Title", "x");
  badMethod.data[6] = 1;
  EXPECT_EQ(decode({badMethod}).result, 5);
  // Cut inside its last window: the full windows delivered before the damage are the text.
  Chunk cut = Text("zTXt", "Title", std::string(40000, 'q') + "tail");
  cut.data.resize(cut.data.size() - 6);
  r = decode({cut});
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.title, std::string(32768, 'q'));

  // Bounds: a zTXt bomb is cut at 1 MiB; a tEXt value is what the chunk holds.
  r = decode({Text("zTXt", "Title", std::string(5u << 20, 'a'))});
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.title.size(), size_t{1} << 20);
  Chunk lying = Text("tEXt", "Title", "short");
  lying.declaredLength = 1 << 30;  // the file ends long before
  EXPECT_EQ(decode({lying}).result, 3);
}

// A flood of compressed texts: each keyword's first text is kept and is the only one inflated;
// what the file makes the decoder inflate stays within the file's limit, however many chunks
// it has. (The counts, not the time, show it: 2000 chunks of 200 KiB each would be 400 MB.)
TEST_F(PngDecoder, ATextChunkFloodInflatesWithinTheLimit) {
  SimpleImage image = GreyImage(4, 4);
  const char* keywords[] = {"Author", "Copyright", "Software", "Source", "Title"};
  std::vector<Chunk> later;
  for (const char* k : keywords) later.push_back(Text("zTXt", k, std::string(200 << 10, 'z')));
  std::vector<Chunk> chunks = {image.chunks[0]};
  chunks.push_back(Text("zTXt", "Title", "the first title"));
  chunks.push_back(Text("tEXt", "Author", "the first author"));
  for (int n = 0; n < 2000; n++) chunks.push_back(later[size_t(n) % later.size()]);
  chunks.insert(chunks.end(), image.chunks.begin() + 1, image.chunks.end());
  DecodeResult r = DecodeBytes(dir, BuildPng(chunks));
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(r.title, "the first title");
  EXPECT_EQ(r.author, "the first author");
  EXPECT_EQ(r.software, std::string(200 << 10, 'z'));
  // Title once, then Copyright, Software and Source once each: the later chunks of every
  // keyword are not inflated again.
  EXPECT_EQ(r.inflatedTextBytes, 15u + 3 * (200u << 10));
  EXPECT_EQ(r.workFile, image.pixels);

  // Five keywords of 1 MiB reach the file's limit of 4 MiB; the fifth is cut there, with a warning.
  std::vector<Chunk> bombs = {image.chunks[0]};
  for (const char* k : keywords) bombs.push_back(Text("zTXt", k, std::string(1u << 20, 'b')));
  bombs.push_back(Text("zTXt", "Title", "not inflated"));
  bombs.insert(bombs.end(), image.chunks.begin() + 1, image.chunks.end());
  r = DecodeBytes(dir, BuildPng(bombs));
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(r.inflatedTextBytes, uint64_t{4} << 20);
  EXPECT_EQ(r.title, "");
  EXPECT_NE(r.diagnostics.find("Compressed text beyond the limit of the file skipped"), std::string::npos);
}

TEST_F(PngDecoder, EachDecodeStartsWithAFreshTextFile) {
  // A text file left by a crashed load holds another image's signature and notes.
  WriteFileBytes(dir.File("temptext"), BuildPng({Text("tEXt", "SIGNATURE", "Y_TVNOv2xx")}, false));
  SimpleImage image = GreyImage(3, 3);
  DecodeResult r = DecodeBytes(dir, BuildPng(image.chunks));
  EXPECT_EQ(r.result, 0);
  EXPECT_FALSE(r.textFileExists);

  std::vector<Chunk> withNotes = {image.chunks[0], Text("tEXt", "USER_NOTES", "mine"), image.chunks[1], IEND()};
  WriteFileBytes(dir.File("temptext"), BuildPng({Text("tEXt", "USER_NOTES", "someone else's")}, false));
  r = DecodeBytes(dir, BuildPng(withNotes));
  EXPECT_EQ(r.textFile, BuildPng({Text("tEXt", "USER_NOTES", "mine")}, false));
}

// ---------------------------------------------------------------------------------------------
// Limits on what a small file can make the decoder write.
TEST_F(PngDecoder, DataAfterTheLastRowIsDropped) {
  // 64 MiB of zeros for a 2 x 2 image: about 64 KB compressed, split over IDAT chunks and
  // followed by a text chunk, which is still handled.
  Bytes stream = Zlib(Bytes(64u << 20, 0), 9);
  std::vector<Chunk> idats;
  for (size_t at = 0; at < stream.size(); at += 10000)
    idats.push_back({"IDAT", Bytes(stream.begin() + at, stream.begin() + std::min(stream.size(), at + 10000))});
  for (int interlace : {0, 1}) {
    SCOPED_TRACE(interlace ? "interlaced" : "not interlaced");
    std::vector<Chunk> chunks = {IHDR(2, 2, 8, 0, interlace)};
    chunks.insert(chunks.end(), idats.begin(), idats.end());
    chunks.push_back(Text("tEXt", "Comment", "after the bomb"));
    chunks.push_back(IEND());
    DecodeResult r = DecodeBytes(dir, BuildPng(chunks));
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.workFile, Bytes(4, 0));
    EXPECT_EQ(r.textFile, BuildPng({Text("tEXt", "Comment", "after the bomb")}, false));
    EXPECT_EQ(r.diagnostics, "WARNING: Extra bytes in PNG file ignored.\n");
  }
}

// ---------------------------------------------------------------------------------------------
// Failing writes give 4, never a half image reported as loaded.
TEST_F(PngDecoder, FullDiskGivesTheOutputFileCode) {
  Bytes pixels(64 * 64);
  for (size_t i = 0; i < pixels.size(); i++) pixels[i] = static_cast<uint8_t>(i * 7);
  Bytes plain = LibpngEncode(dir.File("p.png"), 64, 64, PNG_COLOR_TYPE_GRAY, pixels, false);
  Bytes interlaced = LibpngEncode(dir.File("i.png"), 64, 64, PNG_COLOR_TYPE_GRAY, pixels, true);
  std::vector<Chunk> chunks = ParseChunks(plain);
  chunks.insert(chunks.begin() + 1, Text("tEXt", "USER_NOTES", std::string(5000, 'n')));
  Bytes withText = BuildPng(chunks);
  struct Case {
    const char* name;
    const Bytes* png;
    pl::fault::WriteFault fault;
  };
  const Case cases[] = {
      // Without interlacing the rows reach the work file through pass file 0.
      {"pass file 0 full", &plain, {"pngpass0", 1000, false}},
      {"pass file 0 close fails", &plain, {"pngpass0", -1, true}},
      {"interlaced work file close fails", &interlaced, {"tempimag", -1, true}},
      {"an interlaced pass file full", &interlaced, {"pngpass6", 100, false}},
      // Read back while still open: its close comes after the merge, and counts there.
      {"an interlaced pass file close fails", &interlaced, {"pngpass3", -1, true}},
      {"interlaced work file full", &interlaced, {"tempimag", 2000, false}},
      {"text file full", &withText, {"temptext", 100, false}},
      // The pass files are made in the work directory, by absolute path.
      {"pass files are in the work directory", &plain, {dir.path() + "/pngpass0.tmp", 0, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pl::fault::ArmWriteFault(c.fault);
    DecodeResult r = DecodeBytes(dir, *c.png);
    pl::fault::ClearWriteFault();
    EXPECT_EQ(r.result, 4);
    EXPECT_EQ(DecodeBytes(dir, *c.png).result, 0) << "the same file without the fault";
  }
}

// ---------------------------------------------------------------------------------------------
// Damaged files: the shared crashers and bad palettes, as named rows.
TEST_F(PngDecoder, DamagedFilesGiveTheirCodes) {
  struct Case {
    const char* file;
    LONG result;
  };
  const Case cases[] = {
#include "tests/formats/png_damaged_rows.inc"
  };
  std::set<std::string> named;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    named.insert(c.file);
    DecodeResult r = DecodeBytes(dir, ReadFileBytes(kPngData + "/more/testpngs/" + c.file));
    EXPECT_EQ(r.result, c.result) << r.diagnostics;
  }
  // Every damaged file has its row.
  for (const char* sub : {"crashers", "badpal"})
    for (const auto& e : fs::directory_iterator(kPngData + "/more/testpngs/" + sub))
      EXPECT_TRUE(named.count(std::string(sub) + "/" + e.path().filename().string())) << e.path();
}

// Truncations and bit flips of a few images: a code of the decoder, never a crash or a hang.
TEST_F(PngDecoder, TruncationsAndBitFlips) {
  const std::set<LONG> codes = {0, 1, 2, 3, 5, 6, 8, 9, 10};
  std::mt19937 rng(2106);
  for (const char* name : {"suite/basn0g01.png", "suite/basn2c16.png", "suite/ibasn3p08.png",
                           "more/pngsuite/interlaced/ibasn0g04.png", "suite/basn6a08.png"}) {
    SCOPED_TRACE(name);
    const Bytes png = ReadFileBytes(kPngData + "/" + name);
    std::map<LONG, int> seen;
    for (size_t keep = 0; keep < png.size(); keep += 1 + png.size() / 200) {
      DecodeResult r = DecodeBytes(dir, Bytes(png.begin(), png.begin() + static_cast<ptrdiff_t>(keep)));
      EXPECT_TRUE(codes.count(r.result)) << "truncated to " << keep << ": " << r.result;
      EXPECT_NE(r.result, 0) << "truncated to " << keep;
      seen[r.result]++;
    }
    for (int round = 0; round < 300; round++) {
      Bytes damaged = png;
      size_t at = 8 + rng() % (damaged.size() - 8);
      damaged[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
      DecodeResult r = DecodeBytes(dir, damaged);
      EXPECT_TRUE(codes.count(r.result)) << "bit flip at " << at << ": " << r.result;
      seen[r.result]++;
    }
    EXPECT_GE(seen.size(), 3u) << "the damage reaches several code paths";
  }
}

}  // namespace
