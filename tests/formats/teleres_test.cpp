// The reader base: rounding, the file buffer from the pool, the checks of a label's sizes and
// the row copier that the attached-label, VICAR and PNG readers share, driven through a reader
// that takes its sizes from the test (the later readers set a prefix, as this one can).
#include "formats/teleres.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "formats/reader_test_support.h"
#include "shell/services/taveno.h"

namespace reader_test {
namespace {

TEST(SetToMod4Size, RoundsUpToAMultipleOfFour) {
  struct Row {
    int64_t n, rounded;
  };
  static constexpr Row rows[] = {
      {0, 0},       {1, 4},       {3, 4},    {4, 4},    {5, 8},    {801, 804},
      {836, 836},   {1021, 1024}, {-1, 0},   {-4, -4},  {-5, -4},
      {2147483647, 2147483648},  // no overflow at the top of a LONG
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.n);
    EXPECT_EQ(TelescopeResolutionEnhancer::SetToMod4Size(row.n), row.rounded);
  }
}

// A reader that recognises any file, with the sizes it is given, the pixels at `offset`.
class SizedReader : public TelescopeResolutionEnhancer {
 public:
  struct Sizes {
    LONG length, lines, suffix = 0, prefix = 0;
    int64_t offset = 0;
  };
  explicit SizedReader(const Sizes& sizes) : TelescopeResolutionEnhancer(nullptr), sizes_(sizes) {}

  IBase::Boolean ObjectIdentified(FILE* imageFile, char* labelText, LONG* recordBytes, LONG* rows) override {
    BeginIdentification(imageFile);
    lRecordLength = sizes_.length;
    lLines = sizes_.lines;
    lLineSuffixBytes = sizes_.suffix;
    lLinePrefixBytes = sizes_.prefix;
    return CompleteIdentification(sizes_.offset, recordBytes, rows);
  }

 private:
  Sizes sizes_;
};

TEST(TelescopeResolutionEnhancer, TakesItsFileBufferFromThePool) {
  WithBufferPool([] {
    // The pool has two file buffers: the one-load-at-a-time rule never needs a third reader.
    auto first = std::make_unique<SizedReader>(SizedReader::Sizes{4, 4});
    auto second = std::make_unique<SizedReader>(SizedReader::Sizes{4, 4});
    try {
      SizedReader third({4, 4});
      ADD_FAILURE() << "a third reader got a file buffer";
    } catch (IOutOfMemory& e) {
      EXPECT_STREQ(e.text(), "Unable to allocate file buffer for image processing");
    }
    // A reader gives its buffer back.
    first.reset();
    EXPECT_NO_THROW(SizedReader({4, 4}));
  });
}

// The sizes every reader is held to before anything is allocated from them.
TEST(TelescopeResolutionEnhancer, RecognisesOnlySoundSizes) {
  struct Row {
    const char* why;
    SizedReader::Sizes sizes;
    bool recognised;
  };
  constexpr LONG kMax = std::numeric_limits<LONG>::max();
  static const Row rows[] = {
      {"plain", {800, 800}, true},
      {"record bytes 0", {0, 800}, false},
      {"record bytes negative", {-836, 800}, false},
      {"record bytes at the top of a LONG", {kMax, 1}, false},
      {"record longer than the largest pixel block", {16777217, 1}, false},
      {"lines 0", {800, 0}, false},
      {"lines negative", {800, -800}, false},
      {"lines at the top of a LONG", {1, kMax}, false},
      {"exactly the largest pixel block", {4194304, 4}, true},
      {"one padded row more than it", {4194304, 5}, false},
      {"rows x record bytes above 2^32", {65536, 65537}, false},
      {"suffix as long as the record", {836, 800, 836}, false},
      {"suffix and prefix reaching the record", {836, 800, 436, 400}, false},
      {"one pixel left", {836, 800, 435, 400}, true},
      {"suffix negative", {836, 800, -1}, false},
      {"prefix negative", {836, 800, 0, -1}, false},
      {"suffix negative by the prefix", {836, 800, -400, 1000}, false},
      {"no offset: the pixels start where the file is", {800, 800, 0, 0, -1}, true},
  };
  WithBufferPool([] {
    test::TempDir dir;
    test::WriteFile(dir.file("image"), PatternRecords(4, 800));
    for (const Row& row : rows) {
      SCOPED_TRACE(row.why);
      File file = OpenForReading(dir.file("image"));
      SizedReader reader(row.sizes);
      LONG recordBytes = -1, lines = -1;
      EXPECT_EQ(reader.ObjectIdentified(file.get(), nullptr, &recordBytes, &lines), row.recognised);
      char buffer[16];
      LONG count = sizeof buffer;
      if (!row.recognised) {
        // A reader that has not recognised its file copies nothing.
        std::memset(buffer, 0x5A, sizeof buffer);
        EXPECT_EQ(reader.RetrieveImage(buffer, &count, false), RC_INVALID_FORMAT);
        EXPECT_EQ(buffer[0], 0x5A);
      } else {
        EXPECT_EQ(recordBytes, TelescopeResolutionEnhancer::SetToMod4Size(row.sizes.length));
        EXPECT_EQ(lines, TelescopeResolutionEnhancer::SetToMod4Size(row.sizes.lines));
      }
    }
  });
}

// The row layout: every record gives a row of W = padded record - suffix - prefix bytes, its
// pixels first; padding bytes and rows are 0; inverting puts the first record last.
TEST(TelescopeResolutionEnhancer, CopiesRecordsAsPaddedRows) {
  struct Row {
    const char* why;
    SizedReader::Sizes sizes;
    int recordsInFile;
    int partialRecordBytes = 0;  // bytes of one more record that the file is cut inside
    int capacityRows = 0;        // the buffer the slot object hands over, in rows; 0: every row
    int extraCapacity = 0;       // bytes beyond those rows
  };
  static const Row rows[] = {
      {"whole blocks of five 800-byte records", {800, 12}, 12},
      {"the Voyager layout: 36 suffix bytes", {836, 8, 36}, 8},
      {"801-byte records: rows of 804, three 0 bytes", {801, 8}, 8},
      {"1021 lines: 1024 rows, three of them 0", {16, 1021}, 1021},
      {"a prefix and a suffix", {40, 8, 4, 12}, 8},
      {"records after the last line stay out of the padding rows", {16, 5}, 8},
      {"records after the last line are not read", {16, 8}, 12},
      {"the pixels start after a header", {16, 8, 0, 0, 48}, 8},
      {"a file cut short inside its pixels", {800, 12}, 5, 300},
      {"a file cut short, row reading", {801, 12}, 5, 300},
      {"a file cut inside a record's prefix", {40, 8, 4, 12}, 3, 6},
      {"a buffer of the rows the file has", {801, 12}, 5, 0, 5},
      {"a buffer that ends inside a row", {801, 12}, 12, 0, 4, 500},
      {"records longer than the file buffer", {5000, 6, 100, 60}, 6},
      {"whole blocks of records longer than the file buffer", {5000, 8}, 8},
      {"an empty file", {800, 8}, 0},
  };
  std::string log = WithBufferPool([] {
    test::TempDir dir;
    for (const Row& row : rows) {
      for (bool invert : {false, true}) {
        SCOPED_TRACE(std::string(row.why) + (invert ? ", inverted" : ""));
        const SizedReader::Sizes& s = row.sizes;
        std::string records = PatternRecords(row.recordsInFile, s.length) + PatternRecords(1, s.length).substr(0, row.partialRecordBytes);
        test::WriteFile(dir.file("image"), std::string(static_cast<size_t>(s.offset), 'H') + records);
        File file = OpenForReading(dir.file("image"));
        SizedReader reader(s);
        LONG recordBytes = 0, lines = 0;
        ASSERT_TRUE(reader.ObjectIdentified(file.get(), nullptr, &recordBytes, &lines));
        ASSERT_EQ(reader.RowBytesOf(), recordBytes - s.suffix - s.prefix);
        int rowsInBuffer = row.capacityRows ? row.capacityRows : lines;
        size_t capacity = static_cast<size_t>(rowsInBuffer) * static_cast<size_t>(reader.RowBytesOf()) + row.extraCapacity;
        // Stale bytes of an earlier image, and a guard after the capacity that must stay.
        std::vector<char> buffer(capacity + 64, '\x5A');
        LONG count = static_cast<LONG>(capacity);
        ASSERT_EQ(reader.RetrieveImage(buffer.data(), &count, invert), RC_SUCCESS);

        int present = row.recordsInFile + (row.partialRecordBytes ? 1 : 0);
        int placed = std::min({present, s.lines, static_cast<int>((capacity + reader.RowBytesOf() - 1) / reader.RowBytesOf())});
        Layout layout{s.length, s.suffix, s.prefix, reader.RowBytesOf(), invert ? rowsInBuffer : lines};
        std::string expected = ExpectedRows(records, std::min(present, s.lines), layout, invert);
        expected.resize(capacity, '\0');
        EXPECT_TRUE(std::string(buffer.data(), capacity) == expected);
        EXPECT_EQ(std::string(buffer.data() + capacity, 64), std::string(64, '\x5A'));
        // Inverting accounts the whole buffer, so that rows placed at its end reach the bitmap.
        size_t accounted = invert ? capacity : std::min<size_t>(static_cast<size_t>(placed) * static_cast<size_t>(reader.RowBytesOf()), capacity);
        EXPECT_EQ(static_cast<size_t>(count), accounted);
      }
    }
  });
  // The end of a file is reported; a file read to its last line is not read further.
  EXPECT_NE(log.find("EOF on input file : IOStatus=[300]\n"), std::string::npos);
  EXPECT_NE(log.find("EOF on input file : IOStatus=[6]\n"), std::string::npos);
  EXPECT_NE(log.find("EOF on input file : IOStatus=[0]\n"), std::string::npos);
}

TEST(TelescopeResolutionEnhancer, AFailingStreamIsAFileError) {
  WithBufferPool([] {
    test::TempDir dir;
    test::WriteFile(dir.file("image"), PatternRecords(8, 16));
    // A stream open for writing only fails every read.
    File file(std::fopen(dir.file("image").c_str(), "ab"));
    SizedReader reader({16, 8});
    LONG recordBytes = 0, lines = 0;
    ASSERT_TRUE(reader.ObjectIdentified(file.get(), nullptr, &recordBytes, &lines));
    std::vector<char> buffer(16 * 8);
    LONG count = static_cast<LONG>(buffer.size());
    EXPECT_EQ(reader.RetrieveImage(buffer.data(), &count, false), RC_FILE_IO_ERROR);
  });
}

// A pipe cannot seek: a label whose pixels lie elsewhere in it is not recognised.
TEST(TelescopeResolutionEnhancer, AFailingSeekIsNotRecognised) {
  WithBufferPool([] {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "0123456789abcdef", 16), 16);
    ::close(ends[1]);
    File file(::fdopen(ends[0], "rb"));
    SizedReader reader({4, 4, 0, 0, 8});
    LONG recordBytes = 0, lines = 0;
    EXPECT_FALSE(reader.ObjectIdentified(file.get(), nullptr, &recordBytes, &lines));
  });
}

// Label records: 99 characters of the line, a carriage return as a blank, blank-padded, a line
// feed; none for the blank lines before the label's first text, and never more than 99.
TEST(TelescopeResolutionEnhancer, AppendsLabelRecords) {
  class RecordingReader : public TelescopeResolutionEnhancer {
   public:
    RecordingReader() : TelescopeResolutionEnhancer(nullptr) {}
    IBase::Boolean ObjectIdentified(FILE*, char*, LONG*, LONG*) override { return false; }
    void Append(char* text, const std::vector<std::string>& lines) {
      BeginIdentification(nullptr);
      for (const std::string& line : lines) AppendLabelRecord(text, line.c_str());
    }
  };
  std::string longLine(150, 'L');
  struct Row {
    const char* why;
    std::vector<std::string> lines;
    std::vector<std::string> records;
  };
  const Row rows[] = {
      {"a line and its line end", {"KEY = 1\r\n", "NEXT = 2\n"}, {Record("KEY = 1 "), Record("NEXT = 2")}},
      {"a carriage return inside a line", {"A\rB\n"}, {Record("A B")}},
      {"a line without a line end", {"LAST"}, {Record("LAST")}},
      {"a long line is cut to 99", {longLine + "\n"}, {longLine.substr(0, 99)}},
      {"control characters stay", {"ID = '\x10\x0f'\r\n"}, {Record("ID = '\x10\x0f' ")}},
      {"blank lines before the label", {"\r\n", "   \n", "\n", "TEXT\n", "\n", "  \r\n", "END\n"},
       {Record("TEXT"), Record(""), Record(""), Record("END")}},
  };
  WithBufferPool([&] {
    RecordingReader reader;
    for (const Row& row : rows) {
      SCOPED_TRACE(row.why);
      std::vector<char> text(LABEL_BUFFER_SIZE, '\0');
      reader.Append(text.data(), row.lines);
      EXPECT_EQ(LabelRecords(text.data()), row.records);
    }
    // The records go after those the text holds, up to 99 in all.
    std::vector<char> text(LABEL_BUFFER_SIZE + 16, '\x5A');
    std::memcpy(text.data(), "EARLIER", 8);
    reader.Append(text.data(), std::vector<std::string>(120, "LINE\n"));
    std::vector<std::string> records = LabelRecords(text.data());
    EXPECT_TRUE(records.empty());  // "EARLIER" is no whole record; look at the tail instead
    std::string all(text.data());
    EXPECT_EQ(all.size(), 7u + 98 * 100);
    EXPECT_EQ(all.substr(7, 100), Record("LINE") + "\n");
    EXPECT_EQ(text[LABEL_BUFFER_SIZE - 1], '\x5A');
  });
}

}  // namespace
}  // namespace reader_test
