#include "mosaic/mosaic_geometry.h"

#include <algorithm>

namespace {

struct LayoutBand {
  LONG upToHeight;  // the first band whose bound holds the screen height
  LONG wide, high;
  LONG lowerBy;     // pels below trunc(H / 2 - 140)
};

// The default grid by screen height: the first row that fits.
constexpr LayoutBand kLayoutBands[] = {
    {480, 2, 1, 86},
    {600, 2, 2, 80},
    {768, 2, 2, 80},
};

}  // namespace

MOSAIC_LAYOUT DefaultLayoutFor(LONG screenHeight) {
  // trunc(H x 0.5 - 140) toward zero, as written: integer halving first would differ from it
  // below H = 280, where the value is negative.
  const LONG y = static_cast<LONG>(static_cast<double>(screenHeight) * 0.5 - 140.0);
  for (const LayoutBand& band : kLayoutBands)
    if (screenHeight <= band.upToHeight) return {band.wide, band.high, y - band.lowerBy};
  return {4, 3, y};
}

MOSAIC_CELLS PartitionCells(LONG clientWidth, LONG clientHeight, LONG framesWide, LONG framesHigh) {
  if (framesWide <= 0 || framesHigh <= 0) return {0, 0, 0};
  return {framesWide * framesHigh, clientWidth / framesWide, clientHeight / framesHigh - 8};
}

std::optional<CELL_PLACEMENT> PlaceCell(ULONG cell, ULONG framesWide, LONG cxCell, LONG cyCell, LONG clientLeft,
                                        LONG clientBottom) {
  if (framesWide == 0 || cxCell - 3 <= 0 || cyCell - 3 <= 0) return std::nullopt;
  const LONG column = static_cast<LONG>(cell % framesWide), row = static_cast<LONG>(cell / framesWide);
  CELL_PLACEMENT p{};
  p.aptl[0] = {cxCell * column + clientLeft - 2, cyCell * row + clientBottom - 26};
  p.aptl[1] = {p.aptl[0].x + cxCell - 3, p.aptl[0].y + cyCell - 3};
  p.aptl[2] = {0, 0};
  return p;
}

LONG MosaicAreaHeightFor(LONG clientWidth, LONG clientHeight, size_t largestBlock) {
  const LONG width = clientWidth - MOSAIC_OVERLAY_MARGIN;
  if (width <= 0 || clientHeight <= 0) return std::max<LONG>(clientHeight, 0);
  const size_t rows = largestBlock / static_cast<size_t>(width);
  return static_cast<LONG>(std::min<size_t>(static_cast<size_t>(clientHeight), rows));
}
