// A small encoder of compressed archive images (".IMQ"), for tests only: it writes archive files
// from known pixels, so that the decoder can be checked by a round trip in both record layouts.
//
// It is written apart from the decoder, in other terms (a sorted list and a binary search
// rather than an insertion sort), so that the two only agree when both follow the archive's
// rules. Its tie order was checked against the real Voyager frame: re-encoding that frame's
// pixels with its own encoding histogram gives its compressed lines byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace archive_test {

using Bytes = std::vector<uint8_t>;
using Frequencies = std::array<uint32_t, 512>;  // entry k counts the leaf value k + 1

// The leaf value of the step between two samples: 256 + previous - next (1 to 511), so that
// next = previous - value modulo 256.
int StepValue(uint8_t previous, uint8_t next);

// How often each leaf value occurs in the lines (the encoding histogram).
Frequencies StepFrequencies(const std::vector<Bytes>& lines);

// Where a joined node goes among entries of its own frequency.
enum class TieOrder {
  kJoinedFirst,  // before them: the archive's encoder
  kJoinedLast,   // after them: the other reading, which the real frame rules out
};

// The code of each leaf value as a string of '0' and '1', indexed by the value (1 to 512;
// empty where a value has no code). Leaves in ascending order of frequency, ties in value
// order, zero frequencies and entry 511 left out; the two lowest are joined (the lower one
// on the 0 bit) until one is left. Meant for counts below 2^31.
std::vector<std::string> HuffmanCodes(const Frequencies& frequencies, TieOrder order = TieOrder::kJoinedFirst);

// One compressed line: the first sample, then the codes of the steps, most significant bit
// first, padded with 0 bits to a byte; a line whose codes end on a byte boundary gets one more
// zero byte, as the archive's encoder writes it.
Bytes CompressLine(const Bytes& samples, const std::vector<std::string>& codes);

// What goes into an archive file; empty fields get plausible contents.
struct ArchiveImage {
  int recordBytes = 836;            // RECORD_BYTES of the label: 836, or any value for 1204
  std::vector<std::string> label;   // label records, "END" included; empty: StandardLabel
  std::vector<Bytes> lines;         // the samples of each image line, first to last
  Bytes imageHistogram;             // 1024 bytes; empty: the lines' sample counts
  Bytes engineeringSummary;         // empty: 242 bytes of a pattern
  std::vector<Bytes> lineHeaders;   // 1204-byte layout: 1056 records; empty: 60-byte records
  std::optional<Frequencies> encodingHistogram;  // empty: StepFrequencies(lines)
};

bool IsLayout836(int recordBytes);
int LayoutRecordBytes(int recordBytes);  // 836 or 1204
int LayoutLines(int recordBytes);        // 800 or 1056

// "KEY" padded so that the value starts at column 36, as archive labels are written.
std::string LabelLine(const std::string& key, const std::string& value);
// An archive label like the Voyager CD-ROM's, with the encoding objects the decoder drops.
std::vector<std::string> StandardLabel(int recordBytes);

// Counts of each sample value (256 little-endian 32-bit counts).
Bytes SampleHistogram(const std::vector<Bytes>& lines);

Bytes TextRecord(const std::string& text);
// The records of an archive file, in file order.
std::vector<Bytes> ArchiveRecords(const ArchiveImage& image);
// Records as a variable-length file: 16-bit little-endian length, data, a pad byte after an
// odd length.
Bytes VariableLengthFile(const std::vector<Bytes>& records);
// The records of a variable-length file (stops at the first length outside 1 to 2048).
std::vector<Bytes> ReadVariableRecords(const Bytes& file);

// Test pictures. Smooth: a random walk. Tied: steps from a short cycle, so that many values
// share a frequency and joined nodes tie with leaves.
std::vector<Bytes> SmoothImage(int lines, int samples, uint32_t seed);
std::vector<Bytes> TiedImage(int lines, int samples);

Bytes ReadFile(const std::string& path);
bool WriteFile(const std::string& path, const Bytes& bytes);

// A fresh directory under the system's temporary directory, removed with its contents.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Sends the standard error stream to /dev/null while it lives: the decoder writes a diagnostic
// line per record, hundreds per decode.
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace archive_test
