// The archive image decoder on the real Voyager frame and on encoded archives of both layouts:
// where everything in the work file goes, and how the label is edited.
#include "formats/huffman_file_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/archive_test_files.h"
#include "shell/services/taveno.h"

namespace archive_test {
namespace {

// ---------------------------------------------------------------------------------------------
// The real frame, decoded once for the suite. c4369805.img is what the archive's own
// decompression program made of it, c4369805.raw its 800 x 800 pixels.

class RealVoyagerFrame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new ScratchDirectory;
    rc_ = DecodeQuietly(VoyagerFile("c4369805.imq"), scratch_->Path("tempimag"));
    work_ = ReadFile(scratch_->Path("tempimag"));
    reference_ = ReadFile(VoyagerFile("c4369805.img"));
    archive_ = ReadVariableRecords(ReadFile(VoyagerFile("c4369805.imq")));
  }
  static void TearDownTestSuite() { delete scratch_; }

  // Index of the archive's "END" label record: the tables and lines follow it.
  static size_t LabelEnd() {
    for (size_t k = 0; k < archive_.size(); ++k)
      if (archive_[k] == TextRecord("END")) return k;
    return archive_.size();
  }

  static inline ScratchDirectory* scratch_ = nullptr;
  static inline LONG rc_ = -1;
  static inline Bytes work_, reference_;
  static inline std::vector<Bytes> archive_;
};

TEST_F(RealVoyagerFrame, ImageRecordsEqualTheArchivesOwnDecompression) {
  ASSERT_EQ(rc_, RC_SUCCESS);
  ASSERT_EQ(reference_.size(), 806u * 836);
  ASSERT_EQ(work_.size(), reference_.size());
  Bytes raw = ReadFile(VoyagerFile("c4369805.raw"));
  ASSERT_EQ(raw.size(), 800u * 800);
  for (size_t line = 0; line < 800; ++line) {
    size_t at = kWork836.image + line * 836;
    ASSERT_EQ(Slice(work_, at, 836), Slice(reference_, at, 836)) << "image record " << line;
    // The first 800 samples are the picture; the last 36 are the decoded line suffix.
    ASSERT_EQ(Slice(work_, at, 800), Slice(raw, line * 800, 800)) << "picture line " << line;
  }
}

TEST_F(RealVoyagerFrame, TablesSitWhereTheLayoutPutsThem) {
  ASSERT_EQ(rc_, RC_SUCCESS);
  size_t end = LabelEnd();
  ASSERT_LT(end + 7, archive_.size());
  // Records 4-5: the image histogram's two records (836 + 188 bytes), blanks to 1672 bytes.
  const Bytes& first = archive_[end + 1];
  const Bytes& second = archive_[end + 2];
  ASSERT_EQ(first.size(), 836u);
  EXPECT_EQ(Slice(work_, kWork836.imageHistogram, 1672), Concat({first, second, Blanks(1672 - 836 - second.size())}));
  // Record 6: the engineering summary, blanks to 836.
  const Bytes& engineering = archive_[end + 6];
  EXPECT_EQ(Slice(work_, kWork836.engineeringSummary, 836), Concat({engineering, Blanks(836 - engineering.size())}));
  // The archive's own program put the same bytes there.
  EXPECT_EQ(Slice(work_, 2508, 5016 - 2508), Slice(reference_, 2508, 5016 - 2508));
}

TEST_F(RealVoyagerFrame, LabelIsEditedForTheFixedRecordFile) {
  ASSERT_EQ(rc_, RC_SUCCESS);
  WorkLabel label = ReadWorkLabel(work_, kWork836.labelBytes);
  WorkLabel reference = ReadWorkLabel(reference_, kWork836.labelBytes);
  ASSERT_GE(label.lines.size(), 10u);
  EXPECT_EQ(label.lines[0], "CCSD3ZF0000100000001NJPL3IF0PDS200000001 = SFDU_LABEL");
  EXPECT_EQ(label.lines[1], "/*          FILE FORMAT AND LENGTH */");
  // From RECORD_TYPE on, the archive's own program wrote the same label lines.
  ASSERT_EQ(label.lines.size(), reference.lines.size());
  EXPECT_EQ(std::vector<std::string>(label.lines.begin() + 2, label.lines.end()),
            std::vector<std::string>(reference.lines.begin() + 2, reference.lines.end()));
  EXPECT_EQ(Slice(work_, label.textBytes, kWork836.labelBytes - label.textBytes),
            Blanks(kWork836.labelBytes - label.textBytes));

  // Each edit of the label on its own, with the lines as they stand in the archive.
  struct Edit {
    const char* archiveLine;  // as it stands in c4369805.imq; nullptr for none
    const char* workLine;     // nullptr: dropped
  };
  static const Edit kEdits[] = {
      {"NJPL1I00PDS100000000             = SFDU_LABEL", nullptr},
      {"RECORD_TYPE                      = VARIABLE_LENGTH", nullptr},
      {nullptr, "RECORD_TYPE                      = FIXED_LENGTH"},
      {"RECORD_BYTES                     = 836", "RECORD_BYTES                     = 836"},
      {"FILE_RECORDS                     = 860", "FILE_RECORDS                     = 806"},
      {"LABEL_RECORDS                    = 54", "LABEL_RECORDS                    = 3"},
      {"^IMAGE_HISTOGRAM                 = 55", "^IMAGE_HISTOGRAM                 = 4"},
      {"^ENCODING_HISTOGRAM              = 57", nullptr},
      {"^ENGINEERING_TABLE               = 60", "^ENGINEERING_TABLE               = 6"},
      {"^IMAGE                           = 61", "^IMAGE                           = 7"},
      {"OBJECT                           = ENCODING_HISTOGRAM", nullptr},
      {" ITEMS                           = 511", nullptr},  // one of the object's four records
      {" ENCODING_TYPE                   = HUFFMAN_FIRST_DIFFERENCE", nullptr},
      {"TARGET_NAME                      = TITAN", "TARGET_NAME                      = TITAN"},
  };
  auto inLabel = [](const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  std::vector<std::string> archiveLines;
  for (size_t k = 0; k <= LabelEnd(); ++k) archiveLines.emplace_back(archive_[k].begin(), archive_[k].end());
  for (const Edit& edit : kEdits) {
    SCOPED_TRACE(edit.archiveLine ? edit.archiveLine : edit.workLine);
    if (edit.archiveLine) {
      EXPECT_TRUE(inLabel(archiveLines, edit.archiveLine));
      if (!edit.workLine || std::string(edit.workLine) != edit.archiveLine) {
        EXPECT_FALSE(inLabel(label.lines, edit.archiveLine));
      }
    }
    if (edit.workLine) {
      EXPECT_TRUE(inLabel(label.lines, edit.workLine));
    }
  }
  EXPECT_EQ(label.lines.back(), "END");
}

// The tie order of the tree build: the real frame has hundreds of equal frequencies, and only
// the reading in which a joined node stays before the entries of its own frequency gives its
// compressed lines back from its pixels.
TEST_F(RealVoyagerFrame, OnlyTheArchivesTieOrderReencodesItsLines) {
  size_t end = LabelEnd();
  ASSERT_LT(end + 7 + 800, archive_.size() + 1);
  Bytes histogram(2048, 0);
  for (size_t k = 0; k < 3; ++k)
    std::copy(archive_[end + 3 + k].begin(), archive_[end + 3 + k].end(), histogram.begin() + static_cast<std::ptrdiff_t>(k * 836));
  Frequencies frequencies{};
  for (size_t k = 0; k < 511; ++k)
    frequencies[k] = histogram[4 * k] | histogram[4 * k + 1] << 8 | histogram[4 * k + 2] << 16 | uint32_t{histogram[4 * k + 3]} << 24;

  struct Reading {
    const char* name;
    TieOrder order;
    bool reencodes;
  };
  static const Reading kReadings[] = {
      {"joined node before equal frequencies (the archive's)", TieOrder::kJoinedFirst, true},
      {"joined node after equal frequencies (the other reading)", TieOrder::kJoinedLast, false},
  };
  for (const Reading& reading : kReadings) {
    SCOPED_TRACE(reading.name);
    std::vector<std::string> codes = HuffmanCodes(frequencies, reading.order);
    size_t equal = 0;
    for (size_t line = 0; line < 800; ++line) {
      Bytes samples = Slice(reference_, kWork836.image + line * 836, 836);
      equal += CompressLine(samples, codes) == archive_[end + 7 + line];
    }
    EXPECT_EQ(equal == 800, reading.reencodes) << equal << " of 800 lines re-encoded";
  }
}

// ---------------------------------------------------------------------------------------------
// Round trips of encoded archives: known pixels in, the same pixels out, everything where the
// layout puts it.

struct LabelValue {
  const char* key;
  const char* value;
};

void ExpectLabelValues(const WorkLabel& label, const std::vector<LabelValue>& values) {
  for (const LabelValue& expected : values) {
    SCOPED_TRACE(expected.key);
    std::string line = LabelLine(expected.key, expected.value);
    EXPECT_NE(std::find(label.lines.begin(), label.lines.end(), line), label.lines.end()) << line;
  }
}

TEST(HuffmanFileDecoderRoundTrip, BothLayoutsGiveBackTheirPixels) {
  struct Case {
    const char* name;
    int recordBytes;  // RECORD_BYTES in the archive's label
    bool tied;        // a picture whose step frequencies tie, so the tie order decides codes
  };
  static const Case kCases[] = {
      {"836, smooth", 836, false},
      {"836, tied frequencies", 836, true},
      {"1204, smooth", 1204, false},
      {"1204, tied frequencies", 1204, true},
      {"RECORD_BYTES 1024 selects the 1204-byte layout", 1024, true},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    const WorkLayout& layout = WorkLayoutFor(test.recordBytes);
    const size_t R = static_cast<size_t>(layout.recordBytes);
    std::vector<Bytes> pixels = test.tied ? TiedImage(layout.imageLines, layout.recordBytes)
                                          : SmoothImage(layout.imageLines, layout.recordBytes, 7);
    if (test.tied) {
      Frequencies frequencies = StepFrequencies(pixels);
      ASSERT_NE(HuffmanCodes(frequencies, TieOrder::kJoinedFirst), HuffmanCodes(frequencies, TieOrder::kJoinedLast))
          << "the picture must tell the tie orders apart";
    }
    Archive archive = EncodeArchive({.recordBytes = test.recordBytes, .lines = pixels});
    ScratchDirectory scratch;
    ASSERT_TRUE(WriteFile(scratch.Path("frame.imq"), archive.File()));
    ASSERT_EQ(DecodeQuietly(scratch.Path("frame.imq"), scratch.Path("tempimag")), RC_SUCCESS);
    Bytes work = ReadFile(scratch.Path("tempimag"));

    ASSERT_EQ(work.size(), layout.image + layout.imageLines * R);
    for (size_t line = 0; line < pixels.size(); ++line)
      ASSERT_EQ(Slice(work, layout.image + line * R, R), pixels[line]) << "image record " << line;
    Bytes histogram = SampleHistogram(pixels);
    ASSERT_EQ(histogram.size(), 1024u);
    size_t histogramRoom = R == 836 ? 1672 : 1204;  // 836: two records; 1204: 1024 bytes + 180 blanks
    EXPECT_EQ(Slice(work, layout.imageHistogram, histogramRoom), Concat({histogram, Blanks(histogramRoom - 1024)}));
    const Bytes& engineering = archive.image.engineeringSummary;
    EXPECT_EQ(Slice(work, layout.engineeringSummary, R), Concat({engineering, Blanks(R - engineering.size())}));

    WorkLabel label = ReadWorkLabel(work, layout.labelBytes);
    EXPECT_EQ(Slice(work, label.textBytes, layout.labelBytes - label.textBytes), Blanks(layout.labelBytes - label.textBytes));
    if (R == 836) {
      ExpectLabelValues(label, {{"RECORD_BYTES", "836"}, {"FILE_RECORDS", "806"}, {"LABEL_RECORDS", "3"},
                                {"^IMAGE_HISTOGRAM", "4"}, {"^ENGINEERING_TABLE", "6"}, {"^IMAGE", "7"}});
      continue;
    }
    ExpectLabelValues(label, {{"RECORD_BYTES", "1204"}, {"FILE_RECORDS", "1115"}, {"LABEL_RECORDS", "2"},
                              {"^IMAGE_HISTOGRAM", "3"}, {"^ENGINEERING_TABLE", "4"},
                              {"^LINE_HEADER_TABLE", "5"}, {"^IMAGE", "60"}});
    // Records 5-59: the 1056 line headers back to back, then blanks to 66220 bytes.
    Bytes table;
    for (const Bytes& header : archive.image.lineHeaders) table.insert(table.end(), header.begin(), header.end());
    ASSERT_LT(table.size(), 66220u);
    EXPECT_EQ(Slice(work, layout.lineHeaderTable, 66220), Concat({table, Blanks(66220 - table.size())}));
  }
}

// A label longer than its records is written whole and moves what follows; its length is
// counted wide, so one past 32767 bytes still gets no padding (and no wrapped count of blanks).
TEST(HuffmanFileDecoderRoundTrip, LongLabelsShiftTheTables) {
  const Archive& archive = BaseArchive(836);
  for (size_t extraLines : {40u, 400u}) {  // about 3 KB and 33 KB of label
    SCOPED_TRACE(extraLines);
    std::vector<std::string> label = archive.image.label;
    for (size_t k = 0; k < extraLines; ++k)
      label.insert(label.end() - 1, LabelLine("NOTE", std::string(45, static_cast<char>('A' + k % 26))));
    ScratchDirectory scratch;
    ASSERT_TRUE(WriteFile(scratch.Path("long.imq"), FileWithLabel(archive, label)));
    ASSERT_EQ(DecodeQuietly(scratch.Path("long.imq"), scratch.Path("tempimag")), RC_SUCCESS);
    Bytes work = ReadFile(scratch.Path("tempimag"));
    WorkLabel written = ReadWorkLabel(work, work.size());
    size_t labelEnd = 0;  // the label's last CR LF
    for (size_t k = 0; k < written.lines.size(); ++k) {
      labelEnd += written.lines[k].size() + 2;
      if (written.lines[k] == "END") break;
    }
    ASSERT_GT(labelEnd, kWork836.labelBytes);
    EXPECT_EQ(Slice(work, labelEnd, 836), archive.records[archive.FirstImageHistogram()]);
    EXPECT_EQ(work.size(), labelEnd + 1672 + 836 + 800 * 836);
  }
}

// ---------------------------------------------------------------------------------------------
// Label edits, line by line, in both layouts. Values are written at their own width.

TEST(HuffmanFileDecoderLabel, EachLineIsEditedDroppedOrCopied) {
  struct Row {
    std::string archiveLine;
    std::string work836;   // empty: dropped
    std::string work1204;  // empty: dropped
  };
  const std::string copy = "=";  // marker: copied unchanged
  const std::vector<Row> kRows = {
      {LabelLine("NJPL1I00PDS100000000", "SFDU_LABEL"), "", ""},
      {"CCSD3ZF0000100000001NJPL3IF0PDS200000001 = SFDU_LABEL", "", ""},
      {"/*          FILE FORMAT AND LENGTH", "", ""},
      {LabelLine("RECORD_TYPE", "VARIABLE_LENGTH"), "", ""},
      {LabelLine("FILE_RECORDS", "860"), LabelLine("FILE_RECORDS", "806"), LabelLine("FILE_RECORDS", "1115")},
      // A wider old value leaves no stale digits behind the new one.
      {LabelLine("FILE_RECORDS", "1234567"), LabelLine("FILE_RECORDS", "806"), LabelLine("FILE_RECORDS", "1115")},
      {LabelLine("LABEL_RECORDS", "54"), LabelLine("LABEL_RECORDS", "3"), LabelLine("LABEL_RECORDS", "2")},
      // A record shorter than the value column is padded up to it.
      {"LABEL_RECORDS=54", "LABEL_RECORDS=54                   3", "LABEL_RECORDS=54                   2"},
      {LabelLine("^IMAGE_HISTOGRAM", "55"), LabelLine("^IMAGE_HISTOGRAM", "4"), LabelLine("^IMAGE_HISTOGRAM", "3")},
      {LabelLine("^ENCODING_HISTOGRAM", "57"), "", ""},
      {LabelLine("^ENGINEERING_TABLE", "60"), LabelLine("^ENGINEERING_TABLE", "6"), LabelLine("^ENGINEERING_TABLE", "4")},
      {LabelLine("^LINE_HEADER_TABLE", "61"), LabelLine("^LINE_HEADER_TABLE", "5"), LabelLine("^LINE_HEADER_TABLE", "5")},
      {LabelLine("^IMAGE", "61"), LabelLine("^IMAGE", "7"), LabelLine("^IMAGE", "60")},
      // A one-digit old value: "60" is not cut to "6".
      {LabelLine("^IMAGE", "9"), LabelLine("^IMAGE", "7"), LabelLine("^IMAGE", "60")},
      {LabelLine("^IMAGE", "1117"), LabelLine("^IMAGE", "7"), LabelLine("^IMAGE", "60")},
      // The encoding object goes with the next four records, unseen: even "END" and a
      // FILE_RECORDS among them neither end the label nor appear.
      {LabelLine("OBJECT", "ENCODING_HISTOGRAM"), "", ""},
      {LabelLine(" ITEMS", "511"), "", ""},
      {"END", "", ""},
      {LabelLine("FILE_RECORDS", "860"), "", ""},
      {"END_OBJECT", "", ""},
      {"END_OBJECT", copy, copy},
      {LabelLine(" ENCODING_TYPE", "HUFFMAN_FIRST_DIFFERENCE"), "", ""},
      {LabelLine(" CHECKSUM", "123456"), "", ""},
      // Prefixes are case-sensitive; records that only begin with "END" do not end the label.
      {LabelLine("record_bytes", "5"), copy, copy},
      {LabelLine("ENDING_NOTE", "1"), copy, copy},
      {"END ", copy, copy},
      {LabelLine("TARGET_NAME", "TRITON"), copy, copy},
      {"A", copy, copy},  // odd length: its pad byte is skipped
  };
  for (int recordBytes : {836, 1204}) {
    SCOPED_TRACE(recordBytes);
    std::vector<std::string> label = {LabelLine("RECORD_BYTES", std::to_string(recordBytes))};
    for (const Row& row : kRows) label.push_back(row.archiveLine);
    label.push_back("END");
    ScratchDirectory scratch;
    ASSERT_TRUE(WriteFile(scratch.Path("label.imq"), FileWithLabel(BaseArchive(recordBytes), label)));
    ASSERT_EQ(DecodeQuietly(scratch.Path("label.imq"), scratch.Path("tempimag")), RC_SUCCESS);
    const WorkLayout& layout = WorkLayoutFor(recordBytes);
    WorkLabel work = ReadWorkLabel(ReadFile(scratch.Path("tempimag")), layout.labelBytes);

    std::vector<std::string> expected = {
        "CCSD3ZF0000100000001NJPL3IF0PDS200000001 = SFDU_LABEL",
        "/*          FILE FORMAT AND LENGTH */",
        LabelLine("RECORD_TYPE", "FIXED_LENGTH"),
        LabelLine("RECORD_BYTES", std::to_string(recordBytes)),
    };
    size_t at = expected.size();
    ASSERT_GE(work.lines.size(), at);
    EXPECT_EQ(std::vector<std::string>(work.lines.begin(), work.lines.begin() + static_cast<std::ptrdiff_t>(at)), expected);
    for (const Row& row : kRows) {
      SCOPED_TRACE(row.archiveLine);
      std::string want = recordBytes == 836 ? row.work836 : row.work1204;
      if (want.empty()) continue;
      if (want == copy) want = row.archiveLine;
      ASSERT_LT(at, work.lines.size());
      EXPECT_EQ(work.lines[at++], want);
    }
    ASSERT_EQ(at + 1, work.lines.size());
    EXPECT_EQ(work.lines[at], "END");
  }
}

// RECORD_BYTES chooses the layout: 836, or 1204 for any other value; it is read after "=".
TEST(HuffmanFileDecoderLabel, RecordBytesChoosesTheLayout) {
  struct Case {
    std::string line;
    int layout;
    std::string written;
  };
  const Case kCases[] = {
      {LabelLine("RECORD_BYTES", "836"), 836, LabelLine("RECORD_BYTES", "836")},
      {"RECORD_BYTES=836", 836, "RECORD_BYTES=836"},  // not on column 36: kept as it is
      {LabelLine("RECORD_BYTES", "1204"), 1204, LabelLine("RECORD_BYTES", "1204")},
      {LabelLine("RECORD_BYTES", "1024"), 1204, LabelLine("RECORD_BYTES", "1204")},
      {LabelLine("RECORD_BYTES", "20480"), 1204, LabelLine("RECORD_BYTES", "1204")},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.line);
    const Archive& archive = BaseArchive(test.layout);
    std::vector<std::string> label = archive.image.label;
    auto recordBytes = std::find_if(label.begin(), label.end(), [](const std::string& line) { return line.rfind("RECORD_BYTES", 0) == 0; });
    ASSERT_NE(recordBytes, label.end());
    *recordBytes = test.line;
    ScratchDirectory scratch;
    ASSERT_TRUE(WriteFile(scratch.Path("layout.imq"), FileWithLabel(archive, label)));
    ASSERT_EQ(DecodeQuietly(scratch.Path("layout.imq"), scratch.Path("tempimag")), RC_SUCCESS);
    Bytes work = ReadFile(scratch.Path("tempimag"));
    const WorkLayout& layout = WorkLayoutFor(test.layout);
    EXPECT_EQ(work.size(), layout.image + layout.imageLines * layout.recordBytes);
    WorkLabel written = ReadWorkLabel(work, layout.labelBytes);
    ASSERT_GE(written.lines.size(), 4u);
    EXPECT_EQ(written.lines[3], test.written);
  }
}

}  // namespace
}  // namespace archive_test
