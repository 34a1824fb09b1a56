// The PNG front end bound to one IMG_INFO record: the writer (through libpng), the reading
// front end, and the four text loaders over the text file "temptext". The decoder itself is in
// pngfiles.cpp and zchunks.cpp.
#include "formats/pngproc.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>

#include "filters/filter_request.h"
#include "formats/png_decoder.h"
#include "platform/fs/file.h"
#include "shell/services/file_system.h"
#include "shell/services/taveno.h"
#include "viewer/image.h"

static_assert(sizeof(IMG_INFO) <= IMG_INFO_BLOCK_SIZE, "a record fits its pool block");

namespace {

// "_TVNOv2xx" with its first character replaced by the record's signature character.
constexpr const char kSignatureValue[] = "_TVNOv2xx";
constexpr size_t kSignatureLength = sizeof kSignatureValue - 1;
static_assert(kSignatureLength == 9, "the signature value has 9 characters");

// The loaders run in a load: after the fourth the text file has served its purpose.
constexpr LONG kTextLoaders = 4;

// The 22 bytes the box text holds for each table entry scanned: one record and room for the
// terminator that formatting writes.
constexpr size_t kBoxSlot = NOTATION_BOX_RECORD_LENGTH + 1;

LONG ClampBoxValue(ULONG stored) {
  // The table keeps the tracked rectangle's values as they came; one dragged past the window's
  // left or bottom edge wrapped below 0.
  const LONG value = static_cast<LONG>(stored);
  return std::clamp(value, NOTATION_BOX_VALUE_MIN, NOTATION_BOX_VALUE_MAX);
}

// The parts of a write that libpng may abandon by its error return. Everything the error path
// needs is made before setjmp and not changed after it, and nothing here has a destructor, so
// the longjmp skips no clean-up.
struct PngWrite {
  png_structp png;
  png_infop info;
  FILE* file;
  png_uint_32 width, height;
  png_bytepp rows;
  png_textp texts;
  int textCount;
};

// False when libpng reported an error.
bool WriteWithLibpng(const PngWrite& w) {
  if (setjmp(png_jmpbuf(w.png))) return false;
  png_init_io(w.png, w.file);
  png_set_IHDR(w.png, w.info, w.width, w.height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_text(w.png, w.info, w.texts, w.textCount);
  png_write_info(w.png, w.info);
  png_write_image(w.png, w.rows);
  png_write_end(w.png, w.info);
  return true;
}

png_text UncompressedText(const char* keyword, char* text) {
  png_text t{};
  t.compression = PNG_TEXT_COMPRESSION_NONE;
  t.key = const_cast<png_charp>(keyword);
  t.text = text;
  t.text_length = std::strlen(text);
  return t;
}

uint32_t BigEndian32Of(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Appends `value` (of `fullLength` bytes, of which `value` holds the first ones) to the text in
// `destination` within `room` characters in all: whole when it fits, else the leading lines
// that do.
void AppendWithinRoom(char* destination, size_t room, const std::string& value, uint64_t fullLength) {
  const size_t used = strnlen(destination, room);
  const size_t left = room - used;
  size_t take = value.size();
  if (fullLength > left) {
    const size_t lastLineEnd = value.rfind(LINE_FEED_CHAR, left == 0 ? 0 : left - 1);
    take = (left == 0 || lastLineEnd == std::string::npos) ? 0 : lastLineEnd + 1;
  }
  std::memcpy(destination + used, value.data(), take);
  destination[used + take] = '\0';
}

}  // namespace

PNGFileProcessor::PNGFileProcessor(IWindow* /*window: not kept*/, IMG_INFO* info)
    : pImageWindow(info ? info->pImageWindow : nullptr), pImgInfo(info), pFileSystem(new FileSystem) {}

PNGFileProcessor::~PNGFileProcessor() { delete pFileSystem; }

// ---------------------------------------------------------------------------------------------
// Writing.

LONG PNGFileProcessor::ProcessOutputPNG(char* path) {
  IFUNCTRACE_DEVELOP();
  PNG_CHECK(pImgInfo && path, "pngproc");
  if (!pImgInfo || !path) return RC_OUTPUT_FILE_OPEN_ERROR;
  IMG_INFO& info = *pImgInfo;
  if (!info.pPixels || info.lWidth <= 0 || info.lHeight <= 0) {
    ReportAssertionFailure("pngproc", __LINE__);  // the image window always has an image to save
    return RC_FILE_IO_ERROR;
  }

  // 1. The file, beside its final name until the whole of it is written.
  pl::fs::AtomicFileWriter out(path);
  if (!out.stream()) return RC_OUTPUT_FILE_OPEN_ERROR;

  // 2. libpng's structures, the row table and the box text.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop pngInfo = png ? png_create_info_struct(png) : nullptr;
  png_bytepp rows = new (std::nothrow) png_bytep[static_cast<size_t>(info.lHeight)];
  char* boxText = nullptr;
  LONG rc = (png && pngInfo && rows) ? BuildNotationBoxText(boxText) : RC_NO_MEMORY;
  if (rc != 0) {
    png_destroy_write_struct(&png, &pngInfo);
    delete[] rows;
    return rc;
  }

  // 4. Rows. The image window's buffer pads each row to a multiple of 4 bytes, as its bitmap
  // reads it: its rows are that far apart.
  size_t stride = static_cast<size_t>(info.lWidth);
  if (pImageWindow && info.pPixels == pImageWindow->PixelsOf() && pImageWindow->RowStrideOf() >= info.lWidth)
    stride = static_cast<size_t>(pImageWindow->RowStrideOf());
  for (LONG i = 0; i < info.lHeight; ++i) rows[i] = info.pPixels + static_cast<size_t>(i) * stride;

  // 5, 6. The signature and the other texts, in the order of the file.
  char signature[kSignatureLength + 1];
  std::memcpy(signature, kSignatureValue, sizeof signature);
  signature[0] = info.chSignature == 'Y' ? 'Y' : 'N';
  png_text texts[4];
  int count = 0;
  texts[count++] = UncompressedText(PNG_KEYWORD_SIGNATURE, signature);
  if (info.pszNotesText && *info.pszNotesText) texts[count++] = UncompressedText(PNG_KEYWORD_NOTES, info.pszNotesText);
  if (boxText && *boxText) texts[count++] = UncompressedText(PNG_KEYWORD_BOXES, boxText);
  if (info.pszLabelText && *info.pszLabelText) texts[count++] = UncompressedText(PNG_KEYWORD_PROLOG, info.pszLabelText);

  // 3, 7. libpng's error return ends the write with RC_FILE_IO_ERROR.
  const PngWrite w{png, pngInfo, out.stream(), static_cast<png_uint_32>(info.lWidth),
                   static_cast<png_uint_32>(info.lHeight), rows, texts, count};
  const bool written = WriteWithLibpng(w);
  png_destroy_write_struct(&png, &pngInfo);
  delete[] rows;
  delete[] boxText;
  if (!written) return RC_FILE_IO_ERROR;
  // A full disk often shows only when the last buffered bytes go out: the save is done only
  // when the file is closed and in place.
  return out.Commit() ? 0 : RC_FILE_IO_ERROR;
}

// The records of the image window's annotation boxes, from entry 0 to its last used entry, in
// a buffer of 22 bytes for each entry scanned; null when there is no entry to scan.
LONG PNGFileProcessor::BuildNotationBoxText(char*& boxText) {
  boxText = nullptr;
  if (!pImageWindow) return 0;
  const IMAGE_FILTER_REQUEST* table = pImageWindow->ElementTableOf();
  const LONG last = std::min<LONG>(pImageWindow->LastElementIndexOf(), static_cast<LONG>(MAX_OPEN_FILTERS) - 1);
  if (!table || last < 0) return 0;
  const size_t scanned = static_cast<size_t>(last) + 1;
  boxText = new (std::nothrow) char[scanned * kBoxSlot + 1];
  if (!boxText) return RC_NO_MEMORY;
  size_t length = 0;
  for (size_t i = 0; i < scanned; ++i) {
    const IMAGE_FILTER_REQUEST& entry = table[i];
    if (entry.bOperation != NOTATION_BOX_ELEMENT) continue;
    // Clamped values take four characters each, so every record is exactly 21 characters and
    // the reload finds each at its place.
    const int n = std::snprintf(boxText + length, kBoxSlot, "%c %04d %04d %04d %04d", entry.chNotation,
                                static_cast<int>(ClampBoxValue(entry.ulRegionWidth)),
                                static_cast<int>(ClampBoxValue(entry.ulRegionHeight)),
                                static_cast<int>(ClampBoxValue(entry.ulRegionX)),
                                static_cast<int>(ClampBoxValue(entry.ulRegionY)));
    PNG_CHECK(n == static_cast<int>(NOTATION_BOX_RECORD_LENGTH), "pngproc");
    length += NOTATION_BOX_RECORD_LENGTH;
  }
  boxText[length] = '\0';
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Reading.

LONG PNGFileProcessor::ProcessInputPNG(FILE* file, const std::string& workDirectory) {
  IFUNCTRACE_DEVELOP();
  png_byte signature[8];
  bool ok = file && std::fread(signature, 1, sizeof signature, file) == sizeof signature &&
            png_sig_cmp(signature, 0, sizeof signature) == 0;
  if (!ok) {
    lStatus = 0;
    return RC_INVALID_FORMAT;
  }
  std::rewind(file);
  const LONG decoded = DecodePNGFile(file, workDirectory);
  ok = decoded == PNG_OK;
  // Rows of more or fewer bytes per pixel than one would be read as another image: only grey
  // and palette images of 8 bits or less are shown.
  if (ok) ok = pImgInfo->lChannels == 1 && pImgInfo->lBitDepth <= 8;
  if (ok) return 0;
  lStatus = 0;
  const bool workFiles = WorkFileFailedOf();
  RemoveWorkFiles();
  if (decoded == PNG_STOPPED) return RC_CANCELLED_BY_USER;
  return workFiles ? RC_OUTPUT_FILE_OPEN_ERROR : RC_INVALID_FORMAT;
}

// ---------------------------------------------------------------------------------------------
// Text loaders.

bool PNGFileProcessor::FindTextValue(const char* keyword, size_t room, std::string& value, uint64_t& fullLength) {
  if (lStatus == 0 || !pImgInfo || !pImgInfo->pszTextFileName) return false;
  const char* name = pImgInfo->pszTextFileName;
  if (pFileSystem->FileSize(name) <= 0) return false;
  FILE* file = pl::fopen(name, "rb");
  if (!file) return false;
  ++lLoadersRun;
  const int64_t size = pl::fs::FileSize64(name);

  // Chunks as the decoder copied them: length, type, data, CRC (not checked). The file is
  // ours, but a crash may have cut it: a chunk that runs past its end ends the walk.
  const size_t keywordLength = std::strlen(keyword);
  bool found = false;
  int64_t at = 0;
  unsigned char header[8];
  while (!found && std::fread(header, 1, sizeof header, file) == sizeof header) {
    const uint64_t length = BigEndian32Of(header);
    const int64_t next = at + 8 + static_cast<int64_t>(length) + 4;
    if (next > size) break;
    if (std::memcmp(header + 4, "tEXt", 4) == 0 && length > keywordLength) {
      std::string key(keywordLength + 1, '\0');
      if (std::fread(key.data(), 1, key.size(), file) != key.size()) break;
      if (std::memcmp(key.data(), keyword, keywordLength + 1) == 0) {
        fullLength = length - keywordLength - 1;
        value.resize(static_cast<size_t>(std::min<uint64_t>(fullLength, room)));
        found = std::fread(value.data(), 1, value.size(), file) == value.size();
        break;
      }
    }
    if (fseeko(file, next, SEEK_SET) != 0) break;
    at = next;
  }
  std::fclose(file);
  if (lLoadersRun >= kTextLoaders) pFileSystem->DeleteThisFile(name);
  return found;
}

IBase::Boolean PNGFileProcessor::TavenoSignatureLocated(IBase::Boolean* inverted) {
  IFUNCTRACE_DEVELOP();
  std::string value;
  uint64_t length = 0;
  if (!FindTextValue(PNG_KEYWORD_SIGNATURE, 1, value, length)) return false;
  if (inverted && !value.empty() && value[0] == 'Y') *inverted = true;
  return true;
}

void PNGFileProcessor::LoadPNGFilePrologText(char* labelText) {
  IFUNCTRACE_DEVELOP();
  std::string value;
  uint64_t length = 0;
  if (labelText && FindTextValue(PNG_KEYWORD_PROLOG, PNG_PROLOG_ROOM, value, length))
    AppendWithinRoom(labelText, PNG_PROLOG_ROOM, value, length);
}

void PNGFileProcessor::LoadPNGFileNotesText(char* notesText) {
  IFUNCTRACE_DEVELOP();
  std::string value;
  uint64_t length = 0;
  if (notesText && FindTextValue(PNG_KEYWORD_NOTES, PNG_NOTES_ROOM, value, length))
    AppendWithinRoom(notesText, PNG_NOTES_ROOM, value, length);
}

void PNGFileProcessor::LoadPNGFileNotationParameters(char* boxText) {
  IFUNCTRACE_DEVELOP();
  std::string value;
  uint64_t length = 0;
  if (!boxText || !FindTextValue(PNG_KEYWORD_BOXES, PNG_BOXES_ROOM, value, length)) return;
  std::memcpy(boxText, value.data(), value.size());
  boxText[value.size()] = '\0';
}
