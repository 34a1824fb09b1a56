// The palette-file reader on small files: the header's rules, the END line, the rows, and the
// exact diagnostic bytes each case writes.
#include "viewer/user_palette_file_type_a.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/services/taveno.h"

namespace {

constexpr LONG kColors = 256;

// rc starts at -1, so a result that was never filled in cannot pass for the reader's 0.
struct Result {
  LONG rc = -1;
  std::string err;
  std::vector<LONG> map;
};

Result Read(const std::string& text) {
  Result r;
  // The map holds two LONGs for each colour, the index and then the colour, hence 512 entries.
  // Starting from zero lets the tests see which pairs were set.
  r.map.assign(2 * kColors, 0);
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  // The reader starts at the file's current position, which is at the end after writing.
  std::rewind(f);
  testing::internal::CaptureStderr();
  r.rc = ReadUserPaletteFile(f, kColors, r.map.data());
  // Also ends the capture, so a failure reported later by the test itself reaches the real stderr.
  r.err = testing::internal::GetCapturedStderr();
  std::fclose(f);
  return r;
}

// Gives the three lines the reader looks for (NJPL, TABLE_ROWS, ROW_COLUMNS) and the END line,
// after which the rows are appended. The row count is text, so that a case can pass a value that
// does not fit a LONG.
std::string Header(const std::string& rows, const std::string& columns = " ROW_COLUMNS = 4\n") {
  return "CCSD3ZF0000100000001NJPL3IF0PDS200000001 = SFDU_LABEL\nOBJECT = PALETTE\n TABLE_ROWS = " + rows + "\n" +
         columns + "END_OBJECT = PALETTE\nEND\n";
}

// Lines that match no keyword but still use up reads, to bring a keyword to a chosen read.
std::string Filler(int lines) {
  std::string s;
  for (int i = 0; i < lines; ++i) s += "COMMENT = FILLER\n";
  return s;
}

constexpr char kTwoRows[] = "0 10 20 30\n1 255 0 7\n";
constexpr char kEarly2[] = "2.early EOF on User Palette file";

struct Case {
  const char* why;
  std::string text;
  LONG rc;
  const char* err;
  LONG rows;  // pairs set in the map, each checked against kTwoRows' colours when 2
};

// The header needs three keyword lines within 999 reads. NJPL, TABLE_ROWS and 996 fillers make 998
// reads, so ROW_COLUMNS comes at read 999 and is accepted; one filler more puts it at 1000 and the
// file is refused.
TEST(UserPaletteFileTypeA, HeaderEndAndRowsTable) {
  // Its 300 characters take two reads: 2 keywords + 2 + 995 fillers = 999, so ROW_COLUMNS comes at
  // read 1000 and fails. Counted as one read, it would still pass.
  const std::string longLine(300, 'x');
  // The diagnostic tells apart failures with the same return code: TABLE_ROWS of 300 fails
  // silently in the header, while 256 gets past it and runs out of rows after two, with kEarly2.
  const std::vector<Case> cases = {
      {"two rows", Header("2") + kTwoRows, 0, "", 2},
      {"anything after the last row is ignored", Header("2") + kTwoRows + "junk\n", 0, "", 2},
      {"TABLE_ROWS over the colour count: two lines count", Header("300") + kTwoRows, RC_INVALID_FORMAT, "", 0},
      {"TABLE_ROWS at the colour count counts", Header("256") + kTwoRows, RC_INVALID_FORMAT, kEarly2, 0},
      {"ROW_COLUMNS other than 4", Header("2", " ROW_COLUMNS = 3\n") + kTwoRows, RC_INVALID_FORMAT, "", 0},
      {"TABLE_ROWS=16 without blanks yields no value",
       "NJPL\nTABLE_ROWS=16\nROW_COLUMNS = 4\nEND\n0 1 2 3\n", RC_INVALID_FORMAT, "", 0},
      {"a value past 32 bits yields none", Header("99999999999") + kTwoRows, RC_INVALID_FORMAT, "", 0},
      {"two NJPL lines and ROW_COLUMNS: no rows, all black",
       "NJPL\nNJPL again\nROW_COLUMNS = 4\nEND\n", 0, "", 0},
      {"a negative TABLE_ROWS counts and reads no row", "NJPL\nTABLE_ROWS = -5\nROW_COLUMNS = 4\nEND\n", 0, "", 0},
      {"the third keyword at read 999", "NJPL\nTABLE_ROWS = 2\n" + Filler(996) + "ROW_COLUMNS = 4\nEND\n" + kTwoRows, 0,
       "", 2},
      {"the third keyword at read 1000", "NJPL\nTABLE_ROWS = 2\n" + Filler(997) + "ROW_COLUMNS = 4\nEND\n" + kTwoRows,
       RC_INVALID_FORMAT, "", 0},
      {"a line over 254 characters is two reads",
       "NJPL\nTABLE_ROWS = 2\n" + longLine + "\n" + Filler(995) + "ROW_COLUMNS = 4\nEND\n" + kTwoRows,
       RC_INVALID_FORMAT, "", 0},
      {"END_OBJECT is skipped, END_ too", "NJPL\nTABLE_ROWS = 2\nROW_COLUMNS = 4\nEND_OBJECT\nEND_\n1 2 3 4\nEND\t\n" +
                                              std::string(kTwoRows), 0, "", 2},
      {"no END line", "NJPL\nTABLE_ROWS = 2\nROW_COLUMNS = 4\n0 1 2 3\n", RC_INVALID_FORMAT,
       "1.early EOF on User Palette file", 0},
      {"END as the last line without its line feed", "NJPL\nTABLE_ROWS = 0\nROW_COLUMNS = 4\nEND",
       RC_INVALID_FORMAT, "1.early EOF on User Palette file", 0},
      {"a row missing", Header("3") + kTwoRows, RC_INVALID_FORMAT, kEarly2, 0},
      {"the last row without its line feed", Header("2") + "0 10 20 30\n1 255 0 7", RC_INVALID_FORMAT, kEarly2, 0},
      {"a first row with index 1", Header("2") + "1 10 20 30\n2 255 0 7\n", RC_INVALID_FORMAT, "", 0},
      {"a component of 256", Header("2") + "0 10 20 30\n1 256 0 7\n", RC_INVALID_FORMAT, "", 0},
      {"a component of -1", Header("2") + "0 10 -1 30\n1 255 0 7\n", RC_INVALID_FORMAT, "", 0},
      {"a row of three numbers", Header("2") + "0 10 20\n1 255 0 7\n", RC_INVALID_FORMAT, "", 0},
      {"a component past 32 bits", Header("2") + "0 10 20 4294967296\n1 255 0 7\n", RC_INVALID_FORMAT, "", 0},
      {"an empty file", "", RC_INVALID_FORMAT, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Result r = Read(c.text);
    EXPECT_EQ(r.rc, c.rc);
    EXPECT_EQ(r.err, c.err);
    // A refused file may have left some pairs in the map, so its contents are checked only on
    // success.
    if (c.rc != 0) continue;
    // The OR is zero only if both the index and the colour of the pair are; with no rows this
    // covers the whole map.
    for (LONG k = c.rows; k < kColors; ++k) ASSERT_EQ(r.map[2 * k] | r.map[2 * k + 1], 0) << "pair " << k;
    if (c.rows == 2) {
      EXPECT_EQ(r.map[0], 0);
      // The top byte is 1 and the three components follow: 10, 20, 30 are 0A, 14, 1E.
      EXPECT_EQ(r.map[1], 0x010A141E);
      EXPECT_EQ(r.map[2], 1);
      EXPECT_EQ(r.map[3], 0x01FF0007);
    }
  }
}

// The shared palettes: every row of FALSECLR.PAL, and BANDS16.PAL's 16 rows with black above.
TEST(UserPaletteFileTypeA, SharedPalettes) {
  // The number beside each name is the count of rows the file must supply; pairs from there up to
  // 255 must stay zero.
  for (const auto& [name, rows] : {std::pair<const char*, LONG>{"FALSECLR.PAL", 256}, {"BANDS16.PAL", 16}, {"NEGATIVE.PAL", 256}}) {
    SCOPED_TRACE(name);
    FILE* f = std::fopen((std::string(TAVENO_DATA_DIR) + "/palettes/" + name).c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<LONG> map(2 * kColors, 0);
    ASSERT_EQ(ReadUserPaletteFile(f, kColors, map.data()), 0);
    std::fclose(f);
    for (LONG k = 0; k < kColors; ++k) {
      EXPECT_EQ(map[2 * k], k < rows ? k : 0);
      // Nonzero marks a loaded pair even for black, since the top byte of 1 makes that 0x01000000.
      EXPECT_EQ(map[2 * k + 1] != 0, k < rows) << k;
      if (k < rows) {
        EXPECT_EQ(map[2 * k + 1] >> 24, 1) << k;
      }
    }
    // Index 0 is white here, which shows that the first row's components were really read and not
    // left at black.
    if (std::string(name) == "NEGATIVE.PAL") {
      EXPECT_EQ(map[1], 0x01FFFFFF);
    }
  }
}

}  // namespace
