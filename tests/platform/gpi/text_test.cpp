// Text: font metrics, where glyphs land, the back-colour cells, and WinDrawText.
#include <cstring>

#include "platform/gpi/text.h"
#include "tests/platform/gpi/gpi_fixture.h"

namespace gpitest {
namespace {

using TextTest = GpiTest;
using pl::gpi::TextWidth;

// Short strings are drawn through the Gpi and Win text calls into memory bitmaps, and in one test
// onto a fake desktop, and the pels are read back to see where the ink fell. InkOf reduces a pel
// dump to a bounding box, which is compared with places worked out from TextWidth and a cell of 13
// rows above and 3 below the baseline. Row 0 is the bottom row, so y grows upwards. GpiTest resets
// the config around each test, so a test may change it and leave it changed.
constexpr uint32_t kInk = 9, kBack = 3;

// Starts inside out, so the first matching pel sets all four edges and a box that met none stays
// empty. Both ends belong to the box: a single pel at x = 5 gives left = right = 5, which is not
// empty.
struct Box {
  LONG left = INT32_MAX, bottom = INT32_MAX, right = INT32_MIN, top = INT32_MIN;  // inclusive
  bool empty() const { return left > right; }
};

// The inclusive bounding box of pels equal to v.
Box InkOf(const std::vector<uint32_t>& pels, LONG w, uint32_t v) {
  Box b;
  for (size_t i = 0; i < pels.size(); ++i) {
    if (pels[i] != v) continue;
    // Rows follow each other without padding, so w must be the bitmap's own width: in a 40-wide
    // bitmap index 405 is x = 5, y = 10.
    LONG x = LONG(i % size_t(w)), y = LONG(i / size_t(w));
    b.left = std::min(b.left, x), b.right = std::max(b.right, x);
    b.bottom = std::min(b.bottom, y), b.top = std::max(b.top, y);
  }
  return b;
}

TEST_F(TextTest, MetricsAreFixedUnlessOverridden) {
  MemorySurface s(2, 2);
  FONTMETRICS fm{};
  ASSERT_TRUE(GpiQueryFontMetrics(s.hps, sizeof fm, &fm));
  EXPECT_STREQ(fm.szFacename, "DejaVu Sans");
  EXPECT_EQ(fm.lAveCharWidth, 7);
  EXPECT_EQ(fm.lMaxBaselineExt, 16);
  EXPECT_EQ(fm.lMaxAscender, 13);
  EXPECT_EQ(fm.lMaxDescender, 3);
  EXPECT_EQ(fm.lEmHeight, 14);
  EXPECT_EQ(fm.lMaxBaselineExt * 11 / 10, 17) << "the notebook page's line step";

  // The override is set after the PS was made and the same PS is asked again, so the metrics must
  // be looked up at each query.
  auto& o = pl::config::Get().fontMetrics;
  o.active = true;
  o.aveCharWidth = 0x12345;  // cut to 16 bits by its reader
  o.maxBaselineExt = 20;
  ASSERT_TRUE(GpiQueryFontMetrics(s.hps, sizeof fm, &fm));
  // The query hands out the whole value; cut to 16 bits it would be 0x2345.
  EXPECT_EQ(fm.lAveCharWidth, 0x12345);
  EXPECT_EQ(fm.lMaxBaselineExt, 20);

  // A short length copies only that much; a stale PS fails.
  FONTMETRICS part;
  // The fill makes untouched bytes recognisable: after a 4-byte copy the name holds "Deja" with no
  // terminator, and lEmHeight further on still reads 0x55555555.
  std::memset(&part, 0x55, sizeof part);
  ASSERT_TRUE(GpiQueryFontMetrics(s.hps, 4, &part));
  EXPECT_EQ(std::memcmp(part.szFamilyname, "DejaVu Sans", 4), 0);
  EXPECT_EQ(part.lEmHeight, 0x55555555);
  EXPECT_FALSE(GpiQueryFontMetrics(0, sizeof fm, &fm));
}

TEST_F(TextTest, GlyphsSitOnTheBaselineAtTheCurrentPosition) {
  struct Row {
    const char* text;
    bool descends;
  };
  const Row rows[] = {{"H", false}, {"E", false}, {"g", true}, {"p", true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    MemorySurface s(40, 30);
    GpiSetColor(s.hps, LONG(kInk));
    POINTL at{5, 10};
    ASSERT_EQ(GpiCharStringAt(s.hps, &at, 1, r.text), GPI_OK);
    Box ink = InkOf(s.pels(), 40, kInk);
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.left, 5);
    EXPECT_LE(ink.left, 7);
    // The cell's last column is 5 + width - 1, so this allows one pel of overhang on the right.
    EXPECT_LE(ink.right, 5 + TextWidth(r.text, 1));
    EXPECT_LE(ink.top, 10 + 12) << "within the 13-pel ascender";
    if (r.descends) {
      EXPECT_LT(ink.bottom, 10);
      // The three descender rows under baseline 10 are 9, 8 and 7.
      EXPECT_GE(ink.bottom, 10 - 3);
    } else {
      EXPECT_EQ(ink.bottom, 10) << "capitals stand on the baseline";
      EXPECT_GE(ink.top, 10 + 8);
    }
    POINTL now{};
    GpiQueryCurrentPosition(s.hps, &now);
    // The position moves by the advance, not by the width of the ink, so a following string would
    // start at the next cell.
    EXPECT_EQ(now.x, 5 + TextWidth(r.text, 1));
    EXPECT_EQ(now.y, 10);
  }
  EXPECT_EQ(TextWidth("Hg", 2), TextWidth("H", 1) + TextWidth("g", 1));
  EXPECT_EQ(TextWidth("~F", 2), TextWidth("~", 1) + TextWidth("F", 1)) << "no mnemonic rule";
}

TEST_F(TextTest, OverpaintFillsTheGlyphCellsFirst) {
  MemorySurface s(40, 30);
  GpiSetColor(s.hps, LONG(kInk));
  GpiSetBackColor(s.hps, LONG(kBack));
  GpiSetBackMix(s.hps, BM_OVERPAINT);
  POINTL at{5, 10};
  GpiCharStringAt(s.hps, &at, 2, "AB");
  auto pels = s.pels();
  // The cells: advance wide, 16 high from 3 below the baseline.
  LONG right = 5 + TextWidth("AB", 2);
  for (LONG y = 0; y < 30; ++y)
    for (LONG x = 0; x < 40; ++x) {
      // Baseline 10 less 3 gives the lowest row 7, and 7 + 16 = 23 is the first row above the
      // cell.
      bool inCell = x >= 5 && x < right && y >= 7 && y < 23;
      uint32_t v = pels[size_t(y * 40 + x)];
      if (inCell) EXPECT_TRUE(v == kInk || v == kBack) << x << "," << y;
      else EXPECT_EQ(v, 0u) << x << "," << y;
    }
  // Without this, a plain fill of the cells with no glyphs in them would pass the loop.
  EXPECT_FALSE(InkOf(pels, 40, kInk).empty());
  // With BM_LEAVEALONE only the glyphs are drawn.
  MemorySurface t(40, 30);
  GpiSetColor(t.hps, LONG(kInk));
  // The back colour is set here too, so its absence below is due to the mix and not to a missing
  // colour.
  GpiSetBackColor(t.hps, LONG(kBack));
  GpiCharStringAt(t.hps, &at, 2, "AB");
  EXPECT_TRUE(InkOf(t.pels(), 40, kBack).empty());
}

TEST_F(TextTest, IndexSurfacesGetOneBitGlyphsAndTheDesktopMayBeSmooth) {
  pl::config::Get().monoText = false;
  MemorySurface s(40, 30);
  GpiSetColor(s.hps, LONG(kInk));
  POINTL at{2, 10};
  GpiCharStringAt(s.hps, &at, 3, "Sag");
  // These pels are colour indexes, so a blend of ink and background would name an unrelated
  // colour; smoothing has to stay off here even with monoText false.
  for (uint32_t v : s.pels()) EXPECT_TRUE(v == 0 || v == kInk);

  FakeDesktop desktop(40, 30);
  desktop.windows[0x7001] = {0, 0, pl::Region(pl::Rect{0, 0, 40, 30})};
  HPS window = pl::gpi::CreateWindowPresSpace(0x7001);
  // Counts pels that are neither the black text nor the white ground, which only blending
  // produces. The desktop is cleared on each call so that an earlier drawing is not counted again.
  auto greys = [&] {
    desktop.clear(0xFFFFFF);
    GpiSetColor(window, CLR_BLACK);
    GpiCharStringAt(window, &at, 3, "Sag");
    size_t n = 0;
    for (uint32_t v : desktop.pixels) n += v != 0 && v != 0xFFFFFF;
    return n;
  };
  EXPECT_GT(greys(), 0u) << "anti-aliased on the desktop";
  // The window PS is kept across the change, so the switch must take effect at the next drawing.
  pl::config::Get().monoText = true;
  EXPECT_EQ(greys(), 0u) << "mono when the switch is on";
  pl::gpi::DestroyWindowPresSpace(window);
}

TEST_F(TextTest, DrawTextPlacesTheLineInItsRectangle) {
  const char* text = "Hi";
  const LONG w = TextWidth(text, 2);
  struct Row {
    const char* name;
    ULONG flags;
    LONG x, baseline;  // where the string starts, in the 100 x 40 rectangle at (0, 0)
  };
  // A rectangle 40 high puts the baseline at 27 for the top, at 12 + 3 = 15 for the centre and at
  // 3 for the bottom.
  const Row rows[] = {
      {"left top", DT_LEFT | DT_TOP, 0, 40 - 13},
      {"centre, vertical centre", DT_CENTER | DT_VCENTER, (100 - w) / 2, (40 - 16) / 2 + 3},
      {"right bottom", DT_RIGHT | DT_BOTTOM, 100 - w, 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    MemorySurface s(100, 40);
    RECTL box{0, 0, 100, 40};
    EXPECT_EQ(WinDrawText(s.hps, -1, text, &box, LONG(kInk), 0, r.flags), 2);
    Box ink = InkOf(s.pels(), 100, kInk);
    // Neither letter of "Hi" descends, so the lowest ink row is the baseline itself.
    EXPECT_EQ(ink.bottom, r.baseline);
    EXPECT_GE(ink.left, r.x);
    EXPECT_LE(ink.left, r.x + 2);
    // The extent query gives the same place and draws nothing.
    MemorySurface q(100, 40);
    RECTL extent{0, 0, 100, 40};
    WinDrawText(q.hps, -1, text, &extent, LONG(kInk), 0, r.flags | DT_QUERYEXTENT);
    EXPECT_EQ(extent.xLeft, r.x);
    EXPECT_EQ(extent.xRight, r.x + w);
    EXPECT_EQ(extent.yBottom, r.baseline - 3);
    EXPECT_EQ(extent.yTop, r.baseline + 13);
    EXPECT_TRUE(InkOf(q.pels(), 100, kInk).empty());
  }
}

TEST_F(TextTest, DrawTextMnemonicsEraseAndClip) {
  MemorySurface s(100, 20);
  RECTL box{0, 0, 100, 20};
  // The result counts characters consumed, so the '~' is included although it is not drawn.
  EXPECT_EQ(WinDrawText(s.hps, 5, "~File", &box, LONG(kInk), LONG(kBack), DT_MNEMONIC | DT_ERASERECT | DT_BOTTOM), 5);
  auto pels = s.pels();
  // The underline: the row two below the baseline (3), under the 'F' only.
  LONG advanceF = TextWidth("F", 1);
  for (LONG x = 0; x < 30; ++x) EXPECT_EQ(pels[size_t(1 * 100 + x)], x < advanceF ? kInk : kBack) << x;
  // Pels nobody has drawn read 0, so a single 0 left over would show a gap in the fill.
  EXPECT_EQ(InkOf(pels, 100, 0).empty(), true) << "DT_ERASERECT filled the rectangle";
  Box ink = InkOf(pels, 100, kInk);
  EXPECT_LE(ink.right, TextWidth("File", 4)) << "the '~' is not shown";

  // "~~" shows one '~'; the extent tells.
  RECTL extent{0, 0, 100, 20};
  WinDrawText(s.hps, -1, "a~~b", &extent, LONG(kInk), 0, DT_MNEMONIC | DT_QUERYEXTENT);
  EXPECT_EQ(extent.xRight - extent.xLeft, TextWidth("a~b", 3));

  // Text wider than its rectangle stays inside it.
  MemorySurface c(100, 20);
  RECTL narrow{10, 0, 20, 20};
  WinDrawText(c.hps, -1, "WWWWWWWW", &narrow, LONG(kInk), 0, DT_LEFT | DT_VCENTER);
  Box clipped = InkOf(c.pels(), 100, kInk);
  // An empty box would pass both checks below, its left being INT32_MAX and its right INT32_MIN.
  ASSERT_FALSE(clipped.empty());
  EXPECT_GE(clipped.left, 10);
  EXPECT_LE(clipped.right, 19);
}

TEST_F(TextTest, DrawTextConsumesOneLineOrTheWordsThatFit) {
  MemorySurface s(200, 20);
  const LONG fits = TextWidth("alpha beta", 10);
  struct Row {
    const char* name;
    const char* text;
    ULONG flags;
    LONG width;
    LONG consumed;
    LONG shownWidth;
  };
  // Line ends and the blanks after a break count as consumed but not as shown: "alpha beta" and
  // two blanks make 12, while the width stays that of 10 characters.
  const Row rows[] = {
      {"one line", "alpha beta", 0, 200, 10, TextWidth("alpha beta", 10)},
      {"up to a line feed", "one\ntwo", 0, 200, 4, TextWidth("one", 3)},
      {"CR LF together", "one\r\ntwo", 0, 200, 5, TextWidth("one", 3)},
      {"words that fit, blanks after them", "alpha beta  gamma", DT_WORDBREAK, fits + 2, 12, fits},
      {"a first word wider than the box still goes", "alphabetagamma delta", DT_WORDBREAK, 5, 15,
       TextWidth("alphabetagamma", 14)},
      {"everything fits", "alpha beta", DT_WORDBREAK, 200, 10, fits},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Built anew for each row because the extent query overwrites it with the text's own
    // rectangle.
    RECTL box{0, 0, r.width, 20};
    EXPECT_EQ(WinDrawText(s.hps, -1, r.text, &box, LONG(kInk), 0, r.flags | DT_QUERYEXTENT), r.consumed);
    EXPECT_EQ(box.xRight - box.xLeft, r.shownWidth);
  }
  RECTL box{0, 0, 10, 10};
  EXPECT_EQ(WinDrawText(s.hps, -1, nullptr, &box, 0, 0, 0), 0);
  EXPECT_EQ(WinDrawText(s.hps, -2, "x", &box, 0, 0, 0), 0);
  EXPECT_EQ(WinDrawText(s.hps, -1, "x", &box, 4096, 0, 0), 0) << "not a colour";
}

}  // namespace
}  // namespace gpitest
