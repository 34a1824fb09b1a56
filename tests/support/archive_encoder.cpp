/*
 * Builds Huffman-coded image archives in memory for tests, and supplies the test pictures, file
 * access and scratch guards around them. ArchiveRecords drives the encoding: it lays out label,
 * histograms, engineering data and line headers, then derives one code table from the step counts
 * and passes each image line through CompressLine. VariableLengthFile turns the records into file
 * bytes, and ReadVariableRecords takes such bytes apart again. The encoding histogram in the file
 * and the codes come from the same counts, so a reader can rebuild the tree, provided it breaks
 * ties in the same order.
 */
#include "support/archive_encoder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace archive_test {

namespace {

// The tree as a node table: leaves hold a value, inner nodes their two children.
struct Node {
  // Step values start at 1, which leaves 0 free to mark an inner node.
  int value = 0;  // leaf value, 0 for an inner node
  // Children are indices into the node table, not pointers, so they stay valid when the vector
  // grows.
  int zero = -1, one = -1;
};

struct Entry {
  int64_t frequency;
  int node;
};

// Walks down from `index`, adding '0' for the first child and '1' for the second, and stores the
// path at each leaf under its value. A tree of a single leaf gives that leaf the empty code.
void AssignCodes(const std::vector<Node>& nodes, int index, const std::string& prefix,
                 std::vector<std::string>& codes) {
  const Node& node = nodes[static_cast<size_t>(index)];
  if (node.value != 0) {
    codes[static_cast<size_t>(node.value)] = prefix;
    return;
  }
  AssignCodes(nodes, node.zero, prefix + '0', codes);
  AssignCodes(nodes, node.one, prefix + '1', codes);
}

// Writes four bytes, lowest first: 0x00000102 becomes 02 01 00 00.
void PutLong(Bytes& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Splits `bytes` into records that start R apart (the last one shorter).
void AppendSplit(std::vector<Bytes>& records, const Bytes& bytes, size_t recordBytes) {
  // `recordBytes` must not be 0, or the loop would not advance. The 2044 bytes of an encoding
  // histogram split at 836 into 836, 836 and 372.
  for (size_t at = 0; at < bytes.size(); at += recordBytes) {
    size_t end = std::min(bytes.size(), at + recordBytes);
    records.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(end));
  }
}

}  // namespace

// Maps a difference of -255 to 255 onto 1 to 511, with 256 for equal samples. From 10 to 12 gives
// 254; from 255 to 0 gives 511.
int StepValue(uint8_t previous, uint8_t next) { return 256 + previous - next; }

// The count for value v is at index v - 1. A line's first sample is stored raw, so it adds no
// step, and lines of fewer than two samples add nothing.
Frequencies StepFrequencies(const std::vector<Bytes>& lines) {
  Frequencies frequencies{};
  for (const Bytes& line : lines)
    for (size_t i = 1; i < line.size(); ++i) ++frequencies[static_cast<size_t>(StepValue(line[i - 1], line[i]) - 1)];
  return frequencies;
}

// Joins the two rarest entries until one tree is left; the rarer becomes the '0' branch. `order`
// decides where a joined node goes among equal counts. With counts 1, 1, 2 for values 255, 256,
// 257, the first join also weighs 2: kJoinedFirst gives 00, 01, 1, while the other order gives 10,
// 11, 0.
std::vector<std::string> HuffmanCodes(const Frequencies& frequencies, TieOrder order) {
  std::vector<Node> nodes;
  std::vector<Entry> list;
  for (int k = 0; k < 511; ++k) {  // entry 511 (value 512) is never coded
    if (frequencies[static_cast<size_t>(k)] == 0) continue;
    nodes.push_back({k + 1, -1, -1});
    list.push_back({frequencies[static_cast<size_t>(k)], static_cast<int>(nodes.size()) - 1});
  }
  auto byFrequency = [](const Entry& a, const Entry& b) { return a.frequency < b.frequency; };
  // The sort must be stable: equal counts then stay in ascending order of value, which makes the
  // codes repeatable.
  std::stable_sort(list.begin(), list.end(), byFrequency);
  while (list.size() > 1) {
    Entry low = list[0], next = list[1];
    list.erase(list.begin(), list.begin() + 2);
    nodes.push_back({0, low.node, next.node});
    Entry joined{low.frequency + next.frequency, static_cast<int>(nodes.size()) - 1};
    auto at = order == TieOrder::kJoinedFirst
                  ? std::lower_bound(list.begin(), list.end(), joined, byFrequency)
                  : std::upper_bound(list.begin(), list.end(), joined, byFrequency);
    list.insert(at, joined);
  }
  // Indexed directly by step value, so slot 0 stays empty, as do the slots of steps that did not
  // occur.
  std::vector<std::string> codes(513);
  if (!list.empty()) AssignCodes(nodes, list[0].node, "", codes);
  return codes;
}

// The first sample goes out as it is, and the rest as the codes of their steps. An empty line
// throws from at(0).
Bytes CompressLine(const Bytes& samples, const std::vector<std::string>& codes) {
  Bytes line{samples.at(0)};
  std::string bits;
  for (size_t i = 1; i < samples.size(); ++i) {
    const std::string& code = codes.at(static_cast<size_t>(StepValue(samples[i - 1], samples[i])));
    // Reached when a supplied encoding histogram lacks a step the image uses, or when only one
    // step value has a count, since its code is empty.
    if (code.empty()) throw std::logic_error("a step without a code");
    bits += code;
  }
  // Pads with 1 to 8 zero bits: 13 bits gain 3, but 16 bits gain a whole zero byte. The length is
  // then a multiple of 8, as the loop below needs.
  bits.append(8 - bits.size() % 8, '0');
  for (size_t at = 0; at < bits.size(); at += 8)
    line.push_back(static_cast<uint8_t>(std::stoi(bits.substr(at, 8), nullptr, 2)));
  return line;
}

bool IsLayout836(int recordBytes) { return recordBytes == 836; }
// Any size other than 836 selects the 1204 layout.
int LayoutRecordBytes(int recordBytes) { return IsLayout836(recordBytes) ? 836 : 1204; }
int LayoutLines(int recordBytes) { return IsLayout836(recordBytes) ? 800 : 1056; }

std::string LabelLine(const std::string& key, const std::string& value) {
  std::string line = key;
  // Puts the equals sign in column 34; a key of 33 or more characters is followed by it directly.
  if (line.size() < 33) line.append(33 - line.size(), ' ');
  return line + "= " + value;
}

std::vector<std::string> StandardLabel(int recordBytes) {
  bool small = IsLayout836(recordBytes);
  std::string lines = std::to_string(LayoutLines(recordBytes));
  std::string samples = small ? "800" : "1204";
  // The record numbers are fixed text that must agree with the order and splitting in
  // ArchiveRecords. For 836: the image histogram at 55 takes 2 records, the encoding histogram at
  // 57 takes 3, the engineering record is 60 and the image starts at 61.
  std::vector<std::string> label = {
      LabelLine("NJPL1I00PDS100000000", "SFDU_LABEL"),
      "/*          FILE FORMAT AND LENGTH",
      LabelLine("RECORD_TYPE", "VARIABLE_LENGTH"),
      LabelLine("RECORD_BYTES", std::to_string(recordBytes)),
      LabelLine("FILE_RECORDS", small ? "860" : "2174"),
      LabelLine("LABEL_RECORDS", small ? "54" : "56"),
      "/*          POINTERS TO STARTING RECORDS OF MAJOR OBJECTS IN FILE",
      LabelLine("^IMAGE_HISTOGRAM", small ? "55" : "57"),
      LabelLine("^ENCODING_HISTOGRAM", small ? "57" : "58"),
      LabelLine("^ENGINEERING_TABLE", small ? "60" : "60"),
  };
  // Only the larger layout has line headers: 1056 records from 61 on, which puts the image at
  // 1117.
  if (!small) label.push_back(LabelLine("^LINE_HEADER_TABLE", "61"));
  label.push_back(LabelLine("^IMAGE", small ? "61" : "1117"));
  for (const std::string& line : {
           LabelLine("SPACECRAFT_NAME", "VOYAGER_2"),
           LabelLine("TARGET_NAME", "NEPTUNE"),
           LabelLine("OBJECT", "ENCODING_HISTOGRAM"),
           LabelLine(" ITEMS", "511"),
           LabelLine(" ITEM_TYPE", "VAX_INTEGER"),
           LabelLine(" ITEM_BITS", "32"),
           std::string("END_OBJECT"),
           LabelLine("OBJECT", "IMAGE"),
           LabelLine(" ENCODING_TYPE", "HUFFMAN_FIRST_DIFFERENCE"),
           LabelLine(" LINES", lines),
           LabelLine(" LINE_SAMPLES", samples),
           LabelLine(" CHECKSUM", "123456"),
           std::string("END_OBJECT"),
           std::string("END"),
       })
    label.push_back(line);
  return label;
}

// Gives 256 four-byte counts, 1024 bytes in all, even when there are no lines.
Bytes SampleHistogram(const std::vector<Bytes>& lines) {
  std::array<uint32_t, 256> counts{};
  for (const Bytes& line : lines)
    for (uint8_t sample : line) ++counts[sample];
  Bytes out;
  for (uint32_t count : counts) PutLong(out, count);
  return out;
}

Bytes TextRecord(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::vector<Bytes> ArchiveRecords(const ArchiveImage& image) {
  const size_t R = static_cast<size_t>(LayoutRecordBytes(image.recordBytes));
  std::vector<Bytes> records;
  for (const std::string& line : image.label.empty() ? StandardLabel(image.recordBytes) : image.label)
    records.push_back(TextRecord(line));
  // Image histogram: 836-byte layout in two records (836 + 188), else one record.
  Bytes histogram = image.imageHistogram.empty() ? SampleHistogram(image.lines) : image.imageHistogram;
  AppendSplit(records, histogram, IsLayout836(image.recordBytes) ? 836 : histogram.size());
  // Encoding histogram: 511 counts, records R bytes long.
  Frequencies frequencies = image.encodingHistogram ? *image.encodingHistogram : StepFrequencies(image.lines);
  Bytes encoding;
  for (int k = 0; k < 511; ++k) PutLong(encoding, frequencies[static_cast<size_t>(k)]);
  AppendSplit(records, encoding, R);
  Bytes engineering = image.engineeringSummary;
  // The condition tests the field in `image`, not the local copy, which stops being empty after
  // the first pass. The line header loop below does the same.
  for (int k = 0; image.engineeringSummary.empty() && k < 242; ++k) engineering.push_back(static_cast<uint8_t>(k * 7));
  records.push_back(engineering);
  if (!IsLayout836(image.recordBytes)) {
    std::vector<Bytes> headers = image.lineHeaders;
    for (int k = 0; image.lineHeaders.empty() && k < 1056; ++k) headers.push_back(Bytes(60, static_cast<uint8_t>(k)));
    records.insert(records.end(), headers.begin(), headers.end());
  }
  std::vector<std::string> codes = HuffmanCodes(frequencies);
  for (const Bytes& line : image.lines) records.push_back(CompressLine(line, codes));
  return records;
}

// Each record gets a two-byte length, low byte first, and a zero byte after odd lengths. The
// length leaves out that padding: 3 bytes of data are stored as 03 00, the data, then 00.
Bytes VariableLengthFile(const std::vector<Bytes>& records) {
  Bytes file;
  for (const Bytes& record : records) {
    if (record.empty() || record.size() > 2048) throw std::logic_error("record length outside 1 to 2048");
    file.push_back(static_cast<uint8_t>(record.size()));
    file.push_back(static_cast<uint8_t>(record.size() >> 8));
    file.insert(file.end(), record.begin(), record.end());
    if (record.size() & 1) file.push_back(0);
  }
  return file;
}

std::vector<Bytes> ReadVariableRecords(const Bytes& file) {
  std::vector<Bytes> records;
  size_t at = 0;
  while (at + 2 <= file.size()) {
    size_t length = file[at] | file[at + 1] << 8;
    at += 2;
    // A bad or cut-off length ends the reading without an error, and the records before it are
    // returned.
    if (length < 1 || length > 2048 || at + length > file.size()) break;
    records.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at),
                         file.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length + (length & 1);
  }
  return records;
}

std::vector<Bytes> SmoothImage(int lines, int samples, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<Bytes> image;
  for (int y = 0; y < lines; ++y) {
    Bytes line(static_cast<size_t>(samples));
    int sample = static_cast<int>(random() % 256);
    for (uint8_t& out : line) {
      // Moves by -3 to 3 and wraps within a byte, so 1 - 3 becomes 254 and is coded as a large
      // step. Plain mt19937 output with % gives the same image for the same seed everywhere.
      sample = (sample + static_cast<int>(random() % 7) - 3) & 0xFF;
      out = static_cast<uint8_t>(sample);
    }
    image.push_back(line);
  }
  return image;
}

std::vector<Bytes> TiedImage(int lines, int samples) {
  // Step counts in the ratio 4:2:2:1:1:1:1:1:1 on every line, so leaves tie with each other
  // and with the nodes their joins make. The cycle sums to 0 and never strays more than 5 from
  // its start, so no step wraps round and every step keeps its value.
  static constexpr int kSteps[] = {0, 0, 0, 0, 1, 1, -1, -1, 2, -2, 3, -3, 5, -5};
  std::vector<Bytes> image;
  for (int y = 0; y < lines; ++y) {
    Bytes line(static_cast<size_t>(samples));
    // Lines start between 100 and 149: y = 1 gives 137, y = 2 gives 124.
    int sample = 100 + y * 37 % 50;
    for (size_t i = 0; i < line.size(); ++i) {
      line[i] = static_cast<uint8_t>(sample);
      sample += kSteps[i % std::size(kSteps)];
    }
    image.push_back(line);
  }
  return image;
}

// A file that cannot be opened reads as empty.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ScratchDirectory::ScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "taveno-archive-XXXXXX").string();
  // mkdtemp replaces the X's in `pattern` itself, so the real name is known only after the call.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch directory");
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

QuietStderr::QuietStderr() {
  // Text already buffered must reach the real stderr before descriptor 2 is redirected.
  std::fflush(stderr);
  saved_ = ::dup(2);
  int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, 2);
    ::close(null);
  }
}

QuietStderr::~QuietStderr() {
  // Flushes while descriptor 2 still leads to /dev/null, so text buffered during the quiet time
  // does not appear after the restore.
  std::fflush(stderr);
  if (saved_ >= 0) {
    ::dup2(saved_, 2);
    ::close(saved_);
  }
}

// Replaces an existing file; returns false when the file cannot be opened.
bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace archive_test
