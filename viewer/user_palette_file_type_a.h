// The reader of one user palette file ("*.PAL"): a header in the manner of a PDS label, then,
// after its END line, one "index red green blue" row per colour.
#pragma once

#include <cstdio>

#include "platform/os2.h"

class UserPaletteFileTypeA {
 public:
  // `colorCount` bounds the TABLE_ROWS a header may give: the display's colour count.
  explicit UserPaletteFileTypeA(LONG colorCount) : lColorCount(colorCount) {}

  // True when, among the first 999 reads, three lines count: one containing "NJPL", else one
  // containing "TABLE_ROWS" whose value is at most the colour count (it becomes the row count),
  // else one containing "ROW_COLUMNS" whose value is 4.
  bool PaletteFileIsValid(FILE* file);
  // From the start of the file: skips to the END line, then reads the rows into `colorMap`,
  // pairs of 32-bit values {k, 0x01RRGGBB}. 0, RC_INVALID_FORMAT or RC_FILE_IO_ERROR.
  LONG LoadPalette(FILE* file, LONG* colorMap);

  LONG TableRowsOf() const { return lTableRows; }

 private:
  // One read of at most 254 characters: false at the end of the file or a read error.
  bool ReadLine(FILE* file);

  LONG lColorCount;
  LONG lTableRows = 0;
  char szLine[256] = {};
};

// The whole reading of an open palette file as the palette dialog does it: the header checked,
// then from the start again the rows into `colorMap` (`colorCount` zeroed pairs). 0, or the
// reader's result code (RC_INVALID_FORMAT for a header that is not valid).
LONG ReadUserPaletteFile(FILE* file, LONG colorCount, LONG* colorMap);
