// Hooks for tests and the test driver: fault injection, and reading what the graphics module
// holds. Internal to the layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/base/types.h"

namespace pl::gpi::testing {

// GpiCreatePS succeeds n more times and then fails until cleared; a negative n clears it.
void FailCreatePresSpaceAfter(int n);
// DevQueryCaps fails for this item (its value reads 0); a negative item clears it.
void FailCapsItem(LONG item);

struct BitmapContents {
  int32_t cx = 0, cy = 0;
  int bitCount = 0;
  std::vector<uint32_t> pels;   // cx × cy, rows bottom-up: indices, or 0x00RRGGBB for 24-bit
  std::vector<uint32_t> table;  // the bitmap's own table, 0x00RRGGBB
};
std::optional<BitmapContents> ReadBitmap(HBITMAP hbm);
// The bitmap selected in a PS (0 for none or a stale PS).
HBITMAP SelectedBitmap(HPS hps);

enum class TableSource { Palette, LogicalTable, Bitmap, Default };
struct CurrentColorTable {
  TableSource source = TableSource::Default;
  std::vector<uint32_t> entries;  // 0x00RRGGBB
};
std::optional<CurrentColorTable> CurrentTable(HPS hps);

// Live objects, for leak reports.
size_t LivePresSpaces();
size_t LiveBitmaps();
size_t LiveDeviceContexts();
size_t LivePalettes();

// A new session: every table emptied (handles repeat from run to run), hooks cleared, the font
// loaded again from the configuration.
void ResetForSession();

}  // namespace pl::gpi::testing
