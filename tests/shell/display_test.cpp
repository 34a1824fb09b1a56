// The display object: sizes by band, colour counts, the diagnostic line, the grey table and
// user palettes.
#include <gtest/gtest.h>

#include "platform/gpi/gpi_testing.h"
#include "platform/iclui.h"
#include "shell/services/display.h"
#include "support/session.h"

namespace {

// Holds copies of what a Display reports, so the checks can run after the session has ended and
// the Display itself is gone.
struct Probe {
  LONG maxWidth, maxHeight, colors, deviceColors;
  std::string diagnostic;
};

// Builds a Display inside a session whose screen has the given size and colour count. The session
// body writes to the local p by reference, so the wait for exit must come before p is returned.
Probe Measure(int32_t width, int32_t height, uint32_t colors) {
  Probe p{};
  pl::testdrv::Options o;
  o.width = width;
  o.height = height;
  o.colors = colors;
  auto d = test::StartSession(
      [&] {
        IObjectWindow w;
        Display display(IThread::current().anchorBlock(), w.handle(), w.presSpace());
        p = {display.MaxImageWidthOf(), display.MaxImageHeightOf(), display.ColorCountOf(), display.DeviceColorCountOf(),
             display.DiagnosticTextOf()};
        return 0;
      },
      o);
  d->WaitForExit();
  return p;
}

TEST(Display, LargestImageWindowByScreenBand) {
  struct Row {
    int32_t width, height;
    LONG maxWidth, maxHeight;
  };
  // From 640x480 up to 1280x1024 the width is the screen's less 20, as in 1024 - 20 = 1004, while
  // the height lost varies by band: 768 - 555 = 213, but 600 - 394 = 206. One pixel below 640x480
  // drops to 300x200, and 1920x1200 gets no more than 1280x1024 does.
  static const Row rows[] = {
      {1024, 768, 1004, 555}, {800, 600, 780, 394},   {640, 480, 620, 330}, {1280, 1024, 1260, 800},
      {768, 600, 748, 394},   {639, 479, 300, 200},   {1920, 1200, 1260, 800},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
    Probe p = Measure(row.width, row.height, 256);
    EXPECT_EQ(p.maxWidth, row.maxWidth);
    EXPECT_EQ(p.maxHeight, row.maxHeight);
  }
}

TEST(Display, ColourCountsAreCappedAt256) {
  struct Row {
    uint32_t device;
    LONG colors;
  };
  // Above 256 the two counts part: a 65536-colour device yields 256 usable colours but still
  // reports 65536 as its own count.
  static const Row rows[] = {{16, 16}, {256, 256}, {65536, 256}, {16777216, 256}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.device);
    Probe p = Measure(1024, 768, row.device);
    EXPECT_EQ(p.colors, row.colors);
    EXPECT_EQ(p.deviceColors, static_cast<LONG>(row.device));
  }
}

TEST(Display, TheDiagnosticLineHasElevenBracketedNumbers) {
  Probe p = Measure(1024, 768, 256);
  EXPECT_EQ(p.diagnostic, "[1] [0] [255] [1] [8] [96] [96] [4] [0] [8] [256]\n");
}

TEST(Display, GreyTableAndUserPalettes) {
  auto d = test::StartSession([] {
    IObjectWindow w;
    HPS hps = w.presSpace();
    Display display(IThread::current().anchorBlock(), w.handle(), hps);
    display.InitializeWindow(w.handle(), hps);
    auto table = pl::gpi::testing::CurrentTable(hps);
    EXPECT_TRUE(table);
    // An ASSERT macro returns no value, so it cannot be used in a body that returns int; this
    // check keeps the lines below from dereferencing an empty result.
    if (!table) return 1;
    EXPECT_EQ(table->entries.size(), 256u);
    // Entry i is grey level i in all three components: 200 is 0xC8, hence 0xC8C8C8.
    EXPECT_EQ(table->entries[200], 0xC8C8C8u);
    // A palette of fewer rows leaves the rest black; a second palette replaces the first.
    LONG map[512] = {};
    // Each palette row takes two LONGs with the colour in the second, so map[1] sets entry 0 and
    // map[3] sets entry 1. The top byte 0x01 does not appear in the table's value.
    map[1] = 0x01FF0000;
    map[3] = 0x0100FF00;
    display.SetNewColorMap(w.handle(), hps, map);
    table = pl::gpi::testing::CurrentTable(hps);
    EXPECT_EQ(table->entries[0], 0xFF0000u);
    EXPECT_EQ(table->entries[1], 0x00FF00u);
    EXPECT_EQ(table->entries[2], 0u);
    // Counted after the first user palette is in place, so an equal count after the next call
    // means one palette was made and one deleted.
    const auto palettesBefore = pl::gpi::testing::LivePalettes();
    display.SetNewColorMap(w.handle(), hps, map);
    EXPECT_EQ(pl::gpi::testing::LivePalettes(), palettesBefore);  // the first one was deleted
    return 0;
  });
  d->WaitForExit();
}

}  // namespace
