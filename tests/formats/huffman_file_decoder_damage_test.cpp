// Damaged archives, files that cannot be opened, a full disk, and the diagnostic line of each
// record read: every failure gives its result code and leaves the work file as written so far.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "formats/archive_test_files.h"
#include "formats/huffman_file_decoder.h"
#include "platform/fs/file.h"
#include "shell/services/taveno.h"

namespace archive_test {
namespace {

// The file bytes of records [first, last) of the archive.
Bytes RecordsFile(const Archive& archive, size_t first, size_t last) {
  return VariableLengthFile(std::vector<Bytes>(archive.records.begin() + static_cast<std::ptrdiff_t>(first),
                                               archive.records.begin() + static_cast<std::ptrdiff_t>(last)));
}

Bytes Head(const Archive& archive, size_t records) { return RecordsFile(archive, 0, records); }
Bytes Tail(const Archive& archive, size_t from) { return RecordsFile(archive, from, archive.records.size()); }

// The archive with record `index` replaced.
Bytes WithRecord(const Archive& archive, size_t index, const Bytes& record) {
  Archive changed = archive;
  changed.records[index] = record;
  return changed.File();
}

// The 836-byte archive with other encoding histogram bytes, in records of 836, 836 and 372.
Bytes WithEncodingHistogram(const Archive& archive, const Bytes& histogram) {
  Archive changed = archive;
  for (size_t k = 0; k < 3; ++k)
    changed.records[archive.FirstEncodingHistogram() + k] = Slice(histogram, k * 836, 836);
  return changed.File();
}

Bytes WithLabelChanged(const Archive& archive, const std::function<void(std::vector<std::string>&)>& change) {
  std::vector<std::string> label = archive.image.label;
  change(label);
  return FileWithLabel(archive, label);
}

void EraseLine(std::vector<std::string>& label, const std::string& prefix) {
  std::erase_if(label, [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

Bytes RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  return bytes;
}

TEST(HuffmanFileDecoderDamage, DamagedArchivesReturnTheirCode) {
  const Archive& a = BaseArchive(836);
  const Bytes whole = a.File();
  const size_t lastLine = a.records.size() - 1;
  const size_t midLine = a.FirstLine() + 400;
  const size_t midLineAt = Head(a, midLine).size();  // file offset of that record's length
  // The last line given an odd length (a trailing zero byte is only padding bits), then cut
  // before its pad byte.
  Bytes oddLast = a.records[lastLine];
  if (oddLast.size() % 2 == 0) oddLast.push_back(0);
  Bytes withoutFinalPad = WithRecord(a, lastLine, oddLast);
  withoutFinalPad.pop_back();
  // The first odd-length label record without its pad byte: the next length is read one byte
  // late, from a length byte and a letter (far above 2048).
  size_t oddLabel = 0;
  while (a.records[oddLabel].size() % 2 == 0) ++oddLabel;
  Bytes missingPad = Head(a, oddLabel + 1);
  missingPad.pop_back();
  missingPad = Concat({missingPad, Tail(a, oddLabel + 1)});
  Bytes singleValue(2044, 0);
  singleValue[4 * 255] = 100;  // value 256, no change, is the only step

  struct Case {
    const char* name;
    Bytes file;
    LONG result;
  };
  const Case kCases[] = {
      {"whole file", whole, RC_SUCCESS},
      {"records after the last line are not read", Concat({whole, {0xFF, 0xFF, 'x'}}), RC_SUCCESS},
      {"the final pad byte missing", withoutFinalPad, RC_SUCCESS},
      {"empty file", {}, RC_VARIABLE_BLOCK_ERROR},
      {"cut inside the label", Slice(whole, 0, 300), RC_VARIABLE_BLOCK_ERROR},
      {"label only", Head(a, a.labelRecords), RC_VARIABLE_BLOCK_ERROR},
      {"cut after the image histogram", Head(a, a.FirstEncodingHistogram()), RC_VARIABLE_BLOCK_ERROR},
      {"cut inside a length field", Slice(whole, 0, midLineAt + 1), RC_VARIABLE_BLOCK_ERROR},
      {"cut inside a line", Slice(whole, 0, midLineAt + 2 + 5), RC_VARIABLE_BLOCK_ERROR},
      {"cut before the last line", Head(a, lastLine), RC_VARIABLE_BLOCK_ERROR},
      // No read follows the last line, so only its own short read can tell.
      {"cut inside the last line", Slice(whole, 0, whole.size() - 10), RC_VARIABLE_BLOCK_ERROR},
      {"length 0", Concat({Head(a, a.labelRecords), {0, 0}, Tail(a, a.labelRecords)}), RC_VARIABLE_BLOCK_ERROR},
      {"length 2049", Concat({Head(a, a.labelRecords), {0x01, 0x08}, Bytes(2049, 1), Tail(a, a.labelRecords)}),
       RC_VARIABLE_BLOCK_ERROR},
      {"length -1", Concat({Head(a, a.labelRecords), {0xFF, 0xFF}, Tail(a, a.labelRecords)}), RC_VARIABLE_BLOCK_ERROR},
      {"a pad byte missing inside the file", missingPad, RC_VARIABLE_BLOCK_ERROR},
      // The third encoding record starts at 1672 of the 2048-byte histogram buffer.
      {"a record that just fills the histogram buffer", WithRecord(a, a.FirstEncodingHistogram() + 2, Concat({a.records[a.FirstEncodingHistogram() + 2], Bytes(4, 0)})), RC_SUCCESS},
      {"a record past the histogram buffer", WithRecord(a, a.FirstEncodingHistogram() + 2, Concat({a.records[a.FirstEncodingHistogram() + 2], Bytes(5, 0)})), RC_VARIABLE_BLOCK_ERROR},
      {"an image histogram record past the buffer", WithRecord(a, a.FirstImageHistogram() + 1, Bytes(2048 - 836 + 1, 0)), RC_VARIABLE_BLOCK_ERROR},
      {"no END: the rest is taken as label", WithLabelChanged(a, [](auto& label) { label.pop_back(); }), RC_VARIABLE_BLOCK_ERROR},
      {"no RECORD_BYTES", WithLabelChanged(a, [](auto& label) { EraseLine(label, "RECORD_BYTES"); }), RC_VARIABLE_BLOCK_ERROR},
      {"RECORD_BYTES without a number",
       WithLabelChanged(a, [](auto& label) { EraseLine(label, "RECORD_BYTES"); label.insert(label.begin() + 2, LabelLine("RECORD_BYTES", "UNK")); }),
       RC_VARIABLE_BLOCK_ERROR},
      {"all-zero encoding histogram", WithEncodingHistogram(a, Bytes(2044, 0)), RC_HUFFMAN_DECODE_FAILED},
      {"single-value encoding histogram", WithEncodingHistogram(a, singleValue), RC_HUFFMAN_DECODE_FAILED},
      {"random bytes", RandomBytes(65536, 1), RC_VARIABLE_BLOCK_ERROR},
      {"a label, then random bytes", Concat({Head(a, a.labelRecords), RandomBytes(65536, 2)}), RC_VARIABLE_BLOCK_ERROR},
  };
  ScratchDirectory scratch;
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    ASSERT_TRUE(WriteFile(scratch.Path("damaged.imq"), test.file));
    EXPECT_EQ(DecodeQuietly(scratch.Path("damaged.imq"), scratch.Path("tempimag")), test.result);
    // The work file stays, holding what was written.
    EXPECT_TRUE(std::filesystem::is_regular_file(scratch.Path("tempimag")));
    std::filesystem::remove(scratch.Path("tempimag"));
  }
}

TEST(HuffmanFileDecoderDamage, FilesThatCannotBeOpened) {
  ScratchDirectory scratch;
  const Bytes archive = BaseArchive(836).File();
  ASSERT_TRUE(WriteFile(scratch.Path("frame.imq"), archive));
  struct Case {
    const char* name;
    std::string archivePath, workPath;
    LONG result;
  };
  const Case kCases[] = {
      {"no archive", scratch.Path("missing.imq"), scratch.Path("tempimag"), RC_FILE_IO_ERROR},
      {"a directory as the archive", scratch.path(), scratch.Path("tempimag"), RC_FILE_IO_ERROR},
      {"no directory for the work file", scratch.Path("frame.imq"), scratch.Path("none/tempimag"), RC_OUTPUT_FILE_OPEN_ERROR},
      // Decoding a file onto itself would truncate the archive before reading it.
      {"the archive as its own work file", scratch.Path("frame.imq"), scratch.Path("frame.imq"), RC_OUTPUT_FILE_OPEN_ERROR},
      {"the archive, named in other case", scratch.Path("frame.imq"), scratch.Path("FRAME.IMQ"), RC_OUTPUT_FILE_OPEN_ERROR},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(DecodeQuietly(test.archivePath, test.workPath), test.result);
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("tempimag"))) << "nothing created";
    EXPECT_EQ(ReadFile(scratch.Path("frame.imq")), archive) << "the archive is untouched";
  }
}

// A full disk anywhere in the work file, or a failing close, is a failed write: the data the
// stream still buffered would otherwise be lost behind a reported success.
TEST(HuffmanFileDecoderDamage, WriteFailuresReturnWorkFileWriteError) {
  ScratchDirectory scratch;
  ASSERT_TRUE(WriteFile(scratch.Path("frame.imq"), BaseArchive(836).File()));
  const int64_t workBytes = 5016 + 800 * 836;
  struct Case {
    const char* name;
    int64_t failAfterBytes;
    bool failAtClose;
  };
  const Case kCases[] = {
      {"no room at all", 0, false},
      {"in the label", 1000, false},
      {"in the histograms", 3000, false},
      {"in the image", 300000, false},
      {"the last byte", workBytes - 1, false},
      {"the close", -1, true},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    pl::fault::ArmWriteFault({scratch.Path("tempimag"), test.failAfterBytes, test.failAtClose});
    LONG rc = DecodeQuietly(scratch.Path("frame.imq"), scratch.Path("tempimag"));
    pl::fault::ClearWriteFault();
    EXPECT_EQ(rc, RC_WORK_FILE_WRITE_ERROR);
    // The disk really was full there: the work file holds no more than fitted.
    int64_t written = static_cast<int64_t>(ReadFile(scratch.Path("tempimag")).size());
    EXPECT_EQ(written, test.failAtClose ? workBytes : test.failAfterBytes);
  }
  // Without a fault the same decode succeeds.
  EXPECT_EQ(DecodeQuietly(scratch.Path("frame.imq"), scratch.Path("tempimag")), RC_SUCCESS);
  EXPECT_EQ(static_cast<int64_t>(ReadFile(scratch.Path("tempimag")).size()), workBytes);
}

// "In Read_Var ibuf[%8x] length[%d]": eight characters of right-aligned hexadecimal, then the
// length.
bool ParseDiagnostic(const std::string& text, int& length) {
  const std::string head = "In Read_Var ibuf[", middle = "] length[";
  if (text.rfind(head, 0) != 0 || text.size() < head.size() + 8 + middle.size() + 2 || text.back() != ']') return false;
  std::string address = text.substr(head.size(), 8);
  size_t digits = address.find_first_not_of(' ');
  if (digits == std::string::npos || address.find_first_not_of("0123456789abcdef", digits) != std::string::npos) return false;
  if (text.compare(head.size() + 8, middle.size(), middle) != 0) return false;
  std::string number = text.substr(head.size() + 8 + middle.size());
  number.pop_back();
  size_t used = 0;
  length = std::stoi(number, &used);
  return used == number.size();
}

// Every record read writes one whole line to the standard error stream: the buffer's address
// (its low 32 bits, in hexadecimal) and the length as read.
TEST(HuffmanFileDecoderDiagnostics, OneLinePerRecordRead) {
  const Archive& a = BaseArchive(836);
  ScratchDirectory scratch;
  struct Case {
    const char* name;
    Bytes file;
    std::vector<int> lengths;  // expected, in reading order
  };
  std::vector<int> all;
  for (const Bytes& record : a.records) all.push_back(static_cast<int>(record.size()));
  std::vector<int> label(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(a.labelRecords));
  std::vector<int> labelThenBad = label;
  labelThenBad.push_back(-1);
  const Case kCases[] = {
      {"whole file", a.File(), all},
      {"empty file: one read, length 0", {}, {0}},
      {"a bad length after the label", Concat({Head(a, a.labelRecords), {0xFF, 0xFF}}), labelThenBad},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    ASSERT_TRUE(WriteFile(scratch.Path("frame.imq"), test.file));
    testing::internal::CaptureStderr();
    {
      HuffmanFileDecoder decoder;
      decoder.DecodeToFile(scratch.Path("frame.imq").c_str(), scratch.Path("tempimag").c_str());
    }
    std::istringstream captured(testing::internal::GetCapturedStderr());
    std::vector<int> lengths;
    for (std::string text; std::getline(captured, text);) {
      int length = 0;
      ASSERT_TRUE(ParseDiagnostic(text, length)) << text;
      lengths.push_back(length);
    }
    EXPECT_EQ(lengths, test.lengths);
  }
}

}  // namespace
}  // namespace archive_test
