// The PNG decoder's state for one decode (internal to the formats module). Everything the decode
// needs lives here, owned by its PNGFileProcessor, so decoders of different objects share nothing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "formats/inflate.h"
#include "formats/pngproc.h"

// Chunk types as 32-bit values, first letter in the top byte.
constexpr uint32_t ChunkType(const char (&name)[5]) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(name[0])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(name[1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(name[2])) << 8) | static_cast<uint8_t>(name[3]);
}

// Result codes inside the decoder (DecodePNGFile returns them).
inline constexpr LONG PNG_OK = 0;
inline constexpr LONG PNG_NO_MEMORY = 2;
inline constexpr LONG PNG_READ_FAILED = 3;
inline constexpr LONG PNG_OUTPUT_FAILED = 4;
inline constexpr LONG PNG_BAD_FORMAT = 5;
inline constexpr LONG PNG_INCONSISTENT = 6;
inline constexpr LONG PNG_NO_IMAGE_DATA = 8;
inline constexpr LONG PNG_BAD_ZLIB_HEADER = 9;
inline constexpr LONG PNG_DATA_ENDED = 10;
inline constexpr LONG PNG_STOPPED = 11;  // the caller asked the decode to stop
// Internal only: an inflated text reached its bound; the text so far is kept.
inline constexpr int PNG_TEXT_BOUND_REACHED = 1000;
// Internal only: the image is complete and more than PNG_MAX_EXTRA_IMAGE_BYTES followed it.
inline constexpr int PNG_EXTRA_BOUND_REACHED = 1001;

// Limits on what a file can make the decoder hold or write.
inline constexpr size_t PNG_CHUNK_BUFFER_SIZE = 8192;
// Pixels x channels of one image: a larger image is refused at IHDR, before any allocation.
inline constexpr int64_t PNG_MAX_IMAGE_SAMPLES = int64_t{16} << 20;
// A text kept in the record, an inflated zTXt text, and a chunk copied to the text file. The
// text loaders take at most 16383 characters of any text, so 1 MiB loses nothing they use.
inline constexpr size_t PNG_MAX_TEXT_BYTES = size_t{1} << 20;
// All the text one file may have inflated: a compressed text of a keyword the record already
// holds is not inflated again, and past this total compressed texts are skipped with a warning,
// so that the work a file causes grows with its image, not with its count of text chunks.
inline constexpr uint64_t PNG_MAX_INFLATED_TEXT_TOTAL = uint64_t{4} << 20;
// Inflated bytes after the last row that are still decoded (and dropped); past them the rest of
// the image data is skipped unread, so that a small file cannot keep the decoder busy for long.
inline constexpr uint64_t PNG_MAX_EXTRA_IMAGE_BYTES = uint64_t{1} << 20;
inline constexpr int PNG_PASSES = 7;

struct PNGFileProcessor::Decoder final : InflateHooks {
  // The inflate decoder comes from the spare an earlier decode left (its code tables are kept,
  // so a decode of a small file does not make them anew), and goes back there at the end.
  explicit Decoder(PNGFileProcessor& owner);
  ~Decoder() override;

  PNGFileProcessor& processor;
  IMG_INFO& info;

  // Input file and the current chunk.
  FILE* file = nullptr;
  std::vector<BYTE> chunkBuffer;  // PNG_CHUNK_BUFFER_SIZE bytes and a terminator
  InflateInput input;             // unread bytes of the chunk buffer
  uint32_t chunkType = 0;
  uint32_t chunkLength = 0;
  uint32_t chunkLeft = 0;  // data bytes not yet read
  ULONG chunkCRC = 0;
  bool firstChunkSeen = false;
  bool headerSeen = false;
  bool imageDataSeen = false;
  // The input hook checked the current chunk's CRC and read the next header: dispatch it next.
  bool pendingHeader = false;
  // The input hook checked the CRC and could not read a header; the chunk loop fails with this.
  LONG deferredFailure = 0;

  // The compressed stream in progress.
  enum class StreamKind { IMAGE, TEXT } streamKind = StreamKind::IMAGE;
  std::unique_ptr<BYTE[]> window;
  size_t windowSize = 0;
  BYTE zlibHeader[2] = {};
  uint64_t inflatedBytes = 0;
  std::unique_ptr<FastInflateDecoder> inflater;
  bool textWriteFailed = false;
  bool workFileFailed = false;  // a work, text or pass file could not be made, written or read
  uint64_t inflatedTextTotal = 0;  // text bytes inflated into pass file 0 in this decode
  bool textLimitWarned = false;
  bool StopRequested() const { return processor.pStop && processor.pStop->load(std::memory_order_relaxed); }

  // Rows.
  std::vector<BYTE> currentRow, previousRow, expandedRow;
  unsigned bytesPerPixel = 1;
  size_t passRowBytes = 0;
  size_t rowPosition = 0;
  int pass = 0;
  int64_t imageRow = 0;
  int filterType = 255;  // 255: the next byte is a row's filter type
  bool rowsComplete = false;
  bool extraDataWarned = false;
  uint64_t extraDataBytes = 0;

  // Files, by absolute path in the work directory the caller names: the names the record
  // points to, and the same names as the host sees them, each the existing case-insensitive
  // match it replaces, resolved with one listing of the directory per decode (ResolveWorkFiles).
  std::string workDirectory;
  std::string passFileNames[PNG_PASSES];
  FILE* passFiles[PNG_PASSES] = {};
  std::string workFileName, textFileName;
  std::string hostPassFiles[PNG_PASSES];
  std::string hostWorkFile, hostTextFile;
  bool workFileFound = false;  // the listing found a work file (of an earlier load) to remove
  bool textFileFound = false;  // the listing found a text file (of an earlier load) to remove
  bool passFile0Found = false;
  // The last load's work file, moved to pass file 0's name at the decode's start, that the rows
  // of an image without interlacing are written over, and the merged rows of an interlaced one
  // (it then goes back to the work file's name); whether pass file 0 is that file.
  enum class Spare { NONE, AT_PASS_FILE_0, AT_WORK_FILE } spare = Spare::NONE;
  bool rewritingPassFile0 = false;
  std::vector<char> streamBuffers[PNG_PASSES + 1];  // of the pass files and the work file
  std::string texts[5];  // Author, Copyright, Software, Source, Title

  // Chunk stream (pngfiles.cpp).
  LONG ReadChunkHeader();
  size_t ReadChunkData(size_t wanted);
  LONG CheckChunkCRC();
  LONG ReadExactly(size_t count);  // 0, or 3 when fewer bytes come

  // Image data (pngfiles.cpp).
  LONG ReadImageData();
  size_t PassRowBytes(int64_t firstColumn, int64_t step) const;
  int ConsumeImageBytes(const BYTE* bytes, size_t count);
  void UnfilterRow(const BYTE* filtered);  // the row's filtered bytes, in the window or in currentRow
  int WritePassRow();
  void NextRow();
  LONG WriteImageWorkFile();
  LONG CopyPassFile(FILE* from, FILE* to);
  LONG MergeInterlacedPasses(FILE* to);

  // Pass files (pngfiles.cpp).
  void ResolveWorkFiles();
  uint64_t PassPixels(int n) const;
  void BufferStream(FILE* f, int slot, uint64_t pixels);
  LONG OpenPassFile(int n);
  LONG ReopenPassFile(int n);
  void ClosePassFiles();
  void RemovePassFiles();

  // zlib streams and text (zchunks.cpp).
  LONG BeginZlibStream();
  void EndZlibStream();
  void SkipImageData();
  int NextInputByte();
  int NextCompressedByte() override;
  int FlushInflateWindow(const BYTE* bytes, size_t count) override;
  LONG ReadTextChunk();
  LONG CopyChunkToTextFile(size_t alreadyRead);
};

// Removes a file of a resolved host name (the name itself: a link, never what it names).
inline void RemoveResolved(const std::string& hostPath) {
  if (!hostPath.empty()) std::remove(hostPath.c_str());
}

// Diagnostics on the standard error stream, each line in one write.
void ReportWarning(const char* text);
void ReportAssertionFailure(const char* unit, int line);
#define PNG_CHECK(condition, unit) \
  do {                             \
    if (!(condition)) ReportAssertionFailure(unit, __LINE__); \
  } while (0)

inline constexpr const char WARNING_CRC[] = "Input PNG file failed CRC check";
inline constexpr const char WARNING_TEXT_LIMIT[] = "Compressed text beyond the limit of the file skipped";
inline constexpr const char WARNING_RECOVERABLE[] = "Invalid (but recoverable) PNG file";
inline constexpr const char WARNING_EXTRA_BYTES[] = "Extra bytes in PNG file ignored";
inline constexpr const char WARNING_LATE_GAMMA[] = "Gamma value appears after palette";
inline constexpr const char WARNING_SECOND_PALETTE[] = "More than one palette present";
inline constexpr const char WARNING_SECOND_TRANSPARENCY[] = "More than one transparency chunk present";
inline constexpr const char WARNING_UNKNOWN_VALUE[] = "Unknown value in PNG chunk";
inline constexpr const char WARNING_EARLY_TRANSPARENCY[] = "Transparency chunk appears before palette";

inline uint32_t BigEndian32(const BYTE* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
inline uint16_t BigEndian16(const BYTE* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
