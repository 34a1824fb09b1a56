// The mosaic's arithmetic: the dialog's default grid by screen height, the cells
// of the grid, where a frame lands in the off-screen bitmap, and the mosaic area that fits the
// pool's largest block. Pure functions, main-thread or worker alike.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/base/geometry.h"
#include "platform/base/types.h"

struct MOSAIC_LAYOUT {
  LONG lFramesWide;
  LONG lFramesHigh;
  LONG lDialogBottom;  // y of the dialog's lower-left corner on the desktop
};

// The proposed grid and the dialog's height on the desktop for a screen `screenHeight` pels high.
MOSAIC_LAYOUT DefaultLayoutFor(LONG screenHeight);

struct MOSAIC_CELLS {
  LONG lCellCount;
  LONG lCellWidth;
  LONG lCellHeight;
};

// The cells of a client region `clientWidth` x `clientHeight` cut into wide x high frames
// (integer division; each cell loses 8 rows to its caption gap).
MOSAIC_CELLS PartitionCells(LONG clientWidth, LONG clientHeight, LONG framesWide, LONG framesHigh);

// The three points of one frame's copy: target lower-left, target upper-right (exclusive), source
// lower-left (0, 0). Cell 0 is the lower-left cell; a row fills left to right, then the next up.
struct CELL_PLACEMENT {
  POINTL aptl[3];
};

// Nothing when the cell is too small to hold a pel (cxCell - 3 or cyCell - 3 not positive).
std::optional<CELL_PLACEMENT> PlaceCell(ULONG cell, ULONG framesWide, LONG cxCell, LONG cyCell, LONG clientLeft,
                                        LONG clientBottom);

// The client region's height that the mosaic uses: its own height, or less when the off-screen
// bitmap of (width - 12) x height pels would not fit in `largestBlock` bytes.
LONG MosaicAreaHeightFor(LONG clientWidth, LONG clientHeight, size_t largestBlock);

// The off-screen bitmap is 12 pels narrower than the client region; the repaint fills those
// columns black.
inline constexpr LONG MOSAIC_OVERLAY_MARGIN = 12;
