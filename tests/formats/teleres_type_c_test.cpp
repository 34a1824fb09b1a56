// The detached-label reader: image files made from c4369805.raw with a ".LBL" file beside them,
// how the ".LBL" path is found, labels made for one rule each, and files longer or shorter than
// their labels say.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/reader_test_support.h"
#include "formats/teleres.h"
#include "platform/fs/file.h"
#include "platform/fs/path.h"
#include "shell/services/taveno.h"

namespace reader_test {
namespace {

struct Loaded {
  bool recognised = false;
  LONG recordBytes = 0, rows = 0;
  std::vector<std::string> records;
  int64_t firstPixel = -1;
  LONG result = -1;
  LONG count = 0;
  std::string pixels;
};

// Identifies the image at `imagePath` (as the user chose it) with the detached-label reader
// and, when recognised, transfers its pixels into a buffer of `capacityRows` rows (0: all).
Loaded LoadDetached(const std::string& imagePath, bool invert = false, int capacityRows = 0) {
  Loaded loaded;
  File file(pl::fopen(imagePath.c_str(), "rb"));
  if (!file) {
    ADD_FAILURE() << "cannot open " << imagePath;
    return loaded;
  }
  std::vector<char> label(LABEL_BUFFER_SIZE, '\0');
  TelescopeResolutionEnhancerTypeC reader(nullptr, imagePath.c_str());
  loaded.recognised = reader.ObjectIdentified(file.get(), label.data(), &loaded.recordBytes, &loaded.rows);
  loaded.records = LabelRecords(label.data());
  if (!loaded.recognised) return loaded;
  loaded.firstPixel = reader.FirstPixelOffsetOf();
  size_t capacity = static_cast<size_t>(capacityRows ? capacityRows : loaded.rows) * static_cast<size_t>(reader.RowBytesOf());
  loaded.pixels.assign(capacity, '\x5A');
  loaded.count = static_cast<LONG>(capacity);
  loaded.result = reader.RetrieveImage(loaded.pixels.data(), &loaded.count, invert);
  return loaded;
}

std::string DetachedLabel(const std::vector<std::string>& values, const std::string& lineEnd = "\r\n") {
  std::vector<std::string> lines = {"NJPL1I00PDS100000000 = SFDU_LABEL"};
  lines.insert(lines.end(), values.begin(), values.end());
  return Lines(lines, lineEnd);
}

// The Voyager frame's pixels in records of `recordBytes`: each row, then bytes 0xEE.
std::string RawInRecords(const std::string& raw, size_t recordBytes) {
  std::string out;
  for (size_t at = 0; at < raw.size(); at += 800) out += raw.substr(at, 800) + std::string(recordBytes - 800, '\xEE');
  return out;
}

// The pairs a user makes from an archive frame: 800-byte records, or 801 whose last byte is a
// pixel or a suffix. Rows come out in file order whether or not inversion is asked for.
TEST(TelescopeResolutionEnhancerTypeC, ReadsImagesMadeFromTheVoyagerFrame) {
  const std::string raw = test::ReadFile(VoyagerFile("c4369805.raw"));
  ASSERT_EQ(raw.size(), 640000u);
  struct Row {
    const char* why;
    size_t recordBytes;
    int suffix;
    size_t rowBytes;
  };
  static const Row rows[] = {
      {"800-byte records", 800, 0, 800},
      {"801-byte records: rows of 804, the 801st byte a pixel", 801, 0, 804},
      {"801-byte records with a 1-byte suffix: rows of 803", 801, 1, 803},
  };
  std::string log = WithBufferPool([&] {
    test::TempDir dir;
    for (const Row& row : rows) {
      test::WriteFile(dir.file("C4369805.IMG"), RawInRecords(raw, row.recordBytes));
      std::vector<std::string> values = {"RECORD_BYTES = " + std::to_string(row.recordBytes), "LINES = 800"};
      if (row.suffix) values.push_back("LINE_SUFFIX_BYTES = " + std::to_string(row.suffix));
      values.push_back("END");
      test::WriteFile(dir.file("C4369805.LBL"), DetachedLabel(values));
      for (bool invert : {false, true}) {
        SCOPED_TRACE(std::string(row.why) + (invert ? ", inversion asked" : ""));
        Loaded loaded = LoadDetached(dir.file("C4369805.IMG"), invert);
        ASSERT_TRUE(loaded.recognised);
        EXPECT_EQ(loaded.recordBytes, static_cast<LONG>((row.recordBytes + 3) / 4 * 4));
        EXPECT_EQ(loaded.rows, 800);
        EXPECT_EQ(loaded.firstPixel, 0);
        ASSERT_EQ(loaded.result, RC_SUCCESS);
        EXPECT_EQ(static_cast<size_t>(loaded.count), 800 * row.rowBytes);
        std::string expected;
        for (size_t line = 0; line < 800; ++line) {
          std::string pixels = raw.substr(line * 800, 800);
          if (row.recordBytes == 801 && !row.suffix) pixels += '\xEE';
          pixels.resize(row.rowBytes, '\0');
          expected += pixels;
        }
        EXPECT_TRUE(loaded.pixels == expected);
        // Every line after the NJPL line gives its record.
        std::vector<std::string> records;
        for (const std::string& value : values) records.push_back(Record(value));
        EXPECT_EQ(loaded.records, records);
      }
    }
  });
  // The detached-label reader reads its file to the end.
  EXPECT_NE(log.find("EOF on input file : IOStatus=[0]\n"), std::string::npos);
}

// Where the ".LBL" file is looked for: the image path with its last "." (at position 2 or
// later) and what follows replaced, found without regard to case.
TEST(TelescopeResolutionEnhancerTypeC, FindsTheLabelFileBesideTheImage) {
  test::TempDir dir;
  struct Row {
    const char* imagePath;  // as the user chose it; C: is the test's directory
    const char* labelFile;  // made in the test's directory; null: none
    bool recognised;
  };
  static const Row rows[] = {
      {"C:\\DATA\\IMG01.IMG", "DATA/IMG01.LBL", true},
      {"C:/DATA/img02.img", "DATA/IMG02.LBL", true},
      {"C:/DATA/IMG03.IMG", "DATA/img03.lbl", true},
      {"C:/DATA/IMG04.QUB", "DATA/IMG04.LBL", true},  // any extension
      {"C:/DATA/IMG05.IMG", nullptr, false},
      {"C:a.b", "a.LBL", true},                     // five characters
      {"C:.b", ".LBL", false},                      // four: no label
      {"C:/DATA/IMG06", "DATA/IMG06.LBL", false},   // no "." at all
      {"C:/D.V/IMG07", "D.LBL", true},              // the last "." of the whole path
  };
  pl::testdrv::Options options;
  options.drives['C'] = dir.path();
  WithBufferPool(
      [&] {
        std::filesystem::create_directories(dir.file("DATA"));
        std::filesystem::create_directories(dir.file("D.V"));
        for (const Row& row : rows) {
          SCOPED_TRACE(row.imagePath);
          std::string host = pl::path::ToHostOrSame(row.imagePath);
          test::WriteFile(host, PatternRecords(4, 16));
          if (row.labelFile) test::WriteFile(dir.file(row.labelFile), DetachedLabel({"RECORD_BYTES = 16", "LINES = 4"}));
          EXPECT_EQ(LoadDetached(row.imagePath).recognised, row.recognised);
          if (row.labelFile) std::filesystem::remove(dir.file(row.labelFile));
        }
      },
      options);
}

TEST(TelescopeResolutionEnhancerTypeC, RecognisesLabelsAsTheyAreWritten) {
  struct Row {
    const char* why;
    std::string label;
    bool recognised;
    LONG recordBytes = 0, rows = 0;
    int64_t firstPixel = 0;
  };
  std::vector<std::string> lines99(97, "/* NOTE */"), lines100(98, "/* NOTE */");
  lines99.insert(lines99.begin(), "LINES = 4");
  lines100.insert(lines100.begin(), "LINES = 4");
  lines99.push_back("RECORD_BYTES = 16");   // the 99th line after the NJPL line
  lines100.push_back("RECORD_BYTES = 16");  // the 100th
  const Row rows[] = {
      {"a plain label", DetachedLabel({"RECORD_BYTES = 16", "LINES = 4", "END"}), true, 16, 4, 0},
      {"^IMAGE: the pixels start at that record", DetachedLabel({"RECORD_BYTES = 16", "LINES = 4", "^IMAGE = 3", "END"}), true, 16, 4, 32},
      {"the archive's value column", DetachedLabel({"RECORD_BYTES                     = 16", "LINES                            = 5"}),
       true, 16, 8, 0},
      // Only a last line "END" without a line end stops the reading early.
      {"END with CR LF", DetachedLabel({"LINES = 4", "END", "RECORD_BYTES = 16"}), true, 16, 4, 0},
      {"END with LF", DetachedLabel({"LINES = 4", "END", "RECORD_BYTES = 16"}, "\n"), true, 16, 4, 0},
      {"END without a line end", DetachedLabel({"LINES = 4", "RECORD_BYTES = 16"}) + "END", true, 16, 4, 0},
      {"99 lines after the NJPL line are read", Lines(lines99).insert(0, "NJPL\r\n"), true, 16, 4, 0},
      {"the 100th is not", Lines(lines100).insert(0, "NJPL\r\n"), false},
      // Keywords start in column 1.
      {"RECORD_BYTES indented", DetachedLabel({" RECORD_BYTES = 16", "LINES = 4"}), false},
      {"LINES indented", DetachedLabel({"RECORD_BYTES = 16", " LINES = 4"}), false},
      {"a suffix indented is no suffix", DetachedLabel({"RECORD_BYTES = 16", "LINES = 4", " LINE_SUFFIX_BYTES = 16"}), true, 16, 4, 0},
      // The scan's quirks.
      {"a value run into its sign", DetachedLabel({"RECORD_BYTES= 816", "LINES = 4"}), true, 16, 4, 0},
      {"a value run into its key", DetachedLabel({"RECORD_BYTES=16", "LINES = 4"}), false},
      // Not a detached label.
      {"no NJPL at the start", DetachedLabel({"RECORD_BYTES = 16", "LINES = 4"}).substr(1), false},
      {"NJPL indented", " " + DetachedLabel({"RECORD_BYTES = 16", "LINES = 4"}), false},
      {"a PDS3 label", Lines({"PDS_VERSION_ID = PDS3", "RECORD_BYTES = 16", "LINES = 4", "END"}), false},
      {"an empty file", "", false},
      // Sizes that cannot be used.
      {"no RECORD_BYTES", DetachedLabel({"LINES = 4", "END"}), false},
      {"no LINES", DetachedLabel({"RECORD_BYTES = 16", "END"}), false},
      {"RECORD_BYTES 0", DetachedLabel({"RECORD_BYTES = 0", "LINES = 4"}), false},
      {"RECORD_BYTES negative", DetachedLabel({"RECORD_BYTES = -16", "LINES = 4"}), false},
      {"RECORD_BYTES huge", DetachedLabel({"RECORD_BYTES = 99999999999", "LINES = 4"}), false},
      {"more than 16 MiB of pixels", DetachedLabel({"RECORD_BYTES = 16384", "LINES = 1025"}), false},
      {"a suffix as long as the record", DetachedLabel({"RECORD_BYTES = 16", "LINES = 4", "LINE_SUFFIX_BYTES = 16"}), false},
      {"a negative ^IMAGE", DetachedLabel({"RECORD_BYTES = 16", "LINES = 4", "^IMAGE = -1"}), false},
  };
  WithBufferPool([&] {
    test::TempDir dir;
    test::WriteFile(dir.file("IMG01.IMG"), PatternRecords(8, 16));
    for (const Row& row : rows) {
      SCOPED_TRACE(row.why);
      test::WriteFile(dir.file("IMG01.LBL"), row.label);
      Loaded loaded = LoadDetached(dir.file("IMG01.IMG"));
      EXPECT_EQ(loaded.recognised, row.recognised);
      if (!row.recognised) continue;
      EXPECT_EQ(loaded.recordBytes, row.recordBytes);
      EXPECT_EQ(loaded.rows, row.rows);
      EXPECT_EQ(loaded.firstPixel, row.firstPixel);
    }
  });
}

TEST(TelescopeResolutionEnhancerTypeC, AppendsItsLabelRecords) {
  WithBufferPool([] {
    test::TempDir dir;
    test::WriteFile(dir.file("IMG01.IMG"), PatternRecords(4, 16));
    std::vector<std::string> values = {"", "/* A LABEL */", "RECORD_BYTES = 16", "LINES = 4", "END"};
    values.insert(values.end(), 120, "/* AFTER END */");
    test::WriteFile(dir.file("IMG01.LBL"), DetachedLabel(values, "\n"));
    Loaded loaded = LoadDetached(dir.file("IMG01.IMG"));
    ASSERT_TRUE(loaded.recognised);
    // No record for the NJPL line or the blank line before the text; 99 lines read in all.
    ASSERT_EQ(loaded.records.size(), 98u);
    EXPECT_EQ(loaded.records[0], Record("/* A LABEL */"));
    EXPECT_EQ(loaded.records[3], Record("END"));
    EXPECT_EQ(loaded.records.back(), Record("/* AFTER END */"));
  });
}

// The file against its label: a file with more records than the buffer takes is not the file
// the label describes; a shorter one gives the rows it has.
// The two PDS readers do not take each other's files: the slot object tries the attached-label
// reader first, and a detached pair's records hold no label.
TEST(TelescopeResolutionEnhancerTypeC, AndTheAttachedLabelReaderTakeOnlyTheirOwnFiles) {
  WithBufferPool([] {
    test::TempDir dir;
    test::WriteFile(dir.file("C4369805.IMG"), test::ReadFile(VoyagerFile("c4369805.raw")));
    test::WriteFile(dir.file("C4369805.LBL"), DetachedLabel({"RECORD_BYTES = 800", "LINES = 800", "END"}));
    File pair = OpenForReading(dir.file("C4369805.IMG"));
    std::vector<char> label(LABEL_BUFFER_SIZE, '\0');
    LONG recordBytes = 0, rows = 0;
    TelescopeResolutionEnhancerTypeA attached(nullptr);
    EXPECT_FALSE(attached.ObjectIdentified(pair.get(), label.data(), &recordBytes, &rows));
    // c4369805.img has no ".LBL" beside it.
    EXPECT_FALSE(LoadDetached(VoyagerFile("c4369805.img")).recognised);
  });
}

TEST(TelescopeResolutionEnhancerTypeC, ReadsTheFileToItsEnd) {
  struct Row {
    const char* why;
    int recordBytes, lines;
    size_t fileBytes;
    int capacityRows;  // 0: every row
    LONG result;
    size_t accountedRows;  // on success
  };
  static const Row rows[] = {
      {"as long as its label says", 16, 8, 8 * 16, 0, RC_SUCCESS, 8},
      {"one record more", 16, 8, 9 * 16, 0, RC_FILE_IO_ERROR, 8},
      {"one byte more", 16, 8, 8 * 16 + 1, 0, RC_FILE_IO_ERROR, 8},
      {"one record more, row reading", 18, 8, 9 * 18, 0, RC_FILE_IO_ERROR, 8},
      {"a record more fits the padding rows", 16, 7, 8 * 16, 0, RC_SUCCESS, 8},
      {"cut inside a record", 16, 8, 5 * 16 + 7, 0, RC_SUCCESS, 6},
      {"cut inside a record, row reading", 18, 8, 5 * 18 + 7, 0, RC_SUCCESS, 6},
      {"a buffer of the rows the file has", 18, 8, 5 * 18 + 7, 6, RC_SUCCESS, 6},
      {"records longer than the file buffer", 5001, 4, 4 * 5001, 0, RC_SUCCESS, 4},
      {"an empty file", 16, 8, 0, 0, RC_SUCCESS, 0},
  };
  WithBufferPool([] {
    test::TempDir dir;
    for (const Row& row : rows) {
      SCOPED_TRACE(row.why);
      std::string records = PatternRecords(row.lines + 2, row.recordBytes).substr(0, row.fileBytes);
      test::WriteFile(dir.file("IMG01.IMG"), records);
      test::WriteFile(dir.file("IMG01.LBL"), DetachedLabel({"RECORD_BYTES = " + std::to_string(row.recordBytes),
                                                            "LINES = " + std::to_string(row.lines)}));
      Loaded loaded = LoadDetached(dir.file("IMG01.IMG"), false, row.capacityRows);
      ASSERT_TRUE(loaded.recognised);
      EXPECT_EQ(loaded.result, row.result);
      int rowBytes = (row.recordBytes + 3) / 4 * 4;
      if (row.result != RC_SUCCESS) continue;
      EXPECT_EQ(static_cast<size_t>(loaded.count), row.accountedRows * static_cast<size_t>(rowBytes));
      int records_ = static_cast<int>((row.fileBytes + static_cast<size_t>(row.recordBytes) - 1) / static_cast<size_t>(row.recordBytes));
      Layout layout{row.recordBytes, 0, 0, rowBytes, (row.lines + 3) / 4 * 4};
      std::string expected = ExpectedRows(records, records_, layout, false);
      expected.resize(loaded.pixels.size(), '\0');
      EXPECT_TRUE(loaded.pixels == expected);
    }
  });
}

}  // namespace
}  // namespace reader_test
