// The PNG decoder: the chunk loop and the chunk handlers, the chunk stream with its CRC, the rows
// of the image data (unfiltering, bit-depth expansion, Adam7 passes), the pass files and the work
// file. zlib streams and text chunks are in zchunks.cpp.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <smmintrin.h>  // SSE4.1, for the Paeth loop chosen at run time
#endif

#include "formats/crc32_1.h"
#include "formats/png_decoder.h"
#include "platform/fs/file.h"
#include "platform/fs/path.h"

namespace {

constexpr const char kUnit[] = "pngfiles";
constexpr BYTE kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr char kWorkFileName[] = "tempimag", kTextFileName[] = "temptext";

// Adam7 (PNG specification, section 8.2): the passes' first rows and columns and their steps.
constexpr int kPassFirstRow[PNG_PASSES] = {0, 0, 4, 0, 2, 0, 1};
constexpr int kPassFirstColumn[PNG_PASSES] = {0, 4, 0, 2, 0, 1, 0};
constexpr int kPassRowStep[PNG_PASSES] = {8, 8, 8, 4, 4, 2, 2};
constexpr int kPassColumnStep[PNG_PASSES] = {8, 8, 4, 4, 2, 2, 1};

constexpr uint32_t IHDR = ChunkType("IHDR"), PLTE = ChunkType("PLTE"), IDAT = ChunkType("IDAT"),
                   IEND = ChunkType("IEND"), gAMA = ChunkType("gAMA"), cHRM = ChunkType("cHRM"),
                   pHYs = ChunkType("pHYs"), oFFs = ChunkType("oFFs"), sCAL = ChunkType("sCAL"),
                   tRNS = ChunkType("tRNS"), tEXt = ChunkType("tEXt"), zTXt = ChunkType("zTXt"),
                   sBIT = ChunkType("sBIT"), bKGD = ChunkType("bKGD"), hIST = ChunkType("hIST"),
                   tIME = ChunkType("tIME");

bool IsLetter(BYTE b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// Writes a whole buffer; false on a short write.
bool WriteAll(FILE* f, const void* data, size_t count) { return count == 0 || std::fwrite(data, 1, count, f) == count; }

// A flush whose failure means data never reached the disk.
bool FlushChecked(FILE* f) { return !f || (std::fflush(f) == 0 && !std::ferror(f)); }

// A close whose failure means data never reached the disk.
bool CloseChecked(FILE*& f) {
  if (!f) return true;
  bool ok = std::fflush(f) == 0 && !std::ferror(f);
  ok = std::fclose(f) == 0 && ok;
  f = nullptr;
  return ok;
}

}  // namespace

void ReportWarning(const char* text) {
  char line[160];
  int n = std::snprintf(line, sizeof line, "WARNING: %s.\n", text);
  if (n > 0) std::fwrite(line, 1, static_cast<size_t>(n), stderr);
  std::fflush(stderr);
}

void ReportAssertionFailure(const char* unit, int line) {
  char text[160];
  int n = std::snprintf(text, sizeof text, "ASSERTION FAILURE: Line %d of file \"%s\".\n", line, unit);
  if (n > 0) std::fwrite(text, 1, static_cast<size_t>(n), stderr);
  std::fflush(stderr);
}

namespace {

// One inflate decoder kept between decodes, whoever made it: loads run one at a time, so one
// spare serves them all, and a decode that finds it taken (decodes on other threads at once)
// makes its own.
std::mutex g_spareInflaterMutex;
std::unique_ptr<FastInflateDecoder> g_spareInflater;

std::unique_ptr<FastInflateDecoder> TakeSpareInflater() {
  std::lock_guard<std::mutex> lock(g_spareInflaterMutex);
  return std::move(g_spareInflater);
}

void KeepSpareInflater(std::unique_ptr<FastInflateDecoder> inflater) {
  std::lock_guard<std::mutex> lock(g_spareInflaterMutex);
  if (!g_spareInflater) g_spareInflater = std::move(inflater);
}

}  // namespace

PNGFileProcessor::Decoder::Decoder(PNGFileProcessor& owner)
    : processor(owner), info(*owner.pImgInfo), chunkBuffer(PNG_CHUNK_BUFFER_SIZE + 1), inflater(TakeSpareInflater()) {
  if (inflater) inflater->Rebind(*this, input);
  else inflater = std::make_unique<FastInflateDecoder>(*this, input);
}

PNGFileProcessor::Decoder::~Decoder() {
  ClosePassFiles();
  KeepSpareInflater(std::move(inflater));
}

// ---------------------------------------------------------------------------------------------
// Decode.

LONG PNGFileProcessor::DecodePNGFile(FILE* file, const std::string& workDirectory) {
  PNG_CHECK(pImgInfo != nullptr && file != nullptr, "pngproc");
  if (!pImgInfo || !file) return PNG_BAD_FORMAT;
  std::memset(pImgInfo, 0, sizeof(IMG_INFO));
  // A decode starts with cleared state (the inflate tables of the last one are kept as the spare).
  pDecoder.reset();
  try {
    pDecoder = std::make_unique<Decoder>(*this);
  } catch (const std::bad_alloc&) {
    return PNG_NO_MEMORY;
  }
  Decoder& d = *pDecoder;
  d.file = file;

  d.workDirectory = workDirectory;
  d.workFileName = pl::path::Join(d.workDirectory, kWorkFileName);
  d.textFileName = pl::path::Join(d.workDirectory, kTextFileName);
  for (int n = 0; n < PNG_PASSES; n++) {
    char name[32];
    std::snprintf(name, sizeof name, "pngpass%d.tmp", n);
    d.passFileNames[n] = pl::path::Join(d.workDirectory, name);
  }
  pImgInfo->pszTextFileName = d.textFileName.data();
  if (d.workDirectory.empty()) {
    d.workFileFailed = true;
    return PNG_OUTPUT_FAILED;
  }
  d.ResolveWorkFiles();
  // A text file left by an earlier load (a crash, a kill) must not lend this image its notes,
  // label, boxes or signature: every decode starts without one.
  if (d.textFileFound) RemoveResolved(d.hostTextFile);
  // The work file of the last load leaves its name now, not when this one's is written: a
  // failed decode would remove it anyway. It becomes pass file 0, which the rows of an image
  // without interlacing are then written over: a file the file system already holds takes them
  // for a fraction of what a new one costs (a new one is made when it cannot serve).
  if (d.workFileFound) {
    if (!d.passFile0Found && std::rename(d.hostWorkFile.c_str(), d.hostPassFiles[0].c_str()) == 0)
      d.spare = Decoder::Spare::AT_PASS_FILE_0;
    else
      RemoveResolved(d.hostWorkFile);
  }

  const LONG rc = ReadChunks();
  if (rc == PNG_OUTPUT_FAILED) d.workFileFailed = true;
  // What the record points to stays; the buffers of the decode go.
  d.chunkBuffer = {};
  d.window.reset();
  return rc;
}

// Steps 2 to 4 of a decode: the signature, the chunk loop, and the checks at IEND.
LONG PNGFileProcessor::ReadChunks() {
  Decoder& d = *pDecoder;
  FILE* file = d.file;
  BYTE signature[8];
  if (std::fread(signature, 1, 8, file) != 8 || std::memcmp(signature, kSignature, 8) != 0) return PNG_BAD_FORMAT;

  for (;;) {
    if (d.StopRequested()) return PNG_STOPPED;
    if (d.pendingHeader) {
      d.pendingHeader = false;
    } else if (LONG rc = d.ReadChunkHeader()) {
      return rc;
    }
    const bool first = !d.firstChunkSeen;
    d.firstChunkSeen = true;
    if (first && d.chunkType != IHDR) {
      ReportWarning(WARNING_RECOVERABLE);
      // Nothing can be decoded without a header: image data before it is refused.
      if (d.chunkType == IDAT) return PNG_BAD_FORMAT;
    }
    if (LONG rc = ProcessChunk()) return rc;
    if (d.deferredFailure) return d.deferredFailure;
    if (d.pendingHeader) continue;  // the zlib trailer read ran into the next chunk
    if (d.chunkLeft > 0) {
      ReportWarning(WARNING_EXTRA_BYTES);
      if (LONG rc = SkipChunkData()) return rc;
    }
    if (LONG rc = d.CheckChunkCRC()) return rc;
    if (d.chunkType == IEND) break;
  }

  if (!d.imageDataSeen) return PNG_NO_IMAGE_DATA;
  if (LONG rc = CheckImageConsistency(pImgInfo)) return rc;
  if (std::fgetc(file) != EOF) ReportWarning(WARNING_EXTRA_BYTES);
  return PNG_OK;
}

LONG PNGFileProcessor::CheckImageConsistency(IMG_INFO* info) {
  if (!info || info->lWidth == 0 || info->lHeight == 0 || info->lChannels < 1 || info->lChannels > 4 ||
      (info->lPaletteFlag && (info->lPaletteEntries < 1 || info->lPaletteEntries > 256)) || !info->pszWorkFileName)
    return PNG_INCONSISTENT;
  return PNG_OK;
}

LONG PNGFileProcessor::ProcessChunk() {
  Decoder& d = *pDecoder;
  switch (d.chunkType) {
    case IHDR: return ReadHeaderChunk();
    case PLTE: return pImgInfo->lPaletteFlag ? ReadPaletteChunk() : SkipChunkData();
    case IDAT: return d.ReadImageData();
    case IEND: return PNG_OK;
    case gAMA: return ReadGammaChunk();
    case cHRM: return ReadChromaticityChunk();
    case pHYs: return ReadPhysicalSizeChunk();
    case oFFs: return ReadOffsetChunk();
    case sCAL: return ReadScaleChunk();
    case tRNS: return ReadTransparencyChunk();
    case tEXt:
    case zTXt: return d.ReadTextChunk();
    case sBIT: return d.CopyChunkToTextFile(0);
    case bKGD:
    case hIST:
    case tIME: return SkipChunkData();
    default:
      // Bit 5 of the fourth type byte: safe to copy.
      return (d.chunkType & 0x20) ? d.CopyChunkToTextFile(0) : SkipChunkData();
  }
}

// ---------------------------------------------------------------------------------------------
// Chunk handlers.

LONG PNGFileProcessor::ReadHeaderChunk() {
  Decoder& d = *pDecoder;
  IMG_INFO& info = *pImgInfo;
  // One header: a second one would change the row layout under rows already decoded.
  if (d.headerSeen || d.chunkLength <= 12) return PNG_BAD_FORMAT;
  if (LONG rc = d.ReadExactly(13)) return rc;
  const BYTE* p = d.chunkBuffer.data();
  const uint32_t width = BigEndian32(p), height = BigEndian32(p + 4);
  const BYTE depth = p[8], colorType = p[9], compression = p[10], filter = p[11], interlace = p[12];
  if (compression != 0 || filter != 0 || interlace > 1) return PNG_BAD_FORMAT;
  // Sizes are checked before anything is allocated: 0 or above 2^31 - 1 per the PNG
  // specification, and at most PNG_MAX_IMAGE_SAMPLES samples.
  if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return PNG_BAD_FORMAT;

  // PNG's five colour types; any other value is a damaged header, whose rows would otherwise be
  // read in a layout the file does not have.
  if (colorType != 0 && colorType != 2 && colorType != 3 && colorType != 4 && colorType != 6) return PNG_BAD_FORMAT;
  const bool palette = colorType & 1, color = colorType & 2, alpha = colorType & 4;
  const int channels = (color && !palette ? 3 : 1) + (alpha ? 1 : 0);
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) return PNG_BAD_FORMAT;
  if (depth < 8 && (colorType == 2 || colorType == 4 || colorType == 6)) return PNG_BAD_FORMAT;
  if (palette && depth > 8) ReportWarning(WARNING_RECOVERABLE);
  // Both below 2^31, so the pixel count fits; the channels divide the bound rather than
  // multiply a count that could leave int64_t.
  const int64_t pixels = int64_t{width} * int64_t{height};
  if (pixels > PNG_MAX_IMAGE_SAMPLES / channels) return PNG_BAD_FORMAT;

  info.lWidth = static_cast<LONG>(width);
  info.lHeight = static_cast<LONG>(height);
  info.lBitDepth = depth;
  info.lPaletteFlag = palette;
  info.lColor = color;
  info.lAlpha = alpha;
  info.lChannels = channels;
  info.lInterlace = interlace;
  d.headerSeen = true;
  return PNG_OK;
}

LONG PNGFileProcessor::ReadPaletteChunk() {
  Decoder& d = *pDecoder;
  IMG_INFO& info = *pImgInfo;
  if (info.lPaletteEntries > 0) {
    ReportWarning(WARNING_SECOND_PALETTE);
    return SkipChunkData();
  }
  const uint32_t entries = std::min<uint32_t>(d.chunkLength / 3, 256);
  if (entries == 0) return PNG_BAD_FORMAT;
  if (LONG rc = d.ReadExactly(entries * 3)) return rc;
  std::memcpy(info.bPalette, d.chunkBuffer.data(), entries * 3);
  info.lPaletteEntries = static_cast<LONG>(entries);
  return PNG_OK;
}

LONG PNGFileProcessor::ReadGammaChunk() {
  Decoder& d = *pDecoder;
  if (pImgInfo->lPaletteEntries > 0) ReportWarning(WARNING_LATE_GAMMA);
  if (d.chunkLength < 4) return PNG_BAD_FORMAT;
  if (LONG rc = d.ReadExactly(4)) return rc;
  pImgInfo->dGamma = BigEndian32(d.chunkBuffer.data()) / 100000.0;
  return PNG_OK;
}

LONG PNGFileProcessor::ReadChromaticityChunk() {
  Decoder& d = *pDecoder;
  if (d.chunkLength < 32) return PNG_BAD_FORMAT;
  if (LONG rc = d.ReadExactly(32)) return rc;
  for (int i = 0; i < 8; i++) pImgInfo->lChromaticities[i] = static_cast<LONG>(BigEndian32(d.chunkBuffer.data() + 4 * i));
  return PNG_OK;
}

LONG PNGFileProcessor::ReadPhysicalSizeChunk() {
  Decoder& d = *pDecoder;
  if (d.chunkLength < 9) return PNG_BAD_FORMAT;
  if (LONG rc = d.ReadExactly(9)) return rc;
  const BYTE* p = d.chunkBuffer.data();
  pImgInfo->lPixelsPerUnitX = static_cast<LONG>(BigEndian32(p));
  pImgInfo->lPixelsPerUnitY = static_cast<LONG>(BigEndian32(p + 4));
  pImgInfo->lPhysicalUnit = p[8];
  if (p[8] > 1) ReportWarning(WARNING_UNKNOWN_VALUE);
  return PNG_OK;
}

LONG PNGFileProcessor::ReadOffsetChunk() {
  Decoder& d = *pDecoder;
  if (d.chunkLength < 9) return PNG_BAD_FORMAT;
  if (LONG rc = d.ReadExactly(9)) return rc;
  const BYTE* p = d.chunkBuffer.data();
  pImgInfo->lOffsetX = static_cast<LONG>(BigEndian32(p));
  pImgInfo->lOffsetY = static_cast<LONG>(BigEndian32(p + 4));
  pImgInfo->lOffsetUnit = p[8];
  if (p[8] > 1) ReportWarning(WARNING_UNKNOWN_VALUE);
  return PNG_OK;
}

// sCAL: a unit byte, then the x and y scales as decimal texts, each ended by a zero byte (the
// last by the chunk's end).
LONG PNGFileProcessor::ReadScaleChunk() {
  Decoder& d = *pDecoder;
  size_t n = d.ReadChunkData(PNG_CHUNK_BUFFER_SIZE);
  if (n < std::min<size_t>(d.chunkLength, PNG_CHUNK_BUFFER_SIZE)) return PNG_READ_FAILED;
  if (n == PNG_CHUNK_BUFFER_SIZE) {
    n--;
    ReportWarning(WARNING_RECOVERABLE);
  }
  char* text = reinterpret_cast<char*>(d.chunkBuffer.data());
  text[n] = '\0';
  const BYTE unit = n > 0 ? static_cast<BYTE>(text[0]) : 0;
  pImgInfo->lScaleUnit = unit;
  if (unit == 0 || unit > 2) ReportWarning(WARNING_UNKNOWN_VALUE);
  if (n > 1) {
    pImgInfo->dScaleX = std::strtod(text + 1, nullptr);
    const size_t xEnd = 1 + std::strlen(text + 1);
    pImgInfo->dScaleY = xEnd < n ? std::strtod(text + xEnd + 1, nullptr) : 0.0;
  }
  return PNG_OK;
}

LONG PNGFileProcessor::ReadTransparencyChunk() {
  Decoder& d = *pDecoder;
  IMG_INFO& info = *pImgInfo;
  if (info.lTransparencySeen) ReportWarning(WARNING_SECOND_TRANSPARENCY);
  info.lTransparencySeen = 1;
  if (info.lPaletteFlag) {
    if (info.lPaletteEntries == 0) ReportWarning(WARNING_EARLY_TRANSPARENCY);
    const size_t n = std::min<size_t>(d.chunkLength, 256);
    if (LONG rc = d.ReadExactly(n)) return rc;
    std::memcpy(info.bPaletteAlpha, d.chunkBuffer.data(), n);
    for (size_t i = n; i < static_cast<size_t>(info.lPaletteEntries); i++) info.bPaletteAlpha[i] = 255;
    return PNG_OK;
  }
  if (info.lColor) {
    if (d.chunkLength < 6) return PNG_BAD_FORMAT;
    if (LONG rc = d.ReadExactly(6)) return rc;
    for (int i = 0; i < 3; i++) info.usTransparentSample[i] = BigEndian16(d.chunkBuffer.data() + 2 * i);
    return PNG_OK;
  }
  if (d.chunkLength < 2) return PNG_BAD_FORMAT;
  if (LONG rc = d.ReadExactly(2)) return rc;
  info.usTransparentSample[0] = BigEndian16(d.chunkBuffer.data());
  return PNG_OK;
}

LONG PNGFileProcessor::SkipChunkData() {
  Decoder& d = *pDecoder;
  // A chunk may hold 2 GiB, which takes seconds to read through: the stop request is looked at
  // between its reads too.
  while (d.chunkLeft > 0) {
    if (d.StopRequested()) return PNG_STOPPED;
    if (d.ReadChunkData(PNG_CHUNK_BUFFER_SIZE) == 0) return PNG_READ_FAILED;
  }
  d.input = {};
  return PNG_OK;
}

// ---------------------------------------------------------------------------------------------
// Chunk stream.

LONG PNGFileProcessor::Decoder::ReadChunkHeader() {
  BYTE header[8];
  if (std::fread(header, 1, 8, file) != 8) return PNG_READ_FAILED;
  chunkLength = BigEndian32(header);
  if (chunkLength & 0x80000000u) ReportWarning(WARNING_RECOVERABLE);
  for (int i = 4; i < 8; i++)
    if (!IsLetter(header[i])) return PNG_BAD_FORMAT;
  chunkType = BigEndian32(header + 4);
  chunkLeft = chunkLength;
  chunkCRC = UpdateCRC32(CRC32_INITIAL, header + 4, 4);
  input = {};
  return PNG_OK;
}

// Reads up to `wanted` (at most a buffer) of the current chunk's data into the chunk buffer.
size_t PNGFileProcessor::Decoder::ReadChunkData(size_t wanted) {
  size_t n = std::min({wanted, PNG_CHUNK_BUFFER_SIZE, static_cast<size_t>(chunkLeft)});
  if (n == 0) return 0;
  n = std::fread(chunkBuffer.data(), 1, n, file);
  chunkCRC = UpdateCRC32(chunkCRC, chunkBuffer.data(), n);
  chunkLeft -= static_cast<uint32_t>(n);
  return n;
}

LONG PNGFileProcessor::Decoder::ReadExactly(size_t count) {
  PNG_CHECK(count <= PNG_CHUNK_BUFFER_SIZE, kUnit);
  return ReadChunkData(count) == count ? PNG_OK : PNG_READ_FAILED;
}

LONG PNGFileProcessor::Decoder::CheckChunkCRC() {
  BYTE stored[4];
  if (std::fread(stored, 1, 4, file) != 4) return PNG_READ_FAILED;
  if (BigEndian32(stored) != (chunkCRC ^ 0xFFFFFFFFu)) ReportWarning(WARNING_CRC);
  return PNG_OK;
}

// ---------------------------------------------------------------------------------------------
// Image data.

// Bytes of one row of a pass whose first column is `firstColumn` and step `step`.
size_t PNGFileProcessor::Decoder::PassRowBytes(int64_t firstColumn, int64_t step) const {
  if (firstColumn >= info.lWidth) return 0;
  const int64_t n = (info.lWidth - firstColumn - 1) / step;
  if (info.lBitDepth >= 8) return static_cast<size_t>((n + 1) * info.lChannels * info.lBitDepth / 8);
  return static_cast<size_t>(n * info.lBitDepth / 8 + 1);
}

LONG PNGFileProcessor::Decoder::ReadImageData() {
  PNG_CHECK(chunkType == ChunkType("IDAT"), kUnit);
  if (!headerSeen) return PNG_BAD_FORMAT;
  // An empty IDAT is valid and holds no part of a stream: the chunk loop checks its CRC and
  // reads on. Empty chunks inside a stream are read through by NextCompressedByte.
  if (chunkLength == 0) return PNG_OK;
  if (info.lPaletteFlag && info.lPaletteEntries == 0) {  // no palette yet: a grey image of indices
    info.lPaletteFlag = 0;
    info.lColor = 0;
  }
  imageDataSeen = true;
  bytesPerPixel = static_cast<unsigned>(std::max<LONG>(1, info.lBitDepth / 8) * info.lChannels);
  const size_t rowBytes = PassRowBytes(0, 1);
  try {
    currentRow.assign(rowBytes, 0);
    previousRow.assign(rowBytes, 0);
    expandedRow.assign(static_cast<size_t>(info.lWidth), 0);
  } catch (const std::bad_alloc&) {
    return PNG_NO_MEMORY;
  }
  // Each stream decodes the image from its first row: a second stream met after the first has
  // ended starts over, as the pass files do.
  filterType = 255;
  rowPosition = 0;
  pass = 0;
  imageRow = 0;
  rowsComplete = false;
  extraDataWarned = false;
  extraDataBytes = 0;
  inflatedBytes = 0;

  streamKind = StreamKind::IMAGE;
  input = {};
  LONG rc = BeginZlibStream();
  if (rc == PNG_OK) rc = OpenPassFile(0);
  for (int n = 1; rc == PNG_OK && info.lInterlace && n < PNG_PASSES; n++) rc = OpenPassFile(n);
  if (rc == PNG_OK) {
    passRowBytes = PassRowBytes(0, info.lInterlace ? 8 : 1);
    rc = inflater->InflateStream(window.get(), windowSize);
  }
  const bool skipRest = rc == PNG_EXTRA_BOUND_REACHED;
  if (skipRest) rc = PNG_OK;
  if (rc == PNG_OK) {
    // Written out now, so that a full disk shows here. Pass file 0 of an image that is not
    // interlaced is closed, to take the work file's place; the seven of an interlaced one stay
    // open, and are read back from their starts.
    if (rewritingPassFile0 && !pl::TruncateAtPosition(passFiles[0])) rc = PNG_OUTPUT_FAILED;  // the old file's tail
    for (int n = 0; n < PNG_PASSES && rc == PNG_OK; n++)
      if (!(info.lInterlace ? FlushChecked(passFiles[n]) : CloseChecked(passFiles[n]))) rc = PNG_OUTPUT_FAILED;
  }
  if (rc == PNG_OK) rc = WriteImageWorkFile();
  ClosePassFiles();
  currentRow = {};
  previousRow = {};
  expandedRow = {};
  if (rc != PNG_OK) {
    window.reset();
    return rc;
  }
  if (skipRest) {
    window.reset();
    SkipImageData();
  } else {
    EndZlibStream();
  }
  return PNG_OK;
}

// The output hook's image part: bytes become filter types and row bytes.
int PNGFileProcessor::Decoder::ConsumeImageBytes(const BYTE* bytes, size_t count) {
  while (count > 0) {
    if (rowsComplete) {
      // Data after the last row is dropped, so a small file cannot fill the disk.
      if (!extraDataWarned) ReportWarning(WARNING_EXTRA_BYTES);
      extraDataWarned = true;
      extraDataBytes += count;
      return extraDataBytes > PNG_MAX_EXTRA_IMAGE_BYTES ? PNG_EXTRA_BOUND_REACHED : 0;
    }
    if (filterType == 255) {
      filterType = *bytes > 4 ? 0 : *bytes;  // an unknown filter type counts as None
      bytes++;
      count--;
      continue;
    }
    const BYTE* filtered = currentRow.data();
    if (rowPosition == 0 && count >= passRowBytes) {
      filtered = bytes;  // the whole row is in the window: no need to gather it first
      bytes += passRowBytes;
      count -= passRowBytes;
      rowPosition = passRowBytes;
    } else {
      const size_t take = std::min(count, passRowBytes - rowPosition);
      std::memcpy(currentRow.data() + rowPosition, bytes, take);
      rowPosition += take;
      bytes += take;
      count -= take;
    }
    if (rowPosition == passRowBytes) {
      UnfilterRow(filtered);
      if (int rc = WritePassRow()) return rc;
      NextRow();
    }
  }
  return 0;
}

namespace {

// The Paeth predictor (PNG specification, section 9.4): left (a) when its distance is not
// greater than the others, else up (b) when its distance is not greater than upper-left's (c),
// else upper-left. With p = a + b - c the distances are |b - c|, |a - c| and |a + b - 2c|;
// comparing them against t = 3c - (a + b) gives the same choice with fewer steps after a, the
// value that the previous pixel of the row makes (the same for all 2^24 inputs):
//   min(a, b) when max(a, b) <= t; else max(a, b) when t <= min(a, b); else c.
// Written so that it compiles to conditional moves: the choices of noisy rows are unpredictable.
// The part of t that a does not change is settled in a register first: the compiler would
// otherwise add a to b before subtracting, one step more on the row's serial chain.
inline int Paeth(int a, int b, int c) {
  int base = 3 * c - b;
  asm("" : "+r"(base));
  const int threshold = base - a;
  const int lo = a < b ? a : b, hi = a < b ? b : a;
  const int inner = hi > threshold ? c : lo;
  return threshold > lo ? inner : hi;
}

// Up, whatever the pixel size: the bytes of a row do not depend on one another. `src` may be
// `row` itself, which keeps the compiler from vectorising the loop on its own.
void UnfilterUp(const BYTE* src, BYTE* row, const BYTE* up, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i above = _mm_loadu_si128(reinterpret_cast<const __m128i*>(up + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_add_epi8(x, above));
  }
#endif
  for (; i < n; i++) row[i] = static_cast<BYTE>(src[i] + up[i]);
}

// One byte per pixel (grey and palette images of depth 8 and below): the left and upper-left
// bytes stay in registers, so the serial chain of a row does not wait on its own stores.
// `src` holds the filtered bytes; it may be `row` itself.
void UnfilterOneBytePixels(int filter, const BYTE* src, BYTE* row, const BYTE* up, size_t n) {
  switch (filter) {
    case 1: {  // Sub
      BYTE left = row[0] = src[0];
      for (size_t i = 1; i < n; i++) row[i] = left = static_cast<BYTE>(src[i] + left);
      break;
    }
    case 2:  // Up
      UnfilterUp(src, row, up, n);
      break;
    case 3: {  // Average
      unsigned left = row[0] = static_cast<BYTE>(src[0] + up[0] / 2);
      for (size_t i = 1; i < n; i++) row[i] = static_cast<BYTE>(left = (src[i] + ((left + up[i]) >> 1)) & 0xFF);
      break;
    }
    case 4: {  // Paeth
      int left = row[0] = static_cast<BYTE>(src[0] + up[0]);
      for (size_t i = 1; i < n; i++)
        row[i] = static_cast<BYTE>(left = (src[i] + Paeth(left, up[i], up[i - 1])) & 0xFF);
      break;
    }
    default:  // None
      if (src != row) std::memcpy(row, src, n);
      break;
  }
}

#if defined(__SSE2__)

// Pixels of kBytes bytes (2 to 8: depth 8 with two or more channels, depth 16): a whole pixel
// is one step, its bytes side by side in one register, so the serial chain through a row is
// one link per pixel instead of one per byte. `src` may be `row` itself: each pixel is read
// before it is written. Arithmetic as UnfilterOneBytePixels, lane by lane.
// A pixel's bytes in the low lanes of a register, loaded and stored through general registers
// in pieces of the pixel's own size (never past its end, and never through memory as a copy
// of a few bytes would, which would stall the load on the stores before it).
template <size_t kBytes>
__m128i LoadPixel(const BYTE* p) {
  uint16_t low16;
  uint32_t low32;
  uint64_t all;
  if constexpr (kBytes == 2) {
    std::memcpy(&low16, p, 2);
    return _mm_cvtsi32_si128(low16);
  } else if constexpr (kBytes == 3) {
    std::memcpy(&low16, p, 2);
    return _mm_cvtsi32_si128(static_cast<int>(low16 | (uint32_t{p[2]} << 16)));
  } else if constexpr (kBytes == 4) {
    std::memcpy(&low32, p, 4);
    return _mm_cvtsi32_si128(static_cast<int>(low32));
  } else if constexpr (kBytes == 6) {
    std::memcpy(&low32, p, 4);
    std::memcpy(&low16, p + 4, 2);
    return _mm_cvtsi64_si128(static_cast<long long>(low32 | (uint64_t{low16} << 32)));
  } else {
    static_assert(kBytes == 8, "pixels of 2, 3, 4, 6 or 8 bytes");
    std::memcpy(&all, p, 8);
    return _mm_cvtsi64_si128(static_cast<long long>(all));
  }
}

// The same pixel in one load of 4 or 8 bytes, which reads the next pixel's first bytes too: for
// pixels whose wide load stays inside the row. The lanes past the pixel are never stored.
template <size_t kBytes>
constexpr size_t kWideLoadBytes = kBytes <= 4 ? 4 : 8;

template <size_t kBytes>
__m128i LoadPixelWide(const BYTE* p) {
  if constexpr (kWideLoadBytes<kBytes> == 4) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(static_cast<int>(v));
  } else {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return _mm_cvtsi64_si128(static_cast<long long>(v));
  }
}

// Runs step(i, load) for the pixels of a row of n bytes, with the wide load while it stays
// inside the row and the pixel's own after that.
template <size_t kBytes, class Step>
inline void ForEachPixel(size_t n, Step step) {
  size_t i = 0;
  for (; i + kWideLoadBytes<kBytes> <= n; i += kBytes) step(i, LoadPixelWide<kBytes>);
  for (; i < n; i += kBytes) step(i, LoadPixel<kBytes>);
}

template <size_t kBytes>
void StorePixel(BYTE* p, __m128i x) {
  const uint64_t v = static_cast<uint64_t>(_mm_cvtsi128_si64(x));
  const uint16_t low16 = static_cast<uint16_t>(v);
  const uint32_t low32 = static_cast<uint32_t>(v);
  if constexpr (kBytes == 2) {
    std::memcpy(p, &low16, 2);
  } else if constexpr (kBytes == 3) {
    std::memcpy(p, &low16, 2);
    p[2] = static_cast<BYTE>(v >> 16);
  } else if constexpr (kBytes == 4) {
    std::memcpy(p, &low32, 4);
  } else if constexpr (kBytes == 6) {
    const uint16_t high16 = static_cast<uint16_t>(v >> 32);
    std::memcpy(p, &low32, 4);
    std::memcpy(p + 4, &high16, 2);
  } else {
    std::memcpy(p, &v, 8);
  }
}

// The part of Paeth's threshold that the previous pixel does not change, settled in a register:
// the compiler would otherwise reassociate the sum so that `left` enters it first, two steps more
// on the row's serial chain.
[[gnu::always_inline]] inline __m128i PaethBase(__m128i above, __m128i upperLeft) {
  __m128i base = _mm_sub_epi16(_mm_add_epi16(upperLeft, _mm_add_epi16(upperLeft, upperLeft)), above);
  asm("" : "+x"(base));
  return base;
}

// Paeth where the processor has SSE4.1 (chosen at run time): the two selections of the step
// below are single blends, which shortens the serial chain through the row from seven
// operations a pixel to five.
[[gnu::target("sse4.1"), gnu::always_inline]] inline __m128i PaethStepSse41(__m128i filtered, __m128i above,
                                                                             __m128i& left, __m128i& upperLeft) {
  const __m128i threshold = _mm_sub_epi16(PaethBase(above, upperLeft), left);
  const __m128i lo = _mm_min_epi16(left, above), hi = _mm_max_epi16(left, above);
  const __m128i inner = _mm_blendv_epi8(lo, upperLeft, _mm_cmpgt_epi16(hi, threshold));
  const __m128i predictor = _mm_blendv_epi8(hi, inner, _mm_cmpgt_epi16(threshold, lo));
  left = _mm_add_epi8(filtered, predictor);  // each lane's high byte stays 0: the sum modulo 256
  upperLeft = above;
  return _mm_packus_epi16(left, left);
}

template <size_t kBytes>
[[gnu::target("sse4.1")]] void UnfilterPaethSse41(const BYTE* src, BYTE* row, const BYTE* up, size_t n) {
  const __m128i zero = _mm_setzero_si128();
  __m128i left = zero, upperLeft = zero;
  size_t i = 0;
  for (; i + kWideLoadBytes<kBytes> <= n; i += kBytes) {
    const __m128i above = _mm_unpacklo_epi8(LoadPixelWide<kBytes>(up + i), zero);
    const __m128i filtered = _mm_unpacklo_epi8(LoadPixelWide<kBytes>(src + i), zero);
    StorePixel<kBytes>(row + i, PaethStepSse41(filtered, above, left, upperLeft));
  }
  for (; i < n; i += kBytes) {
    const __m128i above = _mm_unpacklo_epi8(LoadPixel<kBytes>(up + i), zero);
    const __m128i filtered = _mm_unpacklo_epi8(LoadPixel<kBytes>(src + i), zero);
    StorePixel<kBytes>(row + i, PaethStepSse41(filtered, above, left, upperLeft));
  }
}

template <size_t kBytes>
void UnfilterWidePixels(int filter, const BYTE* src, BYTE* row, const BYTE* up, size_t n) {
  static_assert(kBytes >= 2 && kBytes <= 8, "a pixel fits the low half of a register");
  const __m128i zero = _mm_setzero_si128();
  switch (filter) {
    case 1: {  // Sub
      __m128i left = zero;
      ForEachPixel<kBytes>(n, [&](size_t i, auto load) {
        StorePixel<kBytes>(row + i, left = _mm_add_epi8(load(src + i), left));
      });
      break;
    }
    case 2:  // Up
      UnfilterUp(src, row, up, n);
      break;
    case 3: {  // Average: the rounded-up mean, less the bit it rounded up by
      __m128i left = zero;
      const __m128i one = _mm_set1_epi8(1);
      ForEachPixel<kBytes>(n, [&](size_t i, auto load) {
        const __m128i above = load(up + i);
        const __m128i mean = _mm_sub_epi8(_mm_avg_epu8(left, above), _mm_and_si128(_mm_xor_si128(left, above), one));
        StorePixel<kBytes>(row + i, left = _mm_add_epi8(load(src + i), mean));
      });
      break;
    }
    case 4: {  // Paeth as Paeth() computes it, in 16-bit lanes; `left` stays in them
      static const bool sse41 = __builtin_cpu_supports("sse4.1");
      if (sse41) return UnfilterPaethSse41<kBytes>(src, row, up, n);
      __m128i left = zero, upperLeft = zero;
      ForEachPixel<kBytes>(n, [&](size_t i, auto load) {
        const __m128i above = _mm_unpacklo_epi8(load(up + i), zero);
        const __m128i filtered = _mm_unpacklo_epi8(load(src + i), zero);
        const __m128i threshold = _mm_sub_epi16(PaethBase(above, upperLeft), left);
        const __m128i lo = _mm_min_epi16(left, above), hi = _mm_max_epi16(left, above);
        const __m128i hiAbove = _mm_cmpgt_epi16(hi, threshold);
        const __m128i inner = _mm_or_si128(_mm_and_si128(hiAbove, upperLeft), _mm_andnot_si128(hiAbove, lo));
        const __m128i loBelow = _mm_cmpgt_epi16(threshold, lo);
        const __m128i predictor = _mm_or_si128(_mm_and_si128(loBelow, inner), _mm_andnot_si128(loBelow, hi));
        left = _mm_add_epi8(filtered, predictor);  // each lane's high byte stays 0: the sum modulo 256
        StorePixel<kBytes>(row + i, _mm_packus_epi16(left, left));
        upperLeft = above;
      });
      break;
    }
    default:  // None
      if (src != row) std::memcpy(row, src, n);
      break;
  }
}

#endif

}  // namespace

// Reverses the row's filter (PNG specification, section 9): left is the byte one pixel back in
// this row, up the same byte of the previous row of the pass, upper-left one pixel back in it;
// within the first pixel, left and upper-left are 0. Arithmetic is modulo 256.
void PNGFileProcessor::Decoder::UnfilterRow(const BYTE* filtered) {
  BYTE* row = currentRow.data();
  const BYTE* up = previousRow.data();
  const size_t n = passRowBytes;
  if (bytesPerPixel == 1) {
    UnfilterOneBytePixels(filterType, filtered, row, up, n);
    return;
  }
#if defined(__SSE2__)
  if (n % bytesPerPixel == 0) {  // always, for the depths with more than one byte a pixel
    switch (bytesPerPixel) {
      case 2: return UnfilterWidePixels<2>(filterType, filtered, row, up, n);
      case 3: return UnfilterWidePixels<3>(filterType, filtered, row, up, n);
      case 4: return UnfilterWidePixels<4>(filterType, filtered, row, up, n);
      case 6: return UnfilterWidePixels<6>(filterType, filtered, row, up, n);
      case 8: return UnfilterWidePixels<8>(filterType, filtered, row, up, n);
    }
  }
#endif
  if (filtered != row) std::memcpy(row, filtered, n);
  const size_t bpp = std::min<size_t>(bytesPerPixel, n);
  switch (filterType) {
    case 1:  // Sub
      for (size_t i = bpp; i < n; i++) row[i] = static_cast<BYTE>(row[i] + row[i - bpp]);
      break;
    case 2:  // Up
      UnfilterUp(row, row, up, n);
      break;
    case 3:  // Average, without overflow
      for (size_t i = 0; i < bpp; i++) row[i] = static_cast<BYTE>(row[i] + up[i] / 2);
      for (size_t i = bpp; i < n; i++) row[i] = static_cast<BYTE>(row[i] + ((row[i - bpp] + up[i]) >> 1));
      break;
    case 4:  // Paeth
      for (size_t i = 0; i < bpp; i++) row[i] = static_cast<BYTE>(row[i] + up[i]);
      for (size_t i = bpp; i < n; i++) row[i] = static_cast<BYTE>(row[i] + Paeth(row[i - bpp], up[i], up[i - bpp]));
      break;
    default:  // None
      break;
  }
}

// Writes the finished row to its pass file: as it is for depths 8 and 16, one byte per pixel of
// the pass for lower depths, each sample scaled to 0..255 (sample x 255 / (2^depth - 1)).
int PNGFileProcessor::Decoder::WritePassRow() {
  FILE* f = passFiles[pass];
  if (info.lBitDepth >= 8) return WriteAll(f, currentRow.data(), passRowBytes) ? 0 : PNG_OUTPUT_FAILED;
  const int depth = info.lBitDepth;
  const int firstColumn = info.lInterlace ? kPassFirstColumn[pass] : 0;
  const int step = info.lInterlace ? kPassColumnStep[pass] : 1;
  const size_t pixels = static_cast<size_t>((info.lWidth - firstColumn - 1) / step + 1);
  const unsigned scale = 255u / ((1u << depth) - 1);  // exact: 255, 85, 17
  const unsigned mask = (1u << depth) - 1;
  for (size_t i = 0; i < pixels; i++) {
    const size_t bit = i * static_cast<size_t>(depth);
    const unsigned sample = (currentRow[bit / 8] >> (8 - depth - bit % 8)) & mask;
    expandedRow[i] = static_cast<BYTE>(sample * scale);
  }
  return WriteAll(f, expandedRow.data(), pixels) ? 0 : PNG_OUTPUT_FAILED;
}

void PNGFileProcessor::Decoder::NextRow() {
  filterType = 255;
  rowPosition = 0;
  std::swap(currentRow, previousRow);
  if (!info.lInterlace) {
    if (++imageRow >= info.lHeight) rowsComplete = true;
    return;
  }
  imageRow += kPassRowStep[pass];
  if (imageRow < info.lHeight) return;
  // The next pass that has a row and a column; passes without either have no data at all.
  for (int next = pass + 1; next < PNG_PASSES; next++) {
    if (kPassFirstRow[next] < info.lHeight && kPassFirstColumn[next] < info.lWidth) {
      pass = next;
      imageRow = kPassFirstRow[next];
      passRowBytes = PassRowBytes(kPassFirstColumn[next], kPassColumnStep[next]);
      std::fill(previousRow.begin(), previousRow.end(), BYTE{0});
      return;
    }
  }
  rowsComplete = true;
}

// ---------------------------------------------------------------------------------------------
// Work file.

LONG PNGFileProcessor::Decoder::WriteImageWorkFile() {
  info.pszWorkFileName = workFileName.data();
  // Without interlacing the work file is pass file 0 as it stands: when it can simply take that
  // file's place, its bytes need not be copied (the copy below is the way when it cannot).
  // Whatever stands at the name by now goes first (the decode's start removed the last load's
  // work file): a rename over it would make the file system write the new one out at once.
  if (!info.lInterlace) {
    RemoveResolved(hostWorkFile);
    if (!hostWorkFile.empty() && std::rename(hostPassFiles[0].c_str(), hostWorkFile.c_str()) == 0) return PNG_OK;
  }
  FILE* out = spare == Spare::AT_WORK_FILE ? pl::OpenForRewrite(hostWorkFile) : nullptr;
  const bool rewriting = out != nullptr;
  spare = Spare::NONE;
  if (!out) {
    RemoveResolved(hostWorkFile);
    out = pl::OpenResolved(hostWorkFile, "wbx");
  }
  if (!out) return PNG_OUTPUT_FAILED;
  BufferStream(out, PNG_PASSES, static_cast<uint64_t>(info.lWidth) * static_cast<uint64_t>(info.lHeight));
  LONG rc = PNG_OK;
  if (!info.lInterlace) {
    rc = ReopenPassFile(0);
    if (rc == PNG_OK) rc = CopyPassFile(passFiles[0], out);
  } else {
    for (int n = 0; n < PNG_PASSES && rc == PNG_OK; n++) rc = ReopenPassFile(n);
    if (rc == PNG_OK) rc = MergeInterlacedPasses(out);
  }
  for (FILE*& f : passFiles)  // a pass file written and still open may fail only at its close
    if (!CloseChecked(f) && rc == PNG_OK) rc = PNG_OUTPUT_FAILED;
  if (rc == PNG_OK && rewriting && !pl::TruncateAtPosition(out)) rc = PNG_OUTPUT_FAILED;  // the old file's tail
  if (!CloseChecked(out) && rc == PNG_OK) rc = PNG_OUTPUT_FAILED;
  if (rc == PNG_OK) RemovePassFiles();
  return rc;
}

LONG PNGFileProcessor::Decoder::CopyPassFile(FILE* from, FILE* to) {
  BYTE block[PNG_CHUNK_BUFFER_SIZE];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, from)) > 0)
    if (!WriteAll(to, block, n)) return PNG_OUTPUT_FAILED;
  if (!std::ferror(from)) return PNG_OK;
  workFileFailed = true;
  return PNG_READ_FAILED;
}

namespace {

// A pass's row into the image row: its pixels, kBytes each (a fixed size, so each copy is a
// load and a store or two), go to the columns first, first + step, ... A pass of step 1 (the
// seventh, every other row of the image) is one copy.
template <size_t kBytes>
void ScatterPassRowOf(BYTE* row, const BYTE* from, size_t first, size_t step, size_t count) {
  if (step == 1) {
    std::memcpy(row + first * kBytes, from, count * kBytes);
    return;
  }
  BYTE* to = row + first * kBytes;
  for (size_t k = 0; k < count; k++, to += step * kBytes, from += kBytes) std::memcpy(to, from, kBytes);
}

void ScatterPassRow(size_t pixelBytes, BYTE* row, const BYTE* from, size_t first, size_t step, size_t count) {
  switch (pixelBytes) {
    case 1: return ScatterPassRowOf<1>(row, from, first, step, count);
    case 2: return ScatterPassRowOf<2>(row, from, first, step, count);
    case 3: return ScatterPassRowOf<3>(row, from, first, step, count);
    case 4: return ScatterPassRowOf<4>(row, from, first, step, count);
    case 6: return ScatterPassRowOf<6>(row, from, first, step, count);
    case 8: return ScatterPassRowOf<8>(row, from, first, step, count);
  }
  for (size_t k = 0; k < count; k++)  // no other size is made, but the general copy stays
    std::memcpy(row + (first + k * step) * pixelBytes, from + k * pixelBytes, pixelBytes);
}

}  // namespace

// Each pixel's bytes are the next bytes of the pass that holds it (by Adam7, the pass of its row
// and column modulo 8). The passes with a row in image row y hold, between them, each of its
// columns once, so the row is their rows spread out by their column steps. A pass row is read whole when
// the image row that holds it starts; bytes a short pass file does not have stay 0.
LONG PNGFileProcessor::Decoder::MergeInterlacedPasses(FILE* to) {
  const size_t pixelBytes = info.lBitDepth < 8 ? 1 : static_cast<size_t>(info.lChannels * info.lBitDepth / 8);
  const size_t width = static_cast<size_t>(info.lWidth);
  std::vector<BYTE> row, passRow;
  try {
    row.resize(width * pixelBytes);
    passRow.resize(width * pixelBytes);
  } catch (const std::bad_alloc&) {
    return PNG_NO_MEMORY;
  }
  for (int64_t y = 0; y < info.lHeight; y++) {
    if (StopRequested()) return PNG_STOPPED;
    for (int p = 0; p < PNG_PASSES; p++) {
      if (y < kPassFirstRow[p] || (y - kPassFirstRow[p]) % kPassRowStep[p] != 0 ||
          kPassFirstColumn[p] >= info.lWidth)
        continue;
      const size_t first = static_cast<size_t>(kPassFirstColumn[p]), step = static_cast<size_t>(kPassColumnStep[p]);
      const size_t count = (width - first - 1) / step + 1;
      const size_t bytes = count * pixelBytes;
      const size_t got = std::fread(passRow.data(), 1, bytes, passFiles[p]);
      std::memset(passRow.data() + got, 0, bytes - got);
      ScatterPassRow(pixelBytes, row.data(), passRow.data(), first, step, count);
    }
    if (!WriteAll(to, row.data(), row.size())) return PNG_OUTPUT_FAILED;
  }
  return PNG_OK;
}

// ---------------------------------------------------------------------------------------------
// Pass files.

// The host names of the work files, each as the layer's rules for a file created give it (an
// existing case-insensitive match is the file replaced), from one listing of the directory: a
// lookup per file made would list it again for every pass file, work file and text file.
void PNGFileProcessor::Decoder::ResolveWorkFiles() {
  std::string hostDirectory;
  if (!pl::path::ToHost(workDirectory, hostDirectory)) return;  // no such drive: every open fails
  std::vector<std::string> names = {kWorkFileName, kTextFileName};
  for (const std::string& name : passFileNames) names.push_back(pl::path::BaseName(name));
  const std::vector<pl::path::CreatePath> host = pl::path::ForCreateIn(hostDirectory, names);
  hostWorkFile = host[0].path;
  hostTextFile = host[1].path;
  workFileFound = host[0].exists;
  textFileFound = host[1].exists;
  for (int n = 0; n < PNG_PASSES; n++) hostPassFiles[n] = host[2 + n].path;
  passFile0Found = host[2].exists;
}

LONG PNGFileProcessor::Decoder::OpenPassFile(int n) {
  PNG_CHECK(n >= 0 && n < PNG_PASSES, kUnit);
  if (n < 0 || n >= PNG_PASSES) return PNG_OUTPUT_FAILED;
  if (passFiles[n]) std::fclose(passFiles[n]);
  passFiles[n] = nullptr;
  if (n == 0) {
    // The rows of an image without interlacing go over the last load's work file, when it serves;
    // the merged rows of an interlaced one, written last, go over it at the work file's name.
    rewritingPassFile0 = false;
    const bool spareHere = spare == Spare::AT_PASS_FILE_0 && streamKind == StreamKind::IMAGE;
    spare = Spare::NONE;
    if (spareHere && !info.lInterlace)
      passFiles[0] = pl::OpenForRewrite(hostPassFiles[0]);
    else if (spareHere && std::rename(hostPassFiles[0].c_str(), hostWorkFile.c_str()) == 0)
      spare = Spare::AT_WORK_FILE;
    if (passFiles[0]) {
      rewritingPassFile0 = true;
      BufferStream(passFiles[0], 0, PassPixels(0));
      return PNG_OK;
    }
  }
  // Made new: whatever stands at the name (a pass file of an earlier decode, a link) goes first.
  // Usually nothing does (a good decode removes its pass files), so the removal waits for that.
  // Open for reading too, so that ReopenPassFile can read it back without opening it again.
  passFiles[n] = pl::OpenResolved(hostPassFiles[n], "wb+x");
  if (!passFiles[n] && errno == EEXIST) {
    RemoveResolved(hostPassFiles[n]);
    passFiles[n] = pl::OpenResolved(hostPassFiles[n], "wb+x");
  }
  if (!passFiles[n]) return PNG_OUTPUT_FAILED;
  BufferStream(passFiles[n], n, streamKind == StreamKind::TEXT ? PNG_CHUNK_BUFFER_SIZE : PassPixels(n));
  return PNG_OK;
}

// A pass file still open from its writing (and flushed) is read from its start as it stands;
// one that was closed is opened again for reading.
LONG PNGFileProcessor::Decoder::ReopenPassFile(int n) {
  PNG_CHECK(n >= 0 && n < PNG_PASSES, kUnit);
  if (passFiles[n]) {
    if (std::fseek(passFiles[n], 0, SEEK_SET) == 0) return PNG_OK;
    workFileFailed = true;
    return PNG_READ_FAILED;
  }
  passFiles[n] = pl::OpenResolved(hostPassFiles[n], "rb");
  if (!passFiles[n]) {
    workFileFailed = true;
    return PNG_READ_FAILED;
  }
  BufferStream(passFiles[n], n, streamKind == StreamKind::TEXT ? PNG_CHUNK_BUFFER_SIZE : PassPixels(n));
  return PNG_OK;
}

// The pixels of pass n (of the whole image when it is not interlaced).
uint64_t PNGFileProcessor::Decoder::PassPixels(int n) const {
  if (!info.lInterlace) return static_cast<uint64_t>(info.lWidth) * static_cast<uint64_t>(info.lHeight);
  if (kPassFirstColumn[n] >= info.lWidth || kPassFirstRow[n] >= info.lHeight) return 0;
  const uint64_t columns = static_cast<uint64_t>((info.lWidth - kPassFirstColumn[n] - 1) / kPassColumnStep[n] + 1);
  const uint64_t rows = static_cast<uint64_t>((info.lHeight - kPassFirstRow[n] - 1) / kPassRowStep[n] + 1);
  return columns * rows;
}

// Buffers stream `slot` (a pass file, or PNG_PASSES for the work file) with up to 64 KB of the
// decoder's own, enough for `pixels` pixels: setvbuf without a buffer keeps the C library's
// 4 KB one, and a large image would take a write call for every 4 KB. The buffer outlives
// the stream, which is closed before the next one of the slot is opened.
void PNGFileProcessor::Decoder::BufferStream(FILE* f, int slot, uint64_t pixels) {
  const uint64_t pixelBytes = info.lBitDepth < 8 ? 1 : static_cast<uint64_t>(info.lChannels * info.lBitDepth / 8);
  const size_t size = static_cast<size_t>(std::clamp<uint64_t>(pixels * pixelBytes, 512, uint64_t{1} << 16));
  std::vector<char>& buffer = streamBuffers[slot];
  try {
    if (buffer.size() < size) buffer.resize(size);
  } catch (const std::bad_alloc&) {
    return;  // the library's own buffer serves
  }
  std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
}

void PNGFileProcessor::Decoder::ClosePassFiles() {
  for (FILE*& f : passFiles)
    if (f) {
      std::fclose(f);
      f = nullptr;
    }
}

void PNGFileProcessor::Decoder::RemovePassFiles() {
  for (const std::string& name : hostPassFiles) RemoveResolved(name);
}

bool PNGFileProcessor::WorkFileFailedOf() const { return pDecoder && pDecoder->workFileFailed; }

void PNGFileProcessor::RemoveWorkFiles() {
  if (!pDecoder) return;
  Decoder& d = *pDecoder;
  d.ClosePassFiles();
  d.RemovePassFiles();
  RemoveResolved(d.hostWorkFile);
  RemoveResolved(d.hostTextFile);
}

uint64_t PNGFileProcessor::InflatedTextBytesOf() const { return pDecoder ? pDecoder->inflatedTextTotal : 0; }
