#include "formats/huffman_file_decoder.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/fs/file.h"
#include "platform/fs/path.h"
#include "shell/services/taveno.h"

namespace {

// Work-file records, counted from 1:
//   836-byte layout:  label 1-3, image histogram 4-5, engineering summary 6, image 7-806.
//   1204-byte layout: label 1-2, image histogram 3, engineering summary 4,
//                     line header table 5-59, image 60-1115.
constexpr ArchiveLayout kLayout836{836, 800, 3 * 836, 2, 3, 0, 0, "806", "3", "4", "6", "5", "7"};
constexpr ArchiveLayout kLayout1204{
    1204, 1056, 2 * 1204, 1, 2, 1056, 55 * 1204, "1115", "2", "3", "4", "5", "60"};

static_assert(3 + 2 + 1 + 800 == 806, "FILE_RECORDS of the 836-byte layout");
static_assert(2 + 1 + 1 + 55 + 1056 == 1115, "FILE_RECORDS of the 1204-byte layout");
static_assert(kLayout836.labelBytes + 2 * 836 + 836 == 6 * 836, "836-byte image at record 7");
static_assert(kLayout1204.labelBytes + 1204 + 1204 + kLayout1204.lineHeaderTableBytes == 59 * 1204,
              "1204-byte image at record 60");
// The encoding histogram's records are stored R apart in the 2048-byte histogram buffer.
static_assert((kLayout836.encodingHistogramRecords - 1) * 836 < HuffmanFileDecoder::kMaxRecordLength);
static_assert((kLayout1204.encodingHistogramRecords - 1) * 1204 < HuffmanFileDecoder::kMaxRecordLength);
static_assert(kLayout1204.recordBytes == HuffmanFileDecoder::kLargestRecordBytes);
static_assert(HuffmanFileDecoder::kFrequencyCount * 4 == HuffmanFileDecoder::kMaxRecordLength);

// The 1204-byte layout writes the image histogram's 256 counts of 4 bytes, then blanks.
constexpr LONG kImageHistogramBytes = 256 * 4;

// Label values start at column 36 (offset 35), after "KEYWORD ... = ".
constexpr size_t kValueOffset = 35;
constexpr size_t kLongestValue = 4;  // "1115", "1204"

constexpr bool ValuesFit(const ArchiveLayout& layout) {
  for (const char* value : {layout.fileRecords, layout.labelRecords, layout.imageHistogramPointer,
                            layout.engineeringTablePointer, layout.lineHeaderTablePointer, layout.imagePointer})
    if (std::string_view(value).size() > kLongestValue) return false;
  return std::string_view("1204").size() <= kLongestValue;
}
static_assert(ValuesFit(kLayout836) && ValuesFit(kLayout1204), "label values longer than kLongestValue");

// The fixed-record label opens with these lines where the archive label has RECORD_BYTES.
constexpr const char* kSfduLines[] = {
    "CCSD3ZF0000100000001NJPL3IF0PDS200000001 = SFDU_LABEL",
    "/*          FILE FORMAT AND LENGTH */",
    "RECORD_TYPE                      = FIXED_LENGTH",
};

enum class LabelEdit { kDrop, kRecordBytes, kValue, kDropEncodingObject };

struct LabelRule {
  const char* prefix;  // compared case-sensitively with the start of the record
  LabelEdit edit;
  const char* ArchiveLayout::*value;  // the new value (kValue only)
};

// The label edits, in the order they are tried; the first prefix that matches decides, so
// "^IMAGE_HISTOGRAM" must come before "^IMAGE". A record that matches none is copied.
constexpr LabelRule kLabelRules[] = {
    {"NJPL1I00PDS1", LabelEdit::kDrop, nullptr},
    {"CCSD3ZF00001", LabelEdit::kDrop, nullptr},
    {"/*          FILE", LabelEdit::kDrop, nullptr},
    {"RECORD_TYPE", LabelEdit::kDrop, nullptr},
    {"RECORD_BYTES", LabelEdit::kRecordBytes, nullptr},
    {"FILE_RECORDS", LabelEdit::kValue, &ArchiveLayout::fileRecords},
    {"LABEL_RECORDS", LabelEdit::kValue, &ArchiveLayout::labelRecords},
    {"^IMAGE_HISTOGRAM", LabelEdit::kValue, &ArchiveLayout::imageHistogramPointer},
    {"^ENCODING_HISTOGRAM", LabelEdit::kDrop, nullptr},
    {"^ENGINEERING_TABLE", LabelEdit::kValue, &ArchiveLayout::engineeringTablePointer},
    {"^LINE_HEADER_TABLE", LabelEdit::kValue, &ArchiveLayout::lineHeaderTablePointer},
    {"^IMAGE", LabelEdit::kValue, &ArchiveLayout::imagePointer},
    {"OBJECT                           = ENCODING", LabelEdit::kDropEncodingObject, nullptr},
    {" ENCODING", LabelEdit::kDrop, nullptr},
    {" CHECKSUM", LabelEdit::kDrop, nullptr},
};

// The records that describe the encoding histogram follow its OBJECT line; they go with it.
constexpr int kEncodingObjectRecords = 4;

bool StartsWith(const unsigned char* record, const char* prefix) {
  return std::strncmp(reinterpret_cast<const char*>(record), prefix, std::strlen(prefix)) == 0;
}

// RECORD_BYTES's value, read after the "=" so that a label not aligned on column 36 still
// gives its value. False when there is no number there.
bool ParseRecordBytes(const unsigned char* record, LONG& recordBytes) {
  const char* equals = std::strchr(reinterpret_cast<const char*>(record), '=');
  if (!equals) return false;
  char* end = nullptr;
  long value = std::strtol(equals + 1, &end, 10);
  if (end == equals + 1) return false;
  // Only 836 matters: every other value selects the 1204-byte layout.
  recordBytes = value == 836 ? 836 : 1204;
  return true;
}

// A little-endian 32-bit frequency, taken as signed: 2^31 and above sort first.
LONG LoadFrequency(const unsigned char* bytes) {
  ULONG value = ULONG{bytes[0]} | ULONG{bytes[1]} << 8 | ULONG{bytes[2]} << 16 | ULONG{bytes[3]} << 24;
  return static_cast<LONG>(value);
}

// A directory opens for reading here as it did not on the archive's own system; only a file
// is an archive.
bool IsRegularFile(FILE* input) {
  struct stat status;
  return ::fstat(::fileno(input), &status) == 0 && S_ISREG(status.st_mode);
}

// True when `path` names the file already open as `input` (decoding a file onto itself would
// truncate the user's archive before a byte of it was read).
bool NamesOpenFile(const std::string& path, FILE* input) {
  std::string host;
  if (!pl::path::ToHost(path, host)) return false;
  host = pl::path::ForCreate(host);
  struct stat target, source;
  return ::stat(host.c_str(), &target) == 0 && ::fstat(::fileno(input), &source) == 0 &&
         target.st_dev == source.st_dev && target.st_ino == source.st_ino;
}

}  // namespace

HuffmanFileDecoder::~HuffmanFileDecoder() {
  FreeDecodeTree();
  if (input_) std::fclose(input_);
  if (output_) std::fclose(output_);
}

const ArchiveLayout& HuffmanFileDecoder::Layout() const {
  return recordBytes_ == 836 ? kLayout836 : kLayout1204;
}

// ---------------------------------------------------------------------------------------------
// The decode.

LONG HuffmanFileDecoder::DecodeToFile(const char* archivePath, const char* workFilePath) {
  badRecord_ = false;
  recordBytes_ = 0;
  recordBytesKnown_ = false;
  std::memset(histogram_, 0, sizeof histogram_);
  std::memset(decodedLine_, 0, sizeof decodedLine_);
  diagnostics_.clear();
  LONG rc = DecompressImageFile(archivePath, workFilePath);
  FlushDiagnostics();
  FreeDecodeTree();
  LONG closeRc = CloseImageFiles();
  return rc != RC_SUCCESS ? rc : closeRc;
}

// The records in file order: label, image histogram, encoding histogram, engineering summary,
// the line header table (1204-byte layout), the image lines.
LONG HuffmanFileDecoder::DecompressImageFile(const char* archivePath, const char* workFilePath) {
  inputName_ = archivePath ? archivePath : "";
  outputName_ = workFilePath ? workFilePath : "";
  if (LONG rc = OpenImageFiles()) return rc;
  if (LONG rc = WritePdsLabel()) return rc;
  // No RECORD_BYTES: the layout is unknown, so nothing after the label can be placed.
  if (!recordBytesKnown_) return RC_VARIABLE_BLOCK_ERROR;
  if (LONG rc = CopyImageHistogram()) return rc;
  if (LONG rc = ReadEncodingHistogram()) return rc;
  if (LONG rc = CopyEngineeringSummary()) return rc;
  if (LONG rc = CopyLineHeaderTable()) return rc;
  if (LONG rc = InitializeDecoder(histogram_)) return rc;
  if (LONG rc = DecodeImageLines()) return rc;
  FreeDecodeTree();
  return RC_SUCCESS;
}

LONG HuffmanFileDecoder::OpenImageFiles() {
  input_ = pl::OpenRegularFile(inputName_.c_str());
  if (!input_ || !IsRegularFile(input_)) return RC_FILE_IO_ERROR;
  if (NamesOpenFile(outputName_, input_)) return RC_OUTPUT_FILE_OPEN_ERROR;
  // The work file is made new: whatever stands at its name (an earlier work file, or a link
  // someone planted there) is removed as a name, and the file is then created exclusively.
  pl::fs::Remove(outputName_);
  output_ = pl::fopen(outputName_.c_str(), "wbx");
  if (!output_) return RC_OUTPUT_FILE_OPEN_ERROR;
  return RC_SUCCESS;
}

// The work file is only complete once its buffered bytes have reached the disk: a failed
// flush or close is a failed write.
LONG HuffmanFileDecoder::CloseImageFiles() {
  LONG rc = RC_SUCCESS;
  if (input_) std::fclose(input_);
  input_ = nullptr;
  if (output_) {
    bool ok = std::fflush(output_) == 0 && !std::ferror(output_);
    if (std::fclose(output_) != 0) ok = false;
    if (!ok) rc = RC_WORK_FILE_WRITE_ERROR;
  }
  output_ = nullptr;
  return rc;
}

// ---------------------------------------------------------------------------------------------
// Records.

// One variable-length record: a signed 16-bit little-endian length (1 to 2048), the data, and
// a pad byte after an odd length. Returns the length, or 0 with the bad-record flag set.
LONG HuffmanFileDecoder::Read_Var(unsigned char* ibuf, LONG room) {
  unsigned char field[2];
  LONG length = 0;  // a length that cannot be read whole counts as 0
  if (std::fread(field, 1, 2, input_) == 2)
    length = static_cast<SHORT>(static_cast<USHORT>(field[0] | field[1] << 8));
  char line[64];
  int n = std::snprintf(line, sizeof line, "In Read_Var ibuf[%8x] length[%d]\n",
                        static_cast<unsigned>(reinterpret_cast<uintptr_t>(ibuf)), static_cast<int>(length));
  if (n > 0) diagnostics_.append(line, std::min<size_t>(size_t(n), sizeof line - 1));
  if (length < 1 || length > kMaxRecordLength || length > room) {
    badRecord_ = true;
    return 0;
  }
  // A file cut inside a record is bad; a missing pad byte after the last record is not.
  if (std::fread(ibuf, 1, static_cast<size_t>(length), input_) != static_cast<size_t>(length)) {
    badRecord_ = true;
    return 0;
  }
  if (length & 1) (void)std::fgetc(input_);
  return length;
}

void HuffmanFileDecoder::FlushDiagnostics() {
  if (diagnostics_.empty()) return;
  std::fwrite(diagnostics_.data(), 1, diagnostics_.size(), stderr);
  std::fflush(stderr);
  diagnostics_.clear();
}

bool HuffmanFileDecoder::ReadRecordChecked(unsigned char* ibuf, LONG room, LONG& length) {
  length = Read_Var(ibuf, room);
  return !badRecord_;
}

bool HuffmanFileDecoder::Write(const void* data, int64_t size) {
  if (size <= 0) return true;
  return std::fwrite(data, 1, static_cast<size_t>(size), output_) == static_cast<size_t>(size);
}

bool HuffmanFileDecoder::WriteBlanks(int64_t count) {
  static constexpr auto kBlanks = [] {
    std::array<char, 256> blanks{};
    blanks.fill(' ');
    return blanks;
  }();
  while (count > 0) {
    int64_t slice = std::min<int64_t>(count, kBlanks.size());
    if (!Write(kBlanks.data(), slice)) return false;
    count -= slice;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Label.

// Copies the label records, edited for the fixed-record file, up to and including the record
// "END" (exactly those 3 characters), then pads the label to its records. A bad record ends
// the label too; the read after the label reports it.
LONG HuffmanFileDecoder::WritePdsLabel() {
  int64_t labelBytesWritten = 0;  // wide: a long label must not wrap the padding count
  for (;;) {
    LONG length = Read_Var(label_, kMaxRecordLength);
    if (length == 0) break;
    label_[length] = '\0';
    bool end = length == 3 && std::memcmp(label_, "END", 3) == 0;
    if (LONG rc = WriteLabelRecord(length, labelBytesWritten)) return rc;
    if (end || badRecord_) break;  // a bad record may be met while dropping the encoding object
  }
  if (!WriteBlanks(Layout().labelBytes - labelBytesWritten)) return RC_WORK_FILE_WRITE_ERROR;
  return RC_SUCCESS;
}

LONG HuffmanFileDecoder::WriteLabelRecord(LONG length, int64_t& labelBytesWritten) {
  for (const LabelRule& rule : kLabelRules) {
    if (!StartsWith(label_, rule.prefix)) continue;
    switch (rule.edit) {
      case LabelEdit::kDrop: return RC_SUCCESS;
      case LabelEdit::kDropEncodingObject: return DropEncodingObject();
      case LabelEdit::kRecordBytes: return WriteRecordBytesLines(length, labelBytesWritten);
      case LabelEdit::kValue: return WriteEditedValue(length, Layout().*rule.value, labelBytesWritten);
    }
  }
  return WriteLabelLine(reinterpret_cast<const char*>(label_), static_cast<size_t>(length),
                        labelBytesWritten);
}

// RECORD_BYTES opens the fixed-record label; R comes from its value. The 836-byte layout keeps
// the line as it is, every other value becomes 1204.
LONG HuffmanFileDecoder::WriteRecordBytesLines(LONG length, int64_t& labelBytesWritten) {
  for (const char* line : kSfduLines)
    if (LONG rc = WriteLabelLine(line, std::strlen(line), labelBytesWritten)) return rc;
  recordBytesKnown_ = ParseRecordBytes(label_, recordBytes_);
  if (!recordBytesKnown_ || recordBytes_ == 836)
    return WriteLabelLine(reinterpret_cast<const char*>(label_), static_cast<size_t>(length),
                          labelBytesWritten);
  return WriteEditedValue(length, "1204", labelBytesWritten);
}

// The new value goes at column 36 and the line ends with it, whatever the width of the value
// it replaces: a shorter record is padded with blanks up to the value's column.
LONG HuffmanFileDecoder::WriteEditedValue(LONG length, const char* value, int64_t& labelBytesWritten) {
  char line[kValueOffset + kLongestValue];
  size_t valueLength = std::strlen(value);
  size_t kept = std::min(static_cast<size_t>(length), kValueOffset);
  std::memcpy(line, label_, kept);
  std::memset(line + kept, ' ', kValueOffset - kept);
  std::memcpy(line + kValueOffset, value, valueLength);
  return WriteLabelLine(line, kValueOffset + valueLength, labelBytesWritten);
}

LONG HuffmanFileDecoder::WriteLabelLine(const char* text, size_t length, int64_t& labelBytesWritten) {
  static constexpr char kLineEnd[2] = {CARRIAGE_RETURN_CHAR, LINE_FEED_CHAR};
  if (!Write(text, static_cast<int64_t>(length)) || !Write(kLineEnd, 2)) return RC_WORK_FILE_WRITE_ERROR;
  labelBytesWritten += static_cast<int64_t>(length) + 2;
  return RC_SUCCESS;
}

LONG HuffmanFileDecoder::DropEncodingObject() {
  for (int k = 0; k < kEncodingObjectRecords && !badRecord_; ++k) Read_Var(label_, kMaxRecordLength);
  return RC_SUCCESS;
}

// ---------------------------------------------------------------------------------------------
// Tables before the image.

// 836-byte layout: two records, the second stored R bytes in; the first is written as R bytes,
// the second as read, then blanks to the end of the two work-file records. 1204-byte layout: one
// record, of which the 1024 bytes of the histogram are written, then blanks to R.
LONG HuffmanFileDecoder::CopyImageHistogram() {
  const ArchiveLayout& layout = Layout();
  const LONG R = layout.recordBytes;
  LONG length = 0;
  if (!ReadRecordChecked(histogram_, kMaxRecordLength, length)) return RC_VARIABLE_BLOCK_ERROR;
  if (layout.imageHistogramRecords == 1) {
    bool ok = Write(histogram_, kImageHistogramBytes) && WriteBlanks(R - kImageHistogramBytes);
    return ok ? RC_SUCCESS : RC_WORK_FILE_WRITE_ERROR;
  }
  if (!ReadRecordChecked(histogram_ + R, kMaxRecordLength - R, length)) return RC_VARIABLE_BLOCK_ERROR;
  bool ok = Write(histogram_, R) && Write(histogram_ + R, length) && WriteBlanks(R - length);
  return ok ? RC_SUCCESS : RC_WORK_FILE_WRITE_ERROR;
}

// The encoding histogram's records go R apart into the histogram buffer; nothing is written.
LONG HuffmanFileDecoder::ReadEncodingHistogram() {
  const ArchiveLayout& layout = Layout();
  for (int k = 0; k < layout.encodingHistogramRecords; ++k) {
    LONG offset = k * layout.recordBytes, length = 0;
    if (!ReadRecordChecked(histogram_ + offset, kMaxRecordLength - offset, length))
      return RC_VARIABLE_BLOCK_ERROR;
  }
  return RC_SUCCESS;
}

LONG HuffmanFileDecoder::CopyEngineeringSummary() {
  LONG length = 0;
  if (!ReadRecordChecked(compressedLine_, kMaxRecordLength, length)) return RC_VARIABLE_BLOCK_ERROR;
  bool ok = Write(compressedLine_, length) && WriteBlanks(Layout().recordBytes - length);
  return ok ? RC_SUCCESS : RC_WORK_FILE_WRITE_ERROR;
}

// 1204-byte layout only: the line header records back to back, then blanks to 55 records.
LONG HuffmanFileDecoder::CopyLineHeaderTable() {
  const ArchiveLayout& layout = Layout();
  if (layout.lineHeaderRecords == 0) return RC_SUCCESS;
  int64_t tableBytes = 0;
  for (int k = 0; k < layout.lineHeaderRecords; ++k) {
    LONG length = 0;
    if (!ReadRecordChecked(compressedLine_, kMaxRecordLength, length)) return RC_VARIABLE_BLOCK_ERROR;
    if (!Write(compressedLine_, length)) return RC_WORK_FILE_WRITE_ERROR;
    tableBytes += length;
  }
  if (!WriteBlanks(layout.lineHeaderTableBytes - tableBytes)) return RC_WORK_FILE_WRITE_ERROR;
  return RC_SUCCESS;
}

// One work-file record of R bytes per image line. Each line is decoded with an output length
// of R, so the samples after the picture (the line suffix) come out of the codes too; bytes a
// short line does not reach keep the previous line's.
LONG HuffmanFileDecoder::DecodeImageLines() {
  const ArchiveLayout& layout = Layout();
  for (LONG line = 0; line < layout.imageLines; ++line) {
    if (stop_ && stop_->load(std::memory_order_relaxed)) return RC_CANCELLED_BY_USER;
    LONG length = 0;
    if (!ReadRecordChecked(compressedLine_, kMaxRecordLength, length)) return RC_VARIABLE_BLOCK_ERROR;
    if (LONG rc = DecompressLine(compressedLine_, decodedLine_, length, layout.recordBytes)) return rc;
    if (!Write(decodedLine_, layout.recordBytes)) return RC_WORK_FILE_WRITE_ERROR;
  }
  return RC_SUCCESS;
}

// ---------------------------------------------------------------------------------------------
// The decoding tree.

LONG HuffmanFileDecoder::InitializeDecoder(const unsigned char* histogram) {
  FreeDecodeTree();
  outOfMemory_ = false;
  nodesAllocated_ = 0;
  DECODE_NODE* root = huff_tree(histogram);
  if (!root) return outOfMemory_ ? RC_DECODER_NO_MEMORY : RC_HUFFMAN_DECODE_FAILED;
  // A lone leaf as the root would give every value an empty code: no line can be walked.
  if (root->value != -1) {
    FreeTreeNodes(root);
    return RC_HUFFMAN_DECODE_FAILED;
  }
  root_ = root;
  BuildNibbleWalks();
  return RC_SUCCESS;
}

// The encoder's tree: leaves in ascending order of frequency (ties in value order), then the two
// lowest joined again and again. Null when a node cannot be allocated or no frequency is set.
DECODE_NODE* HuffmanFileDecoder::huff_tree(const unsigned char* histogram) {
  std::unique_ptr<DECODE_NODE*[]> nodeList(
      allocationFault_.failNodeList ? nullptr : new (std::nothrow) DECODE_NODE*[kFrequencyCount]);
  if (!nodeList) {
    FlushDiagnostics();
    std::fputs("\nOut of memory in huff_tree!\n", stdout);
    std::fflush(stdout);
    outOfMemory_ = true;
    return nullptr;
  }
  DECODE_NODE** nodes = nodeList.get();
  LONG frequencies[kFrequencyCount];
  for (int k = 0; k < kFrequencyCount; ++k) {
    frequencies[k] = LoadFrequency(histogram + 4 * k);
    nodes[k] = NewTreeNode(static_cast<SHORT>(k + 1));
    if (!nodes[k]) {
      ReleaseForest(nodes, k);
      return nullptr;
    }
  }
  frequencies[kFrequencyCount - 1] = 0;  // the 512th value never gets a code
  SortFrequencies(frequencies, nodes, kFrequencyCount);
  // Leading zero frequencies get no code. A frequency of 2^31 or more counts as negative and
  // sorts before them, so they then join the tree like any other leaf.
  LONG unused = 0;
  while (unused < kFrequencyCount && frequencies[unused] == 0) ++unused;
  ReleaseForest(nodes, unused);
  return JoinNodes(frequencies + unused, nodes + unused, kFrequencyCount - unused);
}

// Joins the two lowest entries until one is left. The joined node takes the second place and
// the rest is sorted again as SortFrequencies sorts, which moves nothing past an equal
// frequency: a joined node therefore stays BEFORE the entries of equal frequency that follow
// it. This is the order the archive's encoder used (the real Voyager frame decodes only so).
DECODE_NODE* HuffmanFileDecoder::JoinNodes(LONG* frequencies, DECODE_NODE** nodes, LONG count) {
  if (count == 0) return nullptr;
  LONG first = 0;
  while (count - first > 1) {
    DECODE_NODE* inner = NewTreeNode(-1);
    if (!inner) {
      ReleaseForest(nodes + first, count - first);
      return nullptr;
    }
    inner->zero = nodes[first];     // the lowest frequency
    inner->one = nodes[first + 1];  // the next lowest
    // Sums wrap at 32 bits (in unsigned arithmetic, so without signed overflow): the tree a file
    // builds depends on it.
    frequencies[first + 1] =
        static_cast<LONG>(static_cast<ULONG>(frequencies[first]) + static_cast<ULONG>(frequencies[first + 1]));
    nodes[first + 1] = inner;
    ++first;
    PlaceJoinedNode(frequencies + first, nodes + first, count - first);
  }
  return nodes[first];
}

// Sorting [joined, a1 <= a2 <= ... ] with SortFrequencies moves each ai that is strictly lower
// than the joined node to its left, and no other entry: the same order as moving the joined
// node right past those entries, which takes as many steps as it passes instead of a pass over
// the whole list per join.
// The entries after the joined one stay sorted, so its place is found by a binary search and
// the entries it passes move by one block.
void HuffmanFileDecoder::PlaceJoinedNode(LONG* frequencies, DECODE_NODE** nodes, LONG count) {
  const LONG frequency = frequencies[0];
  DECODE_NODE* node = nodes[0];
  const LONG j = static_cast<LONG>(std::lower_bound(frequencies + 1, frequencies + count, frequency) - frequencies) - 1;
  std::memmove(frequencies, frequencies + 1, sizeof(LONG) * static_cast<size_t>(j));
  std::memmove(nodes, nodes + 1, sizeof(DECODE_NODE*) * static_cast<size_t>(j));
  frequencies[j] = frequency;
  nodes[j] = node;
}

// Nodes come from the object's store (a decode's tree never needs more), so building a tree
// allocates nothing; the store is taken from its start again for every tree.
DECODE_NODE* HuffmanFileDecoder::NewTreeNode(SHORT value) {
  if ((allocationFault_.nodesBeforeFailure >= 0 && nodesAllocated_ >= allocationFault_.nodesBeforeFailure) ||
      nodesAllocated_ >= kStoreSize) {
    outOfMemory_ = true;
    return nullptr;
  }
  DECODE_NODE* node = &nodeStore_[nodesAllocated_++];
  *node = DECODE_NODE{nullptr, value, nullptr};
  return node;
}

// Ascending by signed frequency, the nodes moved with their frequencies; ties keep their order
// (a stable sort, as the encoder's insertion sort was).
void HuffmanFileDecoder::SortFrequencies(LONG* frequencies, DECODE_NODE** nodes, LONG count) {
  std::pair<LONG, DECODE_NODE*> entries[kFrequencyCount];
  for (LONG i = 0; i < count; ++i) entries[i] = {frequencies[i], nodes[i]};
  std::stable_sort(entries, entries + count, [](const auto& a, const auto& b) { return a.first < b.first; });
  for (LONG i = 0; i < count; ++i) std::tie(frequencies[i], nodes[i]) = entries[i];
}

void HuffmanFileDecoder::ReleaseForest(DECODE_NODE** nodes, LONG count) {
  for (LONG k = 0; k < count; ++k) FreeTreeNodes(nodes[k]);
}

LONG HuffmanFileDecoder::FreeDecodeTree() {
  LONG released = FreeTreeNodes(root_);
  root_ = nullptr;
  return released;
}

// Counts the nodes of a tree as it gives them back (the store keeps them): the 0-child subtree,
// the 1-child subtree, then the node. Depth is at most 512 (one level per join), so the recursion
// is bounded.
LONG HuffmanFileDecoder::FreeTreeNodes(DECODE_NODE* node) {
  if (!node) return 0;
  return FreeTreeNodes(node->zero) + FreeTreeNodes(node->one) + 1;
}

// Numbers the inner nodes breadth first (the root is 0) and records, for each of them and each
// nibble, where the nibble's four bits lead. A tree from huff_tree has at most 511 inner nodes.
void HuffmanFileDecoder::BuildNibbleWalks() {
  const DECODE_NODE* inner[kMaxInnerNodes];
  LONG count = 0;
  inner[count++] = root_;
  for (LONG k = 0; k < count; ++k)
    for (const DECODE_NODE* child : {inner[k]->zero, inner[k]->one})
      if (child->value == -1 && count < kMaxInnerNodes) inner[count++] = child;
  // Each inner node's number by its place in the store: a walk's end is found without a search.
  for (LONG k = 0; k < count; ++k) innerIndex_[StoreIndexOf(inner[k])] = static_cast<USHORT>(k);
  auto indexOf = [&](const DECODE_NODE* node) { return innerIndex_[StoreIndexOf(node)]; };
  for (LONG k = 0; k < count; ++k) {
    for (unsigned nibble = 0; nibble < 16; ++nibble) {
      NibbleWalk walk{};
      const DECODE_NODE* node = inner[k];
      unsigned total = 0;
      for (int bit = 3; bit >= 0; --bit) {
        node = (nibble >> bit) & 1 ? node->one : node->zero;
        if (node->value == -1) continue;
        total = (total + static_cast<unsigned>(node->value)) & 0xFF;
        walk.offsets[walk.leaves++] = static_cast<UCHAR>(total);
        node = root_;
      }
      walk.total = static_cast<UCHAR>(total);
      walk.next = indexOf(node);
      nibbleWalks_[k * 16 + nibble] = walk;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Lines. A compressed line: the first sample as a byte, then the codes of the first differences,
// most significant bit first. A leaf value v gives the next sample as (previous - v) modulo 256,
// so 256 is no change. Bits after the last code (the line's padding) are ignored, and decoding
// stops once the output length is reached.

LONG HuffmanFileDecoder::DecompressLine(const unsigned char* compressedLine, unsigned char* decodedLine,
                                        LONG compressedLength, LONG outputLength) {
  if (!root_ || compressedLength > kMaxRecordLength) return RC_HUFFMAN_DECODE_FAILED;
  return dcmprs(compressedLine, decodedLine, compressedLength, outputLength) ? RC_SUCCESS
                                                                             : RC_HUFFMAN_DECODE_FAILED;
}

// The walk four bits at a time through nibbleWalks_. Each step writes four samples after the
// last one, of which only its `leaves` count (the others are overwritten by the next step or
// never copied), so the walk runs in lineSamples_ and the first samples, up to the output
// length, are copied out at the end: the bytes of the line after them keep what they held.
bool HuffmanFileDecoder::dcmprs(const unsigned char* ibuf, unsigned char* obuf, LONG nin, LONG nout) {
  if (nin <= 0 || nout <= 0) {
    FlushDiagnostics();
    std::fputs("\nInvalid byte count in dcmprs!\n", stdout);
    std::fflush(stdout);
    return false;
  }
  unsigned sample = ibuf[0];
  lineSamples_[0] = static_cast<unsigned char>(sample);
  LONG written = 1;
  unsigned node = 0;
  // At most 8 samples per byte: lineSamples_ holds all a 2048-byte line can give.
  for (LONG i = 1; i < nin && written < nout; ++i) {
    unsigned byte = ibuf[i];
    for (unsigned nibble : {byte >> 4, byte & 15u}) {
      const NibbleWalk& walk = nibbleWalks_[node * 16 + nibble];
      unsigned char* out = lineSamples_ + written;
      for (int k = 0; k < 4; ++k) out[k] = static_cast<unsigned char>(sample - walk.offsets[k]);
      written += walk.leaves;
      sample = (sample - walk.total) & 0xFF;
      node = walk.next;
    }
  }
  std::memcpy(obuf, lineSamples_, static_cast<size_t>(std::min(written, nout)));
  return true;
}

LONG HuffmanFileDecoder::DecompressLineBitByBit(const unsigned char* ibuf, unsigned char* obuf, LONG nin,
                                                LONG nout) const {
  if (!root_ || nin <= 0 || nout <= 0) return RC_HUFFMAN_DECODE_FAILED;
  unsigned sample = ibuf[0];
  obuf[0] = static_cast<unsigned char>(sample);
  LONG written = 1;
  const DECODE_NODE* node = root_;
  for (LONG i = 1; i < nin; ++i) {
    for (int bit = 7; bit >= 0; --bit) {
      node = (ibuf[i] >> bit) & 1 ? node->one : node->zero;
      if (node->value == -1) continue;
      if (written >= nout) return RC_SUCCESS;  // stop on the leaf after the last sample
      sample = (sample - static_cast<unsigned>(node->value)) & 0xFF;
      obuf[written++] = static_cast<unsigned char>(sample);
      node = root_;
    }
  }
  return RC_SUCCESS;
}
