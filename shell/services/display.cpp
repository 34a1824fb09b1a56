/*
 * Reads the capabilities of the device behind a presentation space once, in the constructor, and
 * derives the screen size, the image window limits and the colour counts from them.
 * InitializeWindow and SetNewColorMap later install colours in the window and space their caller
 * passes. The first uses the shared grey table, the second a palette built from the caller's map.
 * Both tables are flat arrays of index and colour pairs.
 */
#include "shell/services/display.h"

#include <cstdio>

Display* pDisplay = nullptr;

namespace {

// The grey logical colour table: pair i = {i, grey level i with the PC_RESERVED byte 0x01}.
struct GreyTable {
  LONG pairs[Display::GREY_TABLE_ENTRIES * 2];
  LONG count = 0;
};

const GreyTable& Grey() {
  // Built on the first call and kept for the life of the program, so plDefaultColorTable can point
  // into it without owning it.
  static const GreyTable table = [] {
    GreyTable t{};
    for (LONG i = 0; i < Display::GREY_TABLE_ENTRIES; ++i) {
      const LONG row[4] = {i, i, i, i};  // {index, red, green, blue}
      t.pairs[2 * t.count] = row[0];
      t.pairs[2 * t.count + 1] =
          Display::LogicalColorOf(IColor(static_cast<uint8_t>(row[1]), static_cast<uint8_t>(row[2]), static_cast<uint8_t>(row[3])));
      ++t.count;
    }
    return t;
  }();
  return table;
}

}  // namespace

LONG Display::LogicalColorOf(const IColor& c) {
  // Packs the colour as flag, red, green, blue, one byte each: grey 128 gives 0x01808080.
  return 0x01000000 + c.redMix() * 65536 + c.greenMix() * 256 + c.blueMix();
}

Display::Display(const HAB habIn, const HWND hwnd, const HPS hps) : hab(habIn), hwndMain(hwnd), hpsMain(hps) {
  (void)Grey();
  HDC hdc = GpiQueryDevice(hps);
  LONG value = 0;
  DevQueryCaps(hdc, CAPS_WIDTH, 1, &value);
  lScreenWidth = value;
  DevQueryCaps(hdc, CAPS_HEIGHT, 1, &value);
  lScreenHeight = value;
  static constexpr LONG kItems[11] = {CAPS_BITMAP_FORMATS, 256, CAPS_COLOR_INDEX, CAPS_COLOR_PLANES, CAPS_COLOR_BITCOUNT,
                                      CAPS_HORIZONTAL_FONT_RES, CAPS_VERTICAL_FONT_RES, CAPS_IO_CAPS, 64,
                                      CAPS_COLOR_BITCOUNT, CAPS_DRIVER_VERSION};
  for (int i = 0; i < 11; ++i) {
    LONG v = 0;
    if (!DevQueryCaps(hdc, kItems[i], 1, &v)) v = 0;  // an item the device does not report: 0
    alDiagnostic[i] = v;
  }
  std::snprintf(szDiagnostic, sizeof szDiagnostic, "[%d] [%d] [%d] [%d] [%d] [%d] [%d] [%d] [%d] [%d] [%d]\n",
                alDiagnostic[0], alDiagnostic[1], alDiagnostic[2], alDiagnostic[3], alDiagnostic[4], alDiagnostic[5],
                alDiagnostic[6], alDiagnostic[7], alDiagnostic[8], alDiagnostic[9], alDiagnostic[10]);
  std::fputs(szDiagnostic, stderr);
  // Must follow the width and height queries, whose results it reads.
  CalculateOptimumDisplaySize();
  LONG colors = 0;
  // A failed query leaves the display counted as one with fewer than 256 colours.
  if (DevQueryCaps(hdc, CAPS_COLORS, 1, &colors)) {
    // The device's own count is kept beside the capped one: 65536 colours give lDeviceColorCount
    // 65536 and lColorCount 256.
    lDeviceColorCount = colors;
    if (colors >= 256) {
      lColorCount = 256;
      plDefaultColorTable = Grey().pairs;
    } else {
      lColorCount = colors;
    }
  }
}

void Display::CalculateOptimumDisplaySize() {
  struct Band {
    LONG atLeast, size;
  };
  static constexpr Band kWidths[] = {{1280, 1260}, {1024, 1004}, {800, 780}, {768, 748}, {640, 620}};
  static constexpr Band kHeights[] = {{1024, 800}, {768, 555}, {600, 394}, {480, 330}};
  lMaxImageWidth = 300;
  // The bands run from largest to smallest, so the first match is the right one: a width of 1100
  // takes the 1024 band and gives 1004. Below 640 the default of 300 stays.
  for (const Band& b : kWidths)
    if (lScreenWidth >= b.atLeast) {
      lMaxImageWidth = b.size;
      break;
    }
  lMaxImageHeight = 200;
  for (const Band& b : kHeights)
    if (lScreenHeight >= b.atLeast) {
      lMaxImageHeight = b.size;
      break;
    }
}

void Display::InitializeWindow(const HWND hwnd, const HPS hps) {
  // The grey table is set for displays of 256 colours or more; on others the space keeps its
  // colours.
  if (lColorCount < 256 || !plDefaultColorTable) return;
  // The count is in array elements, not pairs: 256 pairs make 512.
  GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_INDRGB, 0, Grey().count * 2, const_cast<LONG*>(plDefaultColorTable));
  ULONG changed = 0;
  WinRealizePalette(hwnd, hps, &changed);
}

void Display::SetNewColorMap(const HWND hwnd, const HPS hps, LONG* colorMap) {
  if (!colorMap) return;
  ULONG entries[GREY_TABLE_ENTRIES];
  // Takes the colour from each pair and drops the index, since LCOLF_CONSECRGB expects colours
  // alone. The map must therefore hold 256 pairs, in index order.
  for (LONG k = 0; k < GREY_TABLE_ENTRIES; ++k) entries[k] = static_cast<ULONG>(colorMap[2 * k + 1]);
  HPAL palette = GpiCreatePalette(hab, 0, LCOLF_CONSECRGB, GREY_TABLE_ENTRIES, entries);
  HPAL previous = GpiSelectPalette(hps, palette);
  ULONG changed = 0;
  WinRealizePalette(hwnd, hps, &changed);
  // The old palette is deleted after the new one has replaced it, because a palette still selected
  // into a space cannot be deleted.
  if (previous) GpiDeletePalette(previous);
}
