// Bitmaps: creation limits, bits round trips, selection and deletion.
#include "tests/platform/gpi/gpi_fixture.h"

namespace gpitest {
namespace {

using BitmapTest = GpiTest;
using pl::gpi::testing::ReadBitmap;

struct PresSpace {
  HDC hdc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
  HPS hps = GpiCreatePS(0, hdc, nullptr, PU_PELS | GPIA_ASSOC | GPIT_MICRO);
  ~PresSpace() {
    GpiDestroyPS(hps);
    DevCloseDC(hdc);
  }
};

TEST_F(BitmapTest, CreationRefusesBadHeaders) {
  PresSpace ps;
  struct Row {
    const char* name;
    ULONG cx, cy;
    USHORT planes, bits;
    ULONG cbFix;
  };
  const Row rows[] = {
      {"zero width", 0, 10, 1, 8, 64},
      {"zero height", 10, 0, 1, 8, 64},
      {"negative width as LONG", ULONG(-5), 10, 1, 8, 64},
      {"one pel over 64 Mpel", 64u * 1024 * 1024 + 1, 1, 1, 8, 64},
      {"8192 x 8193 is over 64 Mpel", 8192, 8193, 1, 8, 64},
      {"4 bits per pel", 10, 10, 1, 4, 64},
      {"two planes", 10, 10, 2, 8, 64},
      {"header too short", 10, 10, 1, 8, 12},
      {"header too long", 10, 10, 1, 8, 68},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    BITMAPINFOHEADER2 h = Header(r.cx, r.cy, r.bits);
    h.cPlanes = r.planes;
    h.cbFix = r.cbFix;
    EXPECT_EQ(GpiCreateBitmap(ps.hps, &h, 0, nullptr, nullptr), 0u);
  }
  BITMAPINFOHEADER2 h = Header(10, 10, 8);
  EXPECT_EQ(GpiCreateBitmap(ps.hps, &h, CBM_INIT, nullptr, nullptr), 0u) << "CBM_INIT without bits";
  EXPECT_EQ(GpiCreateBitmap(0, &h, 0, nullptr, nullptr), 0u) << "no PS";
  EXPECT_EQ(GpiCreateBitmap(ps.hps, nullptr, 0, nullptr, nullptr), 0u);
  h = Header(8192, 8192, 8);  // exactly 64 Mpel
  HBITMAP big = GpiCreateBitmap(ps.hps, &h, 0, nullptr, nullptr);
  EXPECT_NE(big, 0u);
  GpiDeleteBitmap(big);
  EXPECT_EQ(pl::gpi::testing::LiveBitmaps(), 0u);
}

// Rows of w pels in bits-per-pel format, padded to 4 bytes: a pattern and its expected pels.
struct Pattern {
  std::vector<BYTE> rows;
  std::vector<uint32_t> pels;  // what the bitmap holds (indices, or RGB for 24-bit)
};

Pattern MakePattern(int32_t w, int32_t h, int bits) {
  Pattern p;
  size_t stride = size_t(((bits * w + 31) / 32) * 4);
  p.rows.assign(stride * h, 0xEE);  // padding bytes that must not leak into pels
  for (int32_t y = 0; y < h; ++y) {
    BYTE* row = p.rows.data() + stride * y;
    if (bits == 1) std::fill(row, row + stride, 0);
    for (int32_t x = 0; x < w; ++x) {
      uint32_t v = uint32_t(x * 7 + y * 13);
      if (bits == 8) {
        row[x] = BYTE(v);
        p.pels.push_back(v & 0xFF);
      } else if (bits == 1) {
        uint32_t bit = (x + y) % 3 == 0;
        row[x / 8] |= BYTE(bit << (7 - x % 8));
        p.pels.push_back(bit);
      } else {
        uint32_t rgb = (v * 2654435761u) & 0xFFFFFF;
        row[3 * x] = BYTE(rgb), row[3 * x + 1] = BYTE(rgb >> 8), row[3 * x + 2] = BYTE(rgb >> 16);
        p.pels.push_back(rgb);
      }
    }
  }
  return p;
}

TEST_F(BitmapTest, BitsRoundTripInEveryFormat) {
  struct Row {
    int32_t w, h;
    int bits;
  };
  // Widths that are and are not multiples of 4 (the rows' padding) and of 8 (1-bit bytes).
  const Row rows[] = {{8, 3, 8}, {5, 4, 8}, {450, 300, 8}, {13, 5, 1}, {32, 2, 1}, {7, 3, 24}, {4, 4, 24}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.w << "x" << r.h << " at " << r.bits);
    Pattern p = MakePattern(r.w, r.h, r.bits);
    BITMAPINFO2 info;
    FillInfo(info, ULONG(r.w), ULONG(r.h), USHORT(r.bits));
    MemorySurface s(r.w, r.h, USHORT(r.bits), p.rows.data(), &info);
    ASSERT_NE(s.hbm, 0u);
    auto contents = ReadBitmap(s.hbm);
    EXPECT_EQ(contents->pels, p.pels);
    EXPECT_EQ(contents->bitCount, r.bits);

    std::vector<BYTE> back(p.rows.size(), 0xEE);
    BITMAPINFO2 out;
    FillInfo(out, ULONG(r.w), ULONG(r.h), USHORT(r.bits));
    EXPECT_EQ(GpiQueryBitmapBits(s.hps, 0, r.h, back.data(), &out), r.h);
    // The padding comes back as zeros; the pels as given.
    Pattern expected = p;
    if (r.bits != 1) {
      size_t stride = size_t(((r.bits * r.w + 31) / 32) * 4);
      size_t used = size_t(r.bits / 8 * r.w);
      for (int32_t y = 0; y < r.h; ++y)
        std::fill(expected.rows.begin() + stride * y + used, expected.rows.begin() + stride * (y + 1), 0);
    }
    EXPECT_EQ(back, expected.rows);
  }
}

TEST_F(BitmapTest, SetBitsReplacesTheNamedScansOnly) {
  MemorySurface s(4, 4);
  BITMAPINFO2 info;
  FillInfo(info, 4, 4, 8);
  const BYTE rows[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  struct Row {
    LONG start, scans, result;
  };
  // The count is clamped to the bitmap; a start past the top sets nothing.
  const Row calls[] = {{1, 2, 2}, {3, 5, 1}, {4, 1, 0}, {-1, 1, GPI_ALTERROR}, {0, -1, GPI_ALTERROR}};
  for (const Row& c : calls) {
    SCOPED_TRACE(testing::Message() << c.start << "+" << c.scans);
    EXPECT_EQ(GpiSetBitmapBits(s.hps, c.start, c.scans, rows, &info), c.result);
  }
  std::vector<uint32_t> expected = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4};
  EXPECT_EQ(s.pels(), expected);
  EXPECT_EQ(GpiSetBitmapBits(s.hps, 0, 1, nullptr, &info), GPI_ALTERROR);
  info.cBitCount = 4;
  EXPECT_EQ(GpiSetBitmapBits(s.hps, 0, 1, rows, &info), GPI_ALTERROR);
}

TEST_F(BitmapTest, ConversionsBetweenFormatsGoThroughTheTables) {
  // A bitmap with a four-colour table: black, red, green, white.
  BITMAPINFO2 info;
  FillInfo(info, 4, 1, 8);
  info.cclrUsed = 4;
  info.argbColor[0] = {0, 0, 0, 0};
  info.argbColor[1] = {0, 0, 255, 0};
  info.argbColor[2] = {0, 255, 0, 0};
  info.argbColor[3] = {255, 255, 255, 0};
  const BYTE indices[4] = {0, 1, 2, 3};
  MemorySurface s(4, 1, 8, indices, &info);
  auto contents = ReadBitmap(s.hbm);
  EXPECT_EQ(contents->table, (std::vector<uint32_t>{0x000000, 0xFF0000, 0x00FF00, 0xFFFFFF}));

  // Queried as 24-bit: the table's colours, blue first.
  BYTE rgb[12] = {};
  BITMAPINFO2 out;
  FillInfo(out, 4, 1, 24);
  ASSERT_EQ(GpiQueryBitmapBits(s.hps, 0, 1, rgb, &out), 1);
  const BYTE expected[12] = {0, 0, 0, 0, 0, 255, 0, 255, 0, 255, 255, 255};
  EXPECT_TRUE(std::equal(rgb, rgb + 12, expected));

  // 24-bit data into the 8-bit bitmap: the nearest entry of its own table.
  const BYTE near[12] = {250, 250, 250, 10, 10, 200, 0, 200, 30, 1, 2, 3};  // white, red, green, black
  ASSERT_EQ(GpiSetBitmapBits(s.hps, 0, 1, near, &out), 1);
  EXPECT_EQ(s.pels(), (std::vector<uint32_t>{3, 1, 2, 0}));

  // Querying 8-bit data writes the bitmap's table, unused entries black.
  BITMAPINFO2 table;
  FillInfo(table, 4, 1, 8);
  BYTE idx[4];
  ASSERT_EQ(GpiQueryBitmapBits(s.hps, 0, 1, idx, &table), 1);
  EXPECT_EQ(table.argbColor[1].bRed, 255);
  EXPECT_EQ(table.argbColor[1].bGreen, 0);
  EXPECT_EQ(table.argbColor[200].bRed, 0);
}

// A query reads the bitmap as its presentation space shows it: with a palette selected, the
// indices come with the palette's colours (so a copy made from them, the clipboard's, shows
// them); with a logical table, that table's; with neither, the bitmap's own grey ramp.
TEST_F(BitmapTest, QueriedBitsComeWithTheColoursThePresSpaceShows) {
  const BYTE indices[4] = {0, 1, 2, 200};
  BITMAPINFO2 grey;
  FillInfo(grey, 4, 1, 8);
  MemorySurface s(4, 1, 8, indices, &grey);
  const ULONG entries[3] = {0x01FF0000, 0x0100FF00, 0x010000FF};  // red, green, blue; black past them
  const HPAL hpal = GpiCreatePalette(0, 0, LCOLF_CONSECRGB, 3, entries);
  const LONG logical[2] = {1, 0x01123456};
  struct Row {
    const char* name;
    HPAL palette;
    bool logicalTable;
    uint32_t colours[4];  // of the four pels, 0x00RRGGBB
  };
  const Row rows[] = {
      {"the bitmap's own grey ramp", 0, false, {0x000000, 0x010101, 0x020202, 0xC8C8C8}},
      {"the logical table over the bitmap's", 0, true, {0x000000, 0x123456, 0x020202, 0xC8C8C8}},
      {"the palette over the logical table", hpal, true, {0xFF0000, 0x00FF00, 0x0000FF, 0x000000}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(GpiCreateLogColorTable(s.hps, LCOL_RESET, r.logicalTable ? LCOLF_INDRGB : LCOLF_DEFAULT, 0,
                                       r.logicalTable ? 2 : 0, r.logicalTable ? logical : nullptr));
    GpiSelectPalette(s.hps, r.palette);
    BITMAPINFO2 table;
    FillInfo(table, 4, 1, 8);
    BYTE back[4] = {};
    ASSERT_EQ(GpiQueryBitmapBits(s.hps, 0, 1, back, &table), 1);
    EXPECT_TRUE(std::equal(back, back + 4, indices)) << "the indices themselves";
    BITMAPINFO2 rgbInfo;
    FillInfo(rgbInfo, 4, 1, 24);
    BYTE rgb[12] = {};
    ASSERT_EQ(GpiQueryBitmapBits(s.hps, 0, 1, rgb, &rgbInfo), 1);
    for (int x = 0; x < 4; ++x) {
      const RGB2& e = table.argbColor[indices[x]];
      EXPECT_EQ(uint32_t(e.bRed) << 16 | uint32_t(e.bGreen) << 8 | e.bBlue, r.colours[x]) << "table entry of pel " << x;
      EXPECT_EQ(uint32_t(rgb[3 * x + 2]) << 16 | uint32_t(rgb[3 * x + 1]) << 8 | rgb[3 * x], r.colours[x]) << "24-bit pel " << x;
    }
    // A copy made from the data and its table shows the same colours in a PS of its own.
    MemorySurface copy(4, 1, 8, back, &table);
    const auto held = ReadBitmap(copy.hbm);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(held->table[held->pels[size_t(x)]], r.colours[x]) << "copy's pel " << x;
  }
  GpiSelectPalette(s.hps, 0);
  EXPECT_TRUE(GpiDeletePalette(hpal));
  EXPECT_EQ(ReadBitmap(s.hbm)->table[1], 0x010101u) << "the bitmap's own table never changes";
}

TEST_F(BitmapTest, WithoutATableAnEightBitBitmapHasTheGreyRamp) {
  MemorySurface s(2, 2);
  auto contents = ReadBitmap(s.hbm);
  ASSERT_EQ(contents->table.size(), 256u);
  EXPECT_EQ(contents->table[85], 0x555555u);
  EXPECT_EQ(contents->pels, (std::vector<uint32_t>(4, 0)));
}

TEST_F(BitmapTest, ABitmapIsSelectedInOnePresSpaceAtATime) {
  MemorySurface a(4, 4), b(4, 4);
  BITMAPINFOHEADER2 h = Header(4, 4, 8);
  HBITMAP extra = GpiCreateBitmap(a.hps, &h, 0, nullptr, nullptr);
  EXPECT_EQ(GpiSetBitmap(b.hps, a.hbm), HBM_ERROR) << "selected in a";
  EXPECT_EQ(GpiSetBitmap(a.hps, a.hbm), a.hbm) << "selecting again keeps it";
  EXPECT_EQ(GpiSetBitmap(a.hps, extra), a.hbm);
  EXPECT_EQ(pl::gpi::testing::SelectedBitmap(a.hps), extra);
  EXPECT_FALSE(GpiDeleteBitmap(extra)) << "selected";
  EXPECT_EQ(GpiSetBitmap(b.hps, a.hbm), b.hbm) << "a.hbm is free now";
  EXPECT_EQ(GpiSetBitmap(b.hps, 0), a.hbm);
  EXPECT_EQ(GpiSetBitmap(b.hps, b.hbm), 0u);
  EXPECT_EQ(GpiSetBitmap(a.hps, a.hbm), extra);
  EXPECT_TRUE(GpiDeleteBitmap(extra));
  EXPECT_FALSE(GpiDeleteBitmap(extra)) << "stale";
  EXPECT_EQ(GpiSetBitmap(a.hps, extra), HBM_ERROR);
  // Destroying a PS deselects its bitmap, which can then be deleted.
  HDC hdc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
  HPS hps = GpiCreatePS(0, hdc, nullptr, PU_PELS | GPIA_ASSOC);
  HBITMAP held = GpiCreateBitmap(hps, &h, 0, nullptr, nullptr);
  GpiSetBitmap(hps, held);
  GpiDestroyPS(hps);
  EXPECT_TRUE(GpiDeleteBitmap(held));
  DevCloseDC(hdc);
  // A PS on an information DC takes no bitmap.
  HDC info = DevOpenDC(0, OD_INFO, "*", 0, nullptr, 0);
  HPS infoPs = GpiCreatePS(0, info, nullptr, PU_PELS | GPIA_ASSOC);
  HBITMAP c = GpiCreateBitmap(infoPs, &h, 0, nullptr, nullptr);
  EXPECT_EQ(GpiSetBitmap(infoPs, c), HBM_ERROR);
  GpiDeleteBitmap(c);
  GpiDestroyPS(infoPs);
  DevCloseDC(info);
}

TEST_F(BitmapTest, InfoHeaderReportsTheBitmap) {
  PresSpace ps;
  BITMAPINFOHEADER2 h = Header(450, 300, 8);
  h.cxResolution = 96;
  h.cyResolution = 96;
  HBITMAP hbm = GpiCreateBitmap(ps.hps, &h, 0, nullptr, nullptr);
  BITMAPINFOHEADER2 out{};
  out.cbFix = 64;
  ASSERT_TRUE(GpiQueryBitmapInfoHeader(hbm, &out));
  EXPECT_EQ(out.cx, 450u);
  EXPECT_EQ(out.cy, 300u);
  EXPECT_EQ(out.cBitCount, 8);
  EXPECT_EQ(out.cbImage, 452u * 300u);
  EXPECT_EQ(out.cxResolution, 96u);
  EXPECT_EQ(out.cclrUsed, 256u);
  // The short form fills only its 16 bytes.
  BITMAPINFOHEADER2 shortForm{};
  shortForm.cbFix = 16;
  shortForm.cbImage = 77;
  ASSERT_TRUE(GpiQueryBitmapInfoHeader(hbm, &shortForm));
  EXPECT_EQ(shortForm.cx, 450u);
  EXPECT_EQ(shortForm.cbImage, 77u);
  shortForm.cbFix = 4;
  EXPECT_FALSE(GpiQueryBitmapInfoHeader(hbm, &shortForm));
  GpiDeleteBitmap(hbm);
  EXPECT_FALSE(GpiQueryBitmapInfoHeader(hbm, &out));
}

}  // namespace
}  // namespace gpitest
