// The attached-label reader on the real Voyager frame (c4369805.img, and the work file the
// archive decoder makes of c4369805.imq), on labels made to show each rule, and on files cut
// short inside their pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/archive_test_files.h"
#include "formats/reader_test_support.h"
#include "formats/teleres.h"
#include "shell/services/taveno.h"

namespace reader_test {
namespace {

struct Loaded {
  bool recognised = false;
  LONG recordBytes = 0, rows = 0;
  std::vector<std::string> records;  // the label text's records
  std::string labelText;
  int64_t firstPixel = -1;
  LONG suffix = -1;
  LONG result = -1;   // of RetrieveImage
  LONG count = 0;     // bytes accounted
  std::string pixels; // the whole buffer
};

// Identifies `path` with the attached-label reader and, when recognised, transfers its pixels
// into a buffer of every row (or `capacityRows` rows) as the slot object hands it over.
Loaded LoadAttached(const std::string& path, bool invert, bool withLabel = true, int capacityRows = 0) {
  Loaded loaded;
  File file = OpenForReading(path);
  if (!file) {
    ADD_FAILURE() << "cannot open " << path;
    return loaded;
  }
  std::vector<char> label(LABEL_BUFFER_SIZE, '\0');
  TelescopeResolutionEnhancerTypeA reader(nullptr);
  loaded.recognised = reader.ObjectIdentified(file.get(), withLabel ? label.data() : nullptr, &loaded.recordBytes, &loaded.rows);
  loaded.labelText = label.data();
  loaded.records = LabelRecords(label.data());
  if (!loaded.recognised) return loaded;
  loaded.firstPixel = reader.FirstPixelOffsetOf();
  loaded.suffix = reader.LineSuffixBytesOf();
  size_t capacity = static_cast<size_t>(capacityRows ? capacityRows : loaded.rows) * static_cast<size_t>(reader.RowBytesOf());
  loaded.pixels.assign(capacity, '\x5A');  // stale bytes of an earlier image
  loaded.count = static_cast<LONG>(capacity);
  loaded.result = reader.RetrieveImage(loaded.pixels.data(), &loaded.count, invert);
  return loaded;
}

// The picture's rows in reverse order: where inverting puts them.
std::string Inverted(const std::string& pixels, size_t rowBytes) {
  std::string out;
  for (size_t at = pixels.size(); at >= rowBytes; at -= rowBytes) out += pixels.substr(at - rowBytes, rowBytes);
  return out;
}

// c4369805.img: 3 label records of 836 bytes, 2 of image histogram, 1 of engineering summary,
// then 800 records of 800 pixels and a 36-byte line suffix. c4369805.raw holds the pixels.
void ExpectTheVoyagerFrame(const std::string& path) {
  const std::string raw = test::ReadFile(VoyagerFile("c4369805.raw"));
  ASSERT_EQ(raw.size(), 640000u);
  for (bool invert : {false, true}) {
    SCOPED_TRACE(invert ? "inverted" : "in file order");
    Loaded loaded = LoadAttached(path, invert);
    ASSERT_TRUE(loaded.recognised);
    EXPECT_EQ(loaded.recordBytes, 836);
    EXPECT_EQ(loaded.rows, 800);  // LINES, which follows FILE_RECORDS = 806
    EXPECT_EQ(loaded.suffix, 36);
    EXPECT_EQ(loaded.firstPixel, 6 * 836);  // ^IMAGE = 7
    ASSERT_EQ(loaded.result, RC_SUCCESS);
    EXPECT_EQ(loaded.count, 640000);
    EXPECT_TRUE(loaded.pixels == (invert ? Inverted(raw, 800) : raw));
  }
}

TEST(TelescopeResolutionEnhancerTypeA, ReadsTheVoyagerFrame) {
  std::string log = WithBufferPool([] { ExpectTheVoyagerFrame(VoyagerFile("c4369805.img")); });
  // The reading stops at the last line: the file's end is never reached.
  EXPECT_EQ(log.find("EOF on input file"), std::string::npos);
}

TEST(TelescopeResolutionEnhancerTypeA, ReadsTheArchiveDecodersWorkFile) {
  WithBufferPool([] {
    test::TempDir dir;
    ASSERT_EQ(archive_test::DecodeQuietly(VoyagerFile("c4369805.imq"), dir.file("tempimag")), RC_SUCCESS);
    ExpectTheVoyagerFrame(dir.file("tempimag"));
    // Its END line ends in CR LF and blanks fill the rest of the label records: the label text
    // ends with END.
    Loaded loaded = LoadAttached(dir.file("tempimag"), false);
    ASSERT_FALSE(loaded.records.empty());
    EXPECT_EQ(loaded.records.back(), Record("END"));
    EXPECT_EQ(loaded.records.front(), Record("/*          FILE FORMAT AND LENGTH */"));
  });
}

TEST(TelescopeResolutionEnhancerTypeA, AppendsTheVoyagerLabel) {
  WithBufferPool([] {
    Loaded loaded = LoadAttached(VoyagerFile("c4369805.img"), false);
    ASSERT_TRUE(loaded.recognised);
    // Every line after the SFDU line up to END, carriage returns as blanks.
    ASSERT_EQ(loaded.records.size(), 46u);
    EXPECT_EQ(loaded.records.front(), Record("/*          FILE FORMAT AND LENGTH "));
    EXPECT_EQ(loaded.records[2], Record("RECORD_BYTES                     = 836 "));
    // The frame's IMAGE_ID holds control characters; they reach the label text as they are.
    EXPECT_EQ(loaded.records[13], Record("IMAGE_ID                         = '\x10\x0f\x10\x10\x10\x10\x0f\x10\x10\x10' "));
    EXPECT_EQ(loaded.records.back(), Record("END "));
  });
}

// Labels made for one rule each, in files of `recordBytes`-byte records: the label padded to
// its records, then the pixel records.
struct LabelCase {
  const char* why;
  std::vector<std::string> label;  // every line, the SFDU line first
  bool recognised;
  LONG recordBytes = 0, rows = 0;
  int64_t firstPixel = 0;
  const char* lastRecord = nullptr;  // the label text's last record, when it matters
  const char* lineEnd = "\r\n";
  std::string bytes = {};  // the file's head instead of the label's lines
};

std::vector<std::string> Label(std::vector<std::string> values, const char* end = "END") {
  values.insert(values.begin(), "NJPL1I00PDS100673816             = SFDU_LABEL");
  if (end) values.push_back(end);
  return values;
}

TEST(TelescopeResolutionEnhancerTypeA, RecognisesLabelsAsTheyAreWritten) {
  const std::vector<std::string> sizes = {"RECORD_BYTES = 64", "LABEL_RECORDS = 2", "^IMAGE = 3", " LINES = 8"};
  // RECORD_BYTES as the 98th and the 99th line after the SFDU line.
  std::vector<std::string> lines98 = {" LINES = 8"}, lines99 = {" LINES = 8"};
  lines98.insert(lines98.end(), 96, "/* NOTE */");
  lines99.insert(lines99.end(), 97, "/* NOTE */");
  lines98.push_back("RECORD_BYTES = 64");
  lines99.push_back("RECORD_BYTES = 64");
  const LabelCase cases[] = {
      {"a plain label", Label(sizes), true, 64, 8, 128, "END"},
      {"the value column of the archive's labels", Label({"RECORD_BYTES                     = 64", "FILE_RECORDS                     = 10",
                                                          "^IMAGE                           = 4"}),
       true, 64, 12, 192},
      {"LINES after FILE_RECORDS wins", Label({"RECORD_BYTES = 64", "FILE_RECORDS = 10", " LINES = 8"}), true, 64, 8, -1},
      {"FILE_RECORDS after LINES wins", Label({"RECORD_BYTES = 64", " LINES = 8", "FILE_RECORDS = 10"}), true, 64, 12, -1},
      {"LINE_SAMPLES is not LINES", Label({"RECORD_BYTES = 64", " LINE_SAMPLES = 8"}), false},
      {"no pointer: the pixels follow the label's lines", Label({"RECORD_BYTES = 64", " LINES = 8"}), true, 64, 8, -1},
      // The image is taken to start at record LABEL_RECORDS, and shown so.
      {"LABEL_RECORDS without ^IMAGE", Label({"RECORD_BYTES = 64", "LABEL_RECORDS = 2", " LINES = 8"}), true, 64, 8, 64,
       "^IMAGE  = 2"},
      {"^IMAGE_HISTOGRAM is no image pointer", Label({"RECORD_BYTES = 64", "^IMAGE_HISTOGRAM = 2", "LABEL_RECORDS = 2", " LINES = 8"}),
       true, 64, 8, 64, "^IMAGE  = 2"},
      {"END_OBJECT does not end the label", Label({"RECORD_BYTES = 64", "END_OBJECT", " LINES = 8"}), true, 64, 8, -1},
      // The scan's quirks, as stored labels rely on them.
      {"a value run into its sign: 36", Label({"RECORD_BYTES= 836", " LINES = 8"}), true, 36, 8, -1},
      {"a value run into its key: nothing", Label({"RECORD_BYTES=836", " LINES = 8"}), false},
      {"RECORD_BYTES indented", Label({" RECORD_BYTES = 64", " LINES = 8"}), false},
      // The label ends at END, whatever its line end; nothing after it counts or shows.
      {"END with CR LF", Label({" LINES = 8", "END", "RECORD_BYTES = 64"}, nullptr), false, 0, 0, 0, "END"},
      {"END with LF", Label({" LINES = 8", "END", "RECORD_BYTES = 64"}, nullptr), false, 0, 0, 0, "END", "\n"},
      {"98 lines after the SFDU line are read", Label(lines98), true, 64, 8, -1},
      {"the 99th is not", Label(lines99), false},
      // Not a label at all, or not this kind.
      {"no SFDU_LABEL on the first line", {"CCSD3ZF0000100000001NJPL3IF0PDS200000001 = SFDU", "RECORD_BYTES = 64", " LINES = 8", "END"}, false},
      {"SFDU_LABEL on the second line", {"PDS_VERSION_ID = PDS3", "/* SFDU_LABEL */", "RECORD_BYTES = 64", " LINES = 8", "END"}, false},
      {"a PNG file", {}, false, 0, 0, 0, nullptr, "", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
      // Sizes that cannot be used.
      {"no RECORD_BYTES", Label({" LINES = 8"}), false},
      {"no LINES", Label({"RECORD_BYTES = 64"}), false},
      {"RECORD_BYTES 0", Label({"RECORD_BYTES = 0", " LINES = 8"}), false},
      {"RECORD_BYTES negative", Label({"RECORD_BYTES = -64", " LINES = 8"}), false},
      {"RECORD_BYTES beyond 32 bits", Label({"RECORD_BYTES = 4294967360", " LINES = 8"}), false},
      {"RECORD_BYTES above the largest pixel block", Label({"RECORD_BYTES = 16777220", " LINES = 4"}), false},
      {"more than 16 MiB of pixels", Label({"RECORD_BYTES = 4096", " LINES = 4097"}), false},
      {"LINES negative", Label({"RECORD_BYTES = 64", " LINES = -8"}), false},
      {"a suffix as long as the record", Label({"RECORD_BYTES = 64", " LINES = 8", " LINE_SUFFIX_BYTES = 64"}), false},
      {"a suffix one short of the record", Label({"RECORD_BYTES = 64", " LINES = 8", " LINE_SUFFIX_BYTES = 63"}), true, 64, 8, -1},
      {"a negative suffix", Label({"RECORD_BYTES = 64", " LINES = 8", " LINE_SUFFIX_BYTES = -4"}), false},
      {"a negative ^IMAGE", Label({"RECORD_BYTES = 64", "^IMAGE = -3", " LINES = 8"}), false},
      {"a negative LABEL_RECORDS as the pointer", Label({"RECORD_BYTES = 64", "LABEL_RECORDS = -2", " LINES = 8"}), false},
  };
  WithBufferPool([&] {
    test::TempDir dir;
    for (const LabelCase& c : cases) {
      SCOPED_TRACE(c.why);
      std::string text = c.bytes.empty() ? Lines(c.label, c.lineEnd) : c.bytes;
      text.resize((text.size() + 63) / 64 * 64, ' ');
      test::WriteFile(dir.file("image"), text + PatternRecords(12, 64));
      Loaded loaded = LoadAttached(dir.file("image"), false);
      EXPECT_EQ(loaded.recognised, c.recognised);
      if (c.recognised) {
        EXPECT_EQ(loaded.recordBytes, c.recordBytes);
        EXPECT_EQ(loaded.rows, c.rows);
        // -1: where the label's reading stopped, inside the file's first records.
        if (c.firstPixel >= 0) {
          EXPECT_EQ(loaded.firstPixel, c.firstPixel);
        } else {
          EXPECT_GT(loaded.firstPixel, 0);
        }
        EXPECT_EQ(loaded.result, RC_SUCCESS);
      }
      if (c.lastRecord) {
        ASSERT_FALSE(loaded.records.empty());
        EXPECT_EQ(loaded.records.back(), Record(c.lastRecord));
      }
    }
  });
}

TEST(TelescopeResolutionEnhancerTypeA, ReadsNothingFromAnEmptyFileOrWithoutALabelText) {
  WithBufferPool([] {
    EXPECT_FALSE(LoadAttached(VoyagerFile("c4369805.img"), false, false).recognised);
    test::TempDir dir;
    test::WriteFile(dir.file("empty"), "");
    EXPECT_FALSE(LoadAttached(dir.file("empty"), false).recognised);
    TelescopeResolutionEnhancerTypeA reader(nullptr);
    LONG recordBytes = 0, rows = 0;
    EXPECT_FALSE(reader.ObjectIdentified(nullptr, nullptr, &recordBytes, &rows));
  });
}

// The Voyager frame cut inside its pixels: the rows it has, the rest 0, in either order, and
// the same when the slot object hands over only the rows the file holds.
TEST(TelescopeResolutionEnhancerTypeA, AFileCutShortGivesTheRowsItHas) {
  const std::string image = test::ReadFile(VoyagerFile("c4369805.img"));
  const std::string raw = test::ReadFile(VoyagerFile("c4369805.raw"));
  ASSERT_EQ(image.size(), 806u * 836);
  struct Row {
    const char* why;
    size_t records;        // whole image records left
    size_t partial;        // bytes of the next one
    int capacityRows;      // 0: all 800
  };
  static const Row rows[] = {
      {"cut inside a record's pixels", 300, 400, 0},
      {"cut inside a record's suffix", 300, 820, 0},
      {"cut after a whole record", 300, 0, 0},
      {"cut before the first pixel", 0, 0, 0},
      {"a buffer of the rows the file has", 300, 400, 301},
  };
  std::string log = WithBufferPool([&] {
    test::TempDir dir;
    for (const Row& row : rows) {
      test::WriteFile(dir.file("cut.img"), image.substr(0, 6 * 836 + row.records * 836 + row.partial));
      for (bool invert : {false, true}) {
        SCOPED_TRACE(std::string(row.why) + (invert ? ", inverted" : ""));
        Loaded loaded = LoadAttached(dir.file("cut.img"), invert, true, row.capacityRows);
        ASSERT_TRUE(loaded.recognised);
        ASSERT_EQ(loaded.result, RC_SUCCESS);
        size_t bufferRows = row.capacityRows ? static_cast<size_t>(row.capacityRows) : 800;
        // The picture rows the file holds, a cut one as far as its pixels go.
        std::string present = raw.substr(0, row.records * 800) + raw.substr(row.records * 800, std::min<size_t>(row.partial, 800));
        present.resize((row.records + (row.partial ? 1 : 0)) * 800, '\0');
        std::string expected = present;
        expected.resize(bufferRows * 800, '\0');
        if (invert) expected = Inverted(expected, 800);
        EXPECT_TRUE(loaded.pixels == expected);
        EXPECT_EQ(static_cast<size_t>(loaded.count), invert ? bufferRows * 800 : present.size());
      }
    }
  });
  EXPECT_NE(log.find("EOF on input file : IOStatus=[400]\n"), std::string::npos);
  EXPECT_NE(log.find("EOF on input file : IOStatus=[820]\n"), std::string::npos);
}

}  // namespace
}  // namespace reader_test
