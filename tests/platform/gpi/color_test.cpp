// The colour model: current tables, named colours, palettes and the mapping of blits.
#include <thread>

#include "tests/platform/gpi/gpi_fixture.h"

namespace gpitest {
namespace {

using ColorTest = GpiTest;
using pl::gpi::testing::TableSource;

// This is an arbitrary handle that only means a window once a test enters it in desktop.windows.
// PalettesSelectAndDelete passes it to WinRealizePalette without setting up a desktop of its own.
constexpr HWND kWindow = 0x5001;

// The top byte 0x01 marks the value as a colour rather than a table index: Word(0x4D4D4D) is
// 0x014D4D4D and is matched by colour, while a plain 77 would be taken as index 77. The argument
// must fit in 24 bits, or it would disturb the mark.
LONG Word(uint32_t rgb) { return LONG(0x01000000u | rgb); }

// Draws one pel in the colour and reads it back.
uint32_t Drawn(HPS hps, LONG colour, LONG x = 0, LONG y = 0) {
  // A refused colour is reported here but does not stop the helper, so the pel is then drawn in
  // whatever colour the PS held before.
  EXPECT_TRUE(GpiSetColor(hps, colour));
  POINTL p{x, y};
  GpiSetPel(hps, &p);
  // The result is in the surface's own terms: a table index on a memory surface, an RGB value on a
  // window PS.
  return uint32_t(GpiQueryPel(hps, &p));
}

TEST_F(ColorTest, ColoursOnAnIndexSurfaceWithTheGreyRamp) {
  // No bitmap table is given, so the grey ramp applies, in which entry i is the grey (i, i, i).
  MemorySurface s(4, 4);
  struct Row {
    const char* name;
    LONG colour;
    uint32_t index;
  };
  // Nearest grey g to (r, g, b) minimises the squared distance: red and blue give 85 (255 / 3),
  // yellow 170.
  const Row rows[] = {
      {"CLR_RED", CLR_RED, 85},
      {"CLR_DARKGRAY", CLR_DARKGRAY, 128},
      {"CLR_BLUE", CLR_BLUE, 85},
      {"CLR_YELLOW", CLR_YELLOW, 170},
      {"CLR_WHITE", CLR_WHITE, 255},
      {"CLR_BLACK", CLR_BLACK, 0},
      {"CLR_BACKGROUND", CLR_BACKGROUND, 255},
      {"CLR_NEUTRAL", CLR_NEUTRAL, 0},
      {"CLR_DEFAULT is neutral", CLR_DEFAULT, 0},
      {"CLR_TRUE sets every bit", CLR_TRUE, 255},
      {"CLR_FALSE", CLR_FALSE, 0},
      {"SYSCLR_DIALOGBACKGROUND", SYSCLR_DIALOGBACKGROUND, 204},
      {"SYSCLR_WINDOW", SYSCLR_WINDOW, 255},
      {"SYSCLR_WINDOWTEXT", SYSCLR_WINDOWTEXT, 0},
      {"colour word red", Word(0xFF0000), 85},
      {"colour word grey 77", Word(0x4D4D4D), 77},
      {"raw index 2 is not CLR_RED", 2, 2},
      {"raw index 255", 255, 255},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Drawn(s.hps, r.colour), r.index);
  }
  // Values the layer does not define are refused and leave the colour alone.
  GpiSetColor(s.hps, 7);
  // These are one past the last index, an RGB value without its mark, a wrong mark, and negatives
  // that match no named colour.
  for (LONG bad : {256L, 0x00FFFFFFL, 0x02000000L, -6L, -51L, -99L, -116L}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(GpiSetColor(s.hps, bad));
  }
  // Drawn has only touched (0, 0) so far, so a 7 at (1, 1) can only come from the colour set
  // before the refused calls.
  POINTL p{1, 1};
  GpiSetPel(s.hps, &p);
  EXPECT_EQ(s.pel(1, 1), 7u);
}

TEST_F(ColorTest, NearestEntryTakesTheLowestIndexOnATie) {
  MemorySurface s(2, 2);
  // 0x202020 is 16 per channel away from both 0x303030 and 0x101010, which is 3 * 256 = 768
  // squared either way, so index 0 wins. White gives 0 and not 255 because 0x303030 is the
  // brightest of the three entries.
  const ULONG entries[3] = {0x01303030, 0x01101010, 0x01303030};
  HPAL hpal = GpiCreatePalette(0, 0, LCOLF_CONSECRGB, 3, entries);
  GpiSelectPalette(s.hps, hpal);
  EXPECT_EQ(Drawn(s.hps, Word(0x202020)), 0u) << "0 and 1 are equally near";
  EXPECT_EQ(Drawn(s.hps, Word(0x303030)), 0u) << "0 and 2 are the same colour";
  EXPECT_EQ(Drawn(s.hps, Word(0x000000)), 1u);
  EXPECT_EQ(Drawn(s.hps, CLR_WHITE), 0u) << "only the palette's three entries count";
  // The palette has to be deselected first, since GpiDeletePalette refuses one that a PS still
  // holds.
  GpiSelectPalette(s.hps, 0);
  GpiDeletePalette(hpal);
}

// Entry 5 has a different colour in each table, so reading it tells which table is current. The
// test adds the tables from the weakest to the strongest and then takes them away again, which
// shows that a covered table is kept and not overwritten.
TEST_F(ColorTest, CurrentTableIsPaletteThenLogicalTableThenBitmapThenGreyRamp) {
  // The bitmap's own table: entry 5 is red.
  BITMAPINFO2 info;
  FillInfo(info, 2, 2, 8);
  // The members run blue, green, red, so this is red and reads back as 0xFF0000.
  info.argbColor[5] = {0, 0, 255, 0};
  // Bitmap rows are padded to four bytes, so two rows of two 8-bit pels take 8 bytes.
  const BYTE pels[8] = {};
  MemorySurface s(2, 2, 8, pels, &info);
  auto entry5 = [&] { return GpiQueryRGBColor(s.hps, 0, 5); };
  auto source = [&] { return pl::gpi::testing::CurrentTable(s.hps)->source; };

  EXPECT_EQ(source(), TableSource::Bitmap);
  EXPECT_EQ(entry5(), 0xFF0000);
  // The table holds pairs of index and colour, and the count passed below is the number of LONGs,
  // not of pairs.
  const LONG logical[2] = {5, Word(0x00FF00)};
  ASSERT_TRUE(GpiCreateLogColorTable(s.hps, LCOL_RESET, LCOLF_INDRGB, 0, 2, logical));
  EXPECT_EQ(source(), TableSource::LogicalTable);
  EXPECT_EQ(entry5(), 0x00FF00);
  // Palette entries are numbered by position, so six are needed to reach index 5.
  const ULONG palette[6] = {0, 0, 0, 0, 0, 0x010000FF};
  HPAL hpal = GpiCreatePalette(0, 0, LCOLF_CONSECRGB, 6, palette);
  EXPECT_EQ(GpiSelectPalette(s.hps, hpal), 0u);
  EXPECT_EQ(source(), TableSource::Palette);
  EXPECT_EQ(entry5(), 0x0000FF);
  // Selecting 0 deselects and returns the palette that was in use, which also frees it for the
  // deletion at the end.
  EXPECT_EQ(GpiSelectPalette(s.hps, 0), hpal);
  EXPECT_EQ(entry5(), 0x00FF00) << "the logical table again";
  // LCOLF_DEFAULT with no data removes the logical table instead of filling one.
  ASSERT_TRUE(GpiCreateLogColorTable(s.hps, LCOL_RESET, LCOLF_DEFAULT, 0, 0, nullptr));
  EXPECT_EQ(entry5(), 0xFF0000) << "the bitmap's table again";
  // The bitmap takes its table with it, so index 5 falls back to the ramp's grey 0x050505.
  GpiSetBitmap(s.hps, 0);
  EXPECT_EQ(source(), TableSource::Default);
  EXPECT_EQ(entry5(), 0x050505);
  GpiSetBitmap(s.hps, s.hbm);
  EXPECT_TRUE(GpiDeletePalette(hpal));
}

TEST_F(ColorTest, LogicalColorTableFormats) {
  MemorySurface s(2, 2);
  // The display object's grey table: 256 pairs {i, 0x01000000 + i * 0x010101} as 512 LONGs.
  std::vector<LONG> grey;
  // For i = 200 the pair is {200, 0x01C8C8C8}. The last one is 0x01FFFFFF, so the sum never
  // carries into the mark byte.
  for (LONG i = 0; i < 256; ++i) grey.insert(grey.end(), {i, 0x01000000 + i * 0x010101});
  EXPECT_TRUE(GpiCreateLogColorTable(s.hps, LCOL_RESET, LCOLF_INDRGB, 0, 512, grey.data()));
  EXPECT_EQ(pl::gpi::testing::CurrentTable(s.hps)->entries.size(), 256u);
  EXPECT_EQ(GpiQueryRGBColor(s.hps, 0, 200), 0xC8C8C8);

  const LONG consec[2] = {Word(0x112233), Word(0x445566)};
  // Two consecutive entries from 254 fill 254 and 255, the last place where they fit. One step
  // further is among the refused rows below.
  EXPECT_TRUE(GpiCreateLogColorTable(s.hps, 0, LCOLF_CONSECRGB, 254, 2, consec));
  EXPECT_EQ(GpiQueryRGBColor(s.hps, 0, 255), 0x445566);
  EXPECT_EQ(GpiQueryRGBColor(s.hps, 0, 200), 0xC8C8C8) << "without LCOL_RESET the rest stays";

  struct Row {
    const char* name;
    LONG format, start, count;
    const LONG* table;
  };
  // The first pair is valid and the second has an index out of range. A table applied pair by pair
  // would turn entry 3 red before it failed, so the whole table has to be checked before the first
  // write.
  const LONG badIndex[4] = {3, 0x01FF0000, 256, 0x0100FF00};
  const Row bad[] = {
      {"odd count of pairs", LCOLF_INDRGB, 0, 3, badIndex},
      {"index 256", LCOLF_INDRGB, 0, 4, badIndex},
      {"past entry 255", LCOLF_CONSECRGB, 255, 2, consec},
      {"negative start", LCOLF_CONSECRGB, -1, 1, consec},
      {"no table", LCOLF_CONSECRGB, 0, 2, nullptr},
      {"unknown format", 9, 0, 2, consec},
  };
  for (const Row& r : bad) {
    SCOPED_TRACE(r.name);
    // LCOL_RESET is passed on purpose: a reset done before the checks would lose the 0x445566 that
    // entry 255 got above.
    EXPECT_FALSE(GpiCreateLogColorTable(s.hps, LCOL_RESET, r.format, r.start, r.count, r.table));
    EXPECT_EQ(GpiQueryRGBColor(s.hps, 0, 3), 0x030303) << "no side effect";
    EXPECT_EQ(GpiQueryRGBColor(s.hps, 0, 255), 0x445566);
  }
}

// A palette can be deleted only when no PS has it selected. The test follows one palette through
// two surfaces, so each deselection must release just its own hold.
TEST_F(ColorTest, PalettesSelectAndDelete) {
  MemorySurface a(2, 2), b(2, 2);
  std::vector<ULONG> entries(256, 0x01FF0000);
  struct Row {
    const char* name;
    ULONG format, count;
    const ULONG* table;
  };
  // The accepted count runs from 1 to 256, and LCOLF_CONSECRGB is the format that palettes take.
  const Row bad[] = {{"zero entries", LCOLF_CONSECRGB, 0, entries.data()},
                     {"257 entries", LCOLF_CONSECRGB, 257, entries.data()},
                     {"other format", LCOLF_INDRGB, 2, entries.data()},
                     {"no entries", LCOLF_CONSECRGB, 4, nullptr}};
  for (const Row& r : bad) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(GpiCreatePalette(0, 0, r.format, r.count, r.table), 0u);
  }
  // A palette made on another thread, with that thread's anchor block, serves this PS.
  HPAL first = 0;
  // The join comes before any use of first, so the handle is written by the time this thread reads
  // it.
  std::thread([&] { first = GpiCreatePalette(HAB(0x77), 0, LCOLF_CONSECRGB, 256, entries.data()); }).join();
  ASSERT_NE(first, 0u);
  HPAL second = GpiCreatePalette(0, 0, LCOLF_CONSECRGB, 256, entries.data());
  EXPECT_EQ(GpiSelectPalette(a.hps, first), 0u);
  EXPECT_EQ(GpiSelectPalette(b.hps, first), 0u) << "one palette may serve several PSs";
  EXPECT_FALSE(GpiDeletePalette(first)) << "selected";
  // Replacing, then deleting the replaced one, as the display object does.
  EXPECT_EQ(GpiSelectPalette(a.hps, second), first);
  EXPECT_FALSE(GpiDeletePalette(first)) << "still in b";
  EXPECT_EQ(GpiSelectPalette(b.hps, 0), first);
  EXPECT_TRUE(GpiDeletePalette(first));
  EXPECT_EQ(GpiSelectPalette(b.hps, first), PAL_ERROR) << "stale";
  // All 256 entries are the same red, so every one is equally near and the lowest index is taken.
  EXPECT_EQ(Drawn(a.hps, CLR_RED), 0u) << "entry 0 of the red palette";
  ULONG count = 0;
  EXPECT_EQ(WinRealizePalette(kWindow, a.hps, &count), 256);
  EXPECT_EQ(count, 256u);
  // Destroying the PS deselects its palette.
  GpiSetBitmap(a.hps, 0);
  // The bitmap is deselected before it is deleted, and the handles are zeroed afterwards so that a
  // no longer names objects that are gone.
  GpiDeleteBitmap(a.hbm);
  GpiDestroyPS(a.hps);
  a.hps = 0;
  a.hbm = 0;
  // The second palette was still selected when its PS was destroyed, so this succeeds only if the
  // destruction let go of it.
  EXPECT_TRUE(GpiDeletePalette(second));
  EXPECT_EQ(pl::gpi::testing::LivePalettes(), 0u);
}

TEST_F(ColorTest, RgbSurfacesGetRgbAndIndicesGoThroughTheTable) {
  FakeDesktop desktop(16, 16);
  // The region covers the whole desktop, so the pel at (3, 3) used below is not clipped.
  desktop.windows[kWindow] = {0, 0, pl::Region(pl::Rect{0, 0, 16, 16})};
  HPS hps = pl::gpi::CreateWindowPresSpace(kWindow);
  ASSERT_NE(hps, 0u);
  struct Row {
    const char* name;
    LONG colour;
    uint32_t rgb;
  };
  // Named colours and colour words keep their full RGB value here, where an index surface would
  // reduce red to 85. Only the raw index is looked up, and ramp entry 85 is 0x555555.
  const Row rows[] = {{"CLR_RED", CLR_RED, 0xFF0000},
                      {"CLR_DARKGRAY", CLR_DARKGRAY, 0x808080},
                      {"SYSCLR_DIALOGBACKGROUND", SYSCLR_DIALOGBACKGROUND, 0xCCCCCC},
                      {"colour word", Word(0x123456), 0x123456},
                      {"raw index on the grey ramp", 85, 0x555555},
                      {"CLR_TRUE", CLR_TRUE, 0xFFFFFF}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Drawn(hps, r.colour, 3, 3), r.rgb);
  }
  const LONG logical[2] = {85, Word(0x00FF00)};
  GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_INDRGB, 0, 2, logical);
  EXPECT_EQ(Drawn(hps, 85, 3, 3), 0x00FF00u);
  // Earlier drawing may have left damage, so the list is emptied to let the check below speak for
  // WinRealizePalette alone.
  desktop.damaged.clear();
  ULONG count = 0;
  // No palette is selected in this PS, and the call still reports 256.
  EXPECT_EQ(WinRealizePalette(kWindow, hps, &count), 256);
  EXPECT_TRUE(desktop.damaged.empty()) << "realising invalidates nothing";
  pl::gpi::DestroyWindowPresSpace(hps);
}

// Index pels onto an RGB target go through the source PS's palette, else the target PS's
// logical table, else the source bitmap's table; the source PS's logical table plays no part.
TEST_F(ColorTest, BlitsFromIndexToRgbMapThroughTheRuleTables) {
  FakeDesktop desktop(4, 1);
  desktop.windows[kWindow] = {0, 0, pl::Region(pl::Rect{0, 0, 4, 1})};
  HPS window = pl::gpi::CreateWindowPresSpace(kWindow);
  BITMAPINFO2 info;
  FillInfo(info, 1, 1, 8);
  info.argbColor[7] = {0, 0, 0x11, 0};  // the bitmap's own: 0x110000
  // One 8-bit pel, index 7, in a row padded to four bytes. Each table below gives index 7 a
  // different colour, so the result names the table that was used.
  const BYTE pels[4] = {7};
  MemorySurface source(1, 1, 8, pels, &info);
  // The points are the target's two corners and the source's lower left one, with the upper right
  // corner excluded: one pel at its own size.
  const POINTL points[3] = {{0, 0}, {1, 1}, {0, 0}};
  auto blit = [&] {
    // Without this, a blit that drew nothing would pass on the colour left by the one before.
    desktop.clear();
    GpiBitBlt(window, source.hps, 3, points, ROP_SRCCOPY, BBO_IGNORE);
    return desktop.at(0, 0);
  };
  EXPECT_EQ(blit(), 0x110000u) << "the source bitmap's table";
  const LONG sourceLogical[2] = {7, Word(0x000033)};
  GpiCreateLogColorTable(source.hps, LCOL_RESET, LCOLF_INDRGB, 0, 2, sourceLogical);
  EXPECT_EQ(blit(), 0x110000u) << "the source's logical table is not one of the rule's";
  const LONG targetLogical[2] = {7, Word(0x002200)};
  GpiCreateLogColorTable(window, LCOL_RESET, LCOLF_INDRGB, 0, 2, targetLogical);
  EXPECT_EQ(blit(), 0x002200u) << "the target's logical table";
  // Eight entries are the fewest that include index 7.
  std::vector<ULONG> palette(8, 0x01000044);
  HPAL hpal = GpiCreatePalette(0, 0, LCOLF_CONSECRGB, 8, palette.data());
  GpiSelectPalette(source.hps, hpal);
  EXPECT_EQ(blit(), 0x000044u) << "the source's palette";

  // Index to index copies the index, whatever the tables.
  MemorySurface target(1, 1);
  // The source's palette is still selected, so a mapping through it would show up as something
  // other than 7.
  GpiBitBlt(target.hps, source.hps, 3, points, ROP_SRCCOPY, BBO_IGNORE);
  EXPECT_EQ(target.pels()[0], 7u);
  GpiSelectPalette(source.hps, 0);
  GpiDeletePalette(hpal);
  pl::gpi::DestroyWindowPresSpace(window);
}

TEST_F(ColorTest, QueriesOfColours) {
  MemorySurface s(2, 2);
  EXPECT_EQ(GpiQueryRGBColor(s.hps, 0, CLR_RED), 0xFF0000);
  EXPECT_EQ(GpiQueryRGBColor(s.hps, 0, 17), 0x111111);
  EXPECT_EQ(GpiQueryRGBColor(s.hps, 0, 999), GPI_ALTERROR);
  // The search follows the same nearest rule as drawing, so red gives 85 on the ramp here too.
  EXPECT_EQ(GpiQueryColorIndex(s.hps, 0, 0xFF0000), 85);
  EXPECT_EQ(GpiQueryColorIndex(s.hps, 0, 0x808080), 128);
  EXPECT_EQ(GpiQueryRGBColor(0, 0, 1), GPI_ALTERROR);
  EXPECT_EQ(GpiQueryColorIndex(0, 0, 1), GPI_ALTERROR);
}

}  // namespace
}  // namespace gpitest
