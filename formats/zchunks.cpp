// zlib streams (RFC 1950) inside PNG chunks: the stream header and trailer, the inflate
// decoder's input hook across IDAT chunks and its output hook, text chunks (tEXt, zTXt) and
// copying chunks to the text file "temptext".
#include <algorithm>
#include <cstring>

#include "formats/crc32_1.h"
#include "formats/png_decoder.h"
#include "platform/fs/file.h"

namespace {

constexpr const char kUnit[] = "zchunks";
constexpr uint32_t IDAT = ChunkType("IDAT"), zTXt = ChunkType("zTXt"), tEXt = ChunkType("tEXt");

// The keywords whose texts go into the record, in the order of its text fields.
constexpr const char* kRecordKeywords[5] = {"Author", "Copyright", "Software", "Source", "Title"};
constexpr size_t kMaxKeywordLength = 80;  // the PNG specification allows 79 and the zero byte

void PutBigEndian32(BYTE* p, uint32_t v) {
  p[0] = static_cast<BYTE>(v >> 24);
  p[1] = static_cast<BYTE>(v >> 16);
  p[2] = static_cast<BYTE>(v >> 8);
  p[3] = static_cast<BYTE>(v);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Input.

// The next byte of the stream: from the chunk buffer, else through the input hook.
int PNGFileProcessor::Decoder::NextInputByte() {
  if (input.count > 0) {
    input.count--;
    return *input.next++;
  }
  return NextCompressedByte();
}

// Called when the chunk buffer holds no unread byte. Image data goes on into the next IDAT
// chunk; any other chunk ends it (10) and stays current, for the chunk loop to handle.
int PNGFileProcessor::Decoder::NextCompressedByte() {
  for (;;) {
    if (chunkLeft > 0) {
      size_t n = ReadChunkData(PNG_CHUNK_BUFFER_SIZE);
      if (n == 0) return -PNG_READ_FAILED;
      input.next = chunkBuffer.data() + 1;
      input.count = n - 1;
      return chunkBuffer[0];
    }
    if (streamKind == StreamKind::TEXT) return -PNG_BAD_FORMAT;  // a zTXt stream ends with its chunk
    if (CheckChunkCRC() != PNG_OK) {
      deferredFailure = PNG_READ_FAILED;
      return -PNG_READ_FAILED;
    }
    if (LONG rc = ReadChunkHeader()) {
      deferredFailure = rc;
      return -static_cast<int>(rc);
    }
    if (chunkType != IDAT) {
      pendingHeader = true;
      return -PNG_DATA_ENDED;
    }
    if (StopRequested()) {
      deferredFailure = PNG_STOPPED;
      return -PNG_STOPPED;
    }
    // An IDAT without data (valid PNG) is read through like any other: its CRC, then the next.
  }
}

// The 2-byte zlib header (RFC 1950 section 2.2): CMF with the method (8, deflate) and the window
// size, FLG with the check bits and no preset dictionary. Then the window, zero-filled, so that
// a distance past the start of the data never copies stale memory.
LONG PNGFileProcessor::Decoder::BeginZlibStream() {
  for (BYTE& b : zlibHeader) {
    int byte = NextInputByte();
    if (byte < 0) return -byte;
    b = static_cast<BYTE>(byte);
  }
  const unsigned cmf = zlibHeader[0], flg = zlibHeader[1];
  const unsigned cinfo = cmf >> 4;
  if (cinfo > 7 || (cmf * 256 + flg) % 31 != 0 || (cmf & 15) != 8 || (flg & 0x20)) return PNG_BAD_ZLIB_HEADER;
  windowSize = size_t{1} << (cinfo + 8);
  window.reset(new (std::nothrow) BYTE[windowSize]());
  return window ? PNG_OK : PNG_NO_MEMORY;
}

// Releases the window and reads the Adler-32 trailer without checking it. When the input ends
// or fails meanwhile, the trailer read just stops; the chunk loop goes on with the chunk that is
// then current.
void PNGFileProcessor::Decoder::EndZlibStream() {
  window.reset();
  windowSize = 0;
  for (int i = 0; i < 4; i++)
    if (NextInputByte() < 0) break;
}

// The rest of an image stream that is not worth inflating: its IDAT chunks are read through (and
// their CRCs checked) up to the next chunk, which the chunk loop then handles, as after a trailer.
void PNGFileProcessor::Decoder::SkipImageData() {
  input = {};
  while (NextCompressedByte() >= 0) input = {};
}

// ---------------------------------------------------------------------------------------------
// Output.

int PNGFileProcessor::Decoder::FlushInflateWindow(const BYTE* bytes, size_t count) {
  inflatedBytes += count;
  if (streamKind == StreamKind::IMAGE) return ConsumeImageBytes(bytes, count);
  // A zTXt text goes to pass file 0, up to its bound and the file's.
  const uint64_t room = std::min<uint64_t>(PNG_MAX_TEXT_BYTES - std::min<uint64_t>(PNG_MAX_TEXT_BYTES, inflatedBytes - count),
                                           PNG_MAX_INFLATED_TEXT_TOTAL - inflatedTextTotal);
  const size_t keep = static_cast<size_t>(std::min<uint64_t>(count, room));
  if (keep > 0 && std::fwrite(bytes, 1, keep, passFiles[0]) != keep) {
    textWriteFailed = true;
    return PNG_OUTPUT_FAILED;
  }
  inflatedTextTotal += keep;
  return keep < count ? PNG_TEXT_BOUND_REACHED : 0;
}

// ---------------------------------------------------------------------------------------------
// Text chunks.

// tEXt and zTXt: the texts of the record's keywords go into the record; any other keyword's
// chunk is copied to the text file.
LONG PNGFileProcessor::Decoder::ReadTextChunk() {
  PNG_CHECK(chunkType == tEXt || chunkType == zTXt, kUnit);
  const size_t n = ReadChunkData(PNG_CHUNK_BUFFER_SIZE);
  if (n < std::min<size_t>(chunkLength, PNG_CHUNK_BUFFER_SIZE)) return PNG_READ_FAILED;
  const char* data = reinterpret_cast<const char*>(chunkBuffer.data());
  int field = -1;
  size_t keywordLength = 0;
  for (int k = 0; k < 5; k++) {
    const size_t len = std::strlen(kRecordKeywords[k]);
    if (len < kMaxKeywordLength && len < n && std::memcmp(data, kRecordKeywords[k], len + 1) == 0) {
      field = k;
      keywordLength = len;
      break;
    }
  }
  if (field < 0) return CopyChunkToTextFile(n);
  // The first text of a keyword is the one kept; a later one is not read, nor inflated.
  char** fields[5] = {&info.pszAuthor, &info.pszCopyright, &info.pszSoftware, &info.pszSource, &info.pszTitle};
  if (*fields[field]) return processor.SkipChunkData();
  if (chunkType == zTXt && inflatedTextTotal >= PNG_MAX_INFLATED_TEXT_TOTAL) {
    if (!textLimitWarned) ReportWarning(WARNING_TEXT_LIMIT);
    textLimitWarned = true;
    return processor.SkipChunkData();
  }

  std::string text;
  if (chunkType == tEXt) {
    // Sized by the bytes actually present, never by the declared length.
    text.assign(data + keywordLength + 1, n - keywordLength - 1);
    while (chunkLeft > 0 && text.size() < PNG_MAX_TEXT_BYTES) {
      size_t more = ReadChunkData(std::min(PNG_CHUNK_BUFFER_SIZE, PNG_MAX_TEXT_BYTES - text.size()));
      if (more == 0) return PNG_READ_FAILED;
      text.append(reinterpret_cast<const char*>(chunkBuffer.data()), more);
    }
  } else {
    if (n < keywordLength + 2 || chunkBuffer[keywordLength + 1] != 0) return PNG_BAD_FORMAT;  // method 0 only
    input.next = chunkBuffer.data() + keywordLength + 2;
    input.count = n - keywordLength - 2;
    streamKind = StreamKind::TEXT;
    textWriteFailed = false;
    inflatedBytes = 0;
    LONG rc = BeginZlibStream();
    if (rc == PNG_OK) rc = OpenPassFile(0);
    if (rc != PNG_OK) {
      window.reset();
      ClosePassFiles();
      return rc;
    }
    // A failure inside the stream keeps the text inflated so far; a failed write does not.
    inflater->InflateStream(window.get(), windowSize);
    EndZlibStream();
    streamKind = StreamKind::IMAGE;
    if (textWriteFailed || std::fflush(passFiles[0]) != 0) {
      ClosePassFiles();
      return PNG_OUTPUT_FAILED;
    }
    rc = ReopenPassFile(0);
    if (rc != PNG_OK) {
      ClosePassFiles();
      return rc;
    }
    char block[PNG_CHUNK_BUFFER_SIZE];
    size_t got;
    while (text.size() < PNG_MAX_TEXT_BYTES &&
           (got = std::fread(block, 1, std::min(sizeof block, PNG_MAX_TEXT_BYTES - text.size()), passFiles[0])) > 0)
      text.append(block, got);
    ClosePassFiles();
    RemovePassFiles();  // only the scratch text was in it
  }
  try {
    texts[field] = std::move(text);
  } catch (const std::bad_alloc&) {
    return PNG_NO_MEMORY;
  }
  *fields[field] = texts[field].data();
  return PNG_OK;
}

// Appends the current chunk, whole, to the text file: length, type, data (the `alreadyRead`
// bytes in the chunk buffer and the rest of the chunk), and the CRC of type and data. Chunks
// larger than the text bound are not copied; the chunk loop skips them.
LONG PNGFileProcessor::Decoder::CopyChunkToTextFile(size_t alreadyRead) {
  info.pszTextFileName = textFileName.data();
  if (chunkLength > PNG_MAX_TEXT_BYTES) return PNG_OK;
  PNG_CHECK(alreadyRead + chunkLeft == chunkLength, kUnit);
  FILE* out = pl::OpenResolved(hostTextFile, "ab");
  if (!out) return PNG_OUTPUT_FAILED;
  BYTE header[8];
  PutBigEndian32(header, chunkLength);
  PutBigEndian32(header + 4, chunkType);
  ULONG crc = UpdateCRC32(CRC32_INITIAL, header + 4, 4);
  bool written = std::fwrite(header, 1, 8, out) == 8;
  crc = UpdateCRC32(crc, chunkBuffer.data(), alreadyRead);
  written = written && (alreadyRead == 0 || std::fwrite(chunkBuffer.data(), 1, alreadyRead, out) == alreadyRead);
  LONG rc = PNG_OK;
  while (written && chunkLeft > 0) {
    size_t n = ReadChunkData(PNG_CHUNK_BUFFER_SIZE);
    if (n == 0) {
      rc = PNG_READ_FAILED;
      break;
    }
    crc = UpdateCRC32(crc, chunkBuffer.data(), n);
    written = std::fwrite(chunkBuffer.data(), 1, n, out) == n;
  }
  BYTE trailer[4];
  PutBigEndian32(trailer, crc ^ 0xFFFFFFFFu);
  if (rc == PNG_OK) written = written && std::fwrite(trailer, 1, 4, out) == 4;
  written = std::fflush(out) == 0 && written;
  written = std::fclose(out) == 0 && written;
  if (rc != PNG_OK) return rc;
  return written ? PNG_OK : PNG_OUTPUT_FAILED;
}
