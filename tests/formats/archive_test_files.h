// Archive files the decoder tests share: the real Voyager frame, encoded archives of both
// layouts, and reading a work file back.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "formats/huffman_file_decoder.h"
#include "support/archive_encoder.h"

namespace archive_test {

inline std::string VoyagerFile(const std::string& name) { return std::string(TAVENO_DATA_DIR) + "/voyager/" + name; }

// Where the work file's parts start, from the decoder's work-file table.
struct WorkLayout {
  LONG recordBytes, imageLines;
  size_t labelBytes, imageHistogram, engineeringSummary, lineHeaderTable, image;
};
inline constexpr WorkLayout kWork836{836, 800, 2508, 2508, 4180, 0, 5016};
inline constexpr WorkLayout kWork1204{1204, 1056, 2408, 2408, 3612, 4816, 71036};
inline const WorkLayout& WorkLayoutFor(int recordBytes) { return IsLayout836(recordBytes) ? kWork836 : kWork1204; }

// An encoded archive and what went into it.
struct Archive {
  ArchiveImage image;
  std::vector<Bytes> records;
  size_t labelRecords = 0;
  size_t imageHistogramRecords = 0, encodingHistogramRecords = 0, lineHeaderRecords = 0;
  size_t FirstImageHistogram() const { return labelRecords; }
  size_t FirstEncodingHistogram() const { return labelRecords + imageHistogramRecords; }
  size_t EngineeringSummary() const { return FirstEncodingHistogram() + encodingHistogramRecords; }
  size_t FirstLine() const { return EngineeringSummary() + 1 + lineHeaderRecords; }
  Bytes File() const { return VariableLengthFile(records); }
};

inline Archive EncodeArchive(ArchiveImage image) {
  Archive archive;
  bool small = IsLayout836(image.recordBytes);
  if (image.label.empty()) image.label = StandardLabel(image.recordBytes);
  if (image.engineeringSummary.empty())
    for (int k = 0; k < 242; ++k) image.engineeringSummary.push_back(static_cast<uint8_t>(k * 7 + 1));
  if (!small && image.lineHeaders.empty())
    for (int k = 0; k < 1056; ++k) image.lineHeaders.push_back(Bytes(static_cast<size_t>(40 + k % 41), static_cast<uint8_t>(k)));
  archive.records = ArchiveRecords(image);
  archive.labelRecords = image.label.size();
  archive.imageHistogramRecords = small ? 2 : 1;
  archive.encodingHistogramRecords = small ? 3 : 2;
  archive.lineHeaderRecords = small ? 0 : 1056;
  archive.image = std::move(image);
  return archive;
}

// An archive of a smooth picture in the given layout, made once per test program.
inline const Archive& BaseArchive(int recordBytes) {
  static const Archive small = EncodeArchive({.recordBytes = 836, .lines = SmoothImage(800, 836, 836)});
  static const Archive large = EncodeArchive({.recordBytes = 1204, .lines = SmoothImage(1056, 1204, 1204)});
  return IsLayout836(recordBytes) ? small : large;
}

// The same archive with another label.
inline Bytes FileWithLabel(const Archive& archive, const std::vector<std::string>& label) {
  std::vector<Bytes> records;
  for (const std::string& line : label) records.push_back(TextRecord(line));
  records.insert(records.end(), archive.records.begin() + static_cast<std::ptrdiff_t>(archive.labelRecords),
                 archive.records.end());
  return VariableLengthFile(records);
}

// Runs one decode with the diagnostic lines silenced.
inline LONG DecodeQuietly(const std::string& archivePath, const std::string& workPath) {
  QuietStderr quiet;
  HuffmanFileDecoder decoder;
  return decoder.DecodeToFile(archivePath.c_str(), workPath.c_str());
}

// The label lines of a work file (each ended by CR LF), and the blanks after the last one.
struct WorkLabel {
  std::vector<std::string> lines;
  size_t textBytes = 0;  // up to the last CR LF
};

inline WorkLabel ReadWorkLabel(const Bytes& work, size_t labelBytes) {
  std::string text(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(std::min(labelBytes, work.size())));
  WorkLabel label;
  for (size_t end; (end = text.find("\r\n", label.textBytes)) != std::string::npos; label.textBytes = end + 2)
    label.lines.push_back(text.substr(label.textBytes, end - label.textBytes));
  return label;
}

inline Bytes Slice(const Bytes& bytes, size_t at, size_t size) {
  at = std::min(at, bytes.size());
  size = std::min(size, bytes.size() - at);
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
}

inline Bytes Blanks(size_t count) { return Bytes(count, ' '); }

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

}  // namespace archive_test
