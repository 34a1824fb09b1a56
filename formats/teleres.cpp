// The reader base: the file buffer, the label records, the checks of a label's sizes, and the
// row copier that the attached-label, VICAR and PNG readers share.
#include "formats/teleres.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <new>

#include "shell/services/memmgr.h"
#include "shell/services/taveno.h"

TelescopeResolutionEnhancer::TelescopeResolutionEnhancer(IWindow* owner) : pOwner(owner) {
  IFUNCTRACE_DEVELOP();
  if (pMemoryManager)
    pFileBuffer = static_cast<char*>(pMemoryManager->AllocateMemoryBlock(ALLOC_FILE_BUFFER, IMAGE_BLOCK_SIZE));
  if (!pFileBuffer) ITHROW(IOutOfMemory("Unable to allocate file buffer for image processing"));
}

TelescopeResolutionEnhancer::~TelescopeResolutionEnhancer() {
  IFUNCTRACE_DEVELOP();
  if (pMemoryManager) pMemoryManager->DeallocateMemoryBlock(pFileBuffer);
}

int64_t TelescopeResolutionEnhancer::SetToMod4Size(int64_t n) {
  // The remainder of a negative n is negative: -5 gives -4, as for any other n.
  return n + (4 - n % 4) % 4;
}

// ---------------------------------------------------------------------------------------------
// Identification.

void TelescopeResolutionEnhancer::BeginIdentification(FILE* imageFile) {
  pInputFile = imageFile;
  lBytesPerRead = lImagePointer = lRecordLength = lLineSuffixBytes = lLabelRecords = lLinePrefixBytes = 0;
  lLines = lPaddedLines = lPaddedRecordLength = 0;
  identified_ = false;
  recordsStarted_ = false;
  firstPixelOffset_ = 0;
}

bool TelescopeResolutionEnhancer::ReadLabelLine(FILE* file) {
  return std::fgets(pFileBuffer, kLabelLineRoom, file) != nullptr;
}

void TelescopeResolutionEnhancer::AppendLabelRecord(char* labelText, const char* line) {
  if (!labelText) return;
  char record[LABEL_RECORD_LENGTH];
  std::memset(record, ' ', sizeof record);
  for (LONG k = 0; k < LABEL_RECORD_LENGTH - 1 && line[k] && line[k] != LINE_FEED_CHAR; ++k)
    if (line[k] != CARRIAGE_RETURN_CHAR) record[k] = line[k];
  record[LABEL_RECORD_LENGTH - 1] = LINE_FEED_CHAR;
  // Blank lines before the label's first text give no record.
  if (!recordsStarted_ && std::all_of(record, record + LABEL_RECORD_LENGTH - 1, [](char c) { return c == ' '; }))
    return;
  recordsStarted_ = true;
  // The label buffer holds MAX_LABEL_RECORDS records and the NUL, whatever a label holds.
  size_t end = strnlen(labelText, LABEL_BUFFER_SIZE - 1);
  if (end + LABEL_RECORD_LENGTH > size_t{MAX_LABEL_RECORDS} * LABEL_RECORD_LENGTH) return;
  std::memcpy(labelText + end, record, sizeof record);
  labelText[end + LABEL_RECORD_LENGTH] = '\0';
}

// The sizes every reader's pixels are copied by, checked before anything relies on them: a
// record of 1 byte up to the largest pixel block, lines from 1, a suffix and prefix that leave
// at least one pixel of each record, and padded rows that fit the largest pixel block.
bool TelescopeResolutionEnhancer::SizesAreSound() const {
  int64_t record = lRecordLength, lines = lLines;
  int64_t suffix = lLineSuffixBytes, prefix = lLinePrefixBytes;
  if (record <= 0 || record > kLargestPixelBlock || lines <= 0) return false;
  if (suffix < 0 || prefix < 0 || suffix + prefix >= record) return false;
  int64_t rowBytes = SetToMod4Size(record) - suffix - prefix;
  int64_t paddedLines = SetToMod4Size(lines);
  // rowBytes and paddedLines are below 2^31 here, so the product cannot overflow.
  return paddedLines <= kLargestPixelBlock / rowBytes;
}

IBase::Boolean TelescopeResolutionEnhancer::CompleteIdentification(int64_t firstPixelOffset, LONG* recordBytes,
                                                                    LONG* rows) {
  if (!SizesAreSound()) return false;
  if (firstPixelOffset >= 0) {
    if (!pInputFile || fseeko(pInputFile, firstPixelOffset, SEEK_SET) != 0) return false;
    firstPixelOffset_ = firstPixelOffset;
  } else {
    firstPixelOffset_ = pInputFile ? ftello(pInputFile) : -1;
    if (firstPixelOffset_ < 0) return false;
  }
  lPaddedRecordLength = static_cast<LONG>(SetToMod4Size(lRecordLength));
  lPaddedLines = static_cast<LONG>(SetToMod4Size(lLines));
  if (recordBytes) *recordBytes = lPaddedRecordLength;
  if (rows) *rows = lPaddedLines;
  identified_ = true;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Reading pixels.

void TelescopeResolutionEnhancer::WriteDiagnostic(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(szDiagnostic, sizeof szDiagnostic, format, arguments);
  va_end(arguments);
  std::fputs(szDiagnostic, stderr);
}

char* TelescopeResolutionEnhancer::ReadBufferFor(int64_t bytes) {
  if (bytes <= int64_t{IMAGE_BLOCK_SIZE}) return pFileBuffer;
  // A record longer than the pool's file buffer (bounded by the largest pixel block when the
  // file was recognised) is read through a buffer that fits it.
  if (longRecordBufferSize_ < bytes) {
    longRecordBuffer_.reset(new (std::nothrow) char[static_cast<size_t>(bytes)]);
    longRecordBufferSize_ = longRecordBuffer_ ? bytes : 0;
  }
  return longRecordBuffer_.get();
}

int64_t TelescopeResolutionEnhancer::ReadPixels(char* buffer, int64_t bytes, bool& atEnd) {
  size_t read = std::fread(buffer, 1, static_cast<size_t>(bytes), pInputFile);
  if (read < static_cast<size_t>(bytes)) {
    if (std::ferror(pInputFile)) return -1;
    atEnd = true;
    WriteDiagnostic("EOF on input file : IOStatus=[%d]\n", static_cast<int>(read));
  }
  return static_cast<int64_t>(read);
}

// Rows of W = lPaddedRecordLength - lLineSuffixBytes - lLinePrefixBytes bytes, each holding
// the pixels of one record (its bytes after the prefix and before the suffix), zero-padded.
// The buffer is zeroed whatever the layout: a pool block holds another image's pixels, and a
// file cut short must show only its own rows. Records beyond lLines stay out of the padding
// rows. Inverting puts the first record in the last row that fits the buffer and accounts the
// whole buffer, so that a short file's rows reach the bitmap in their places.
LONG TelescopeResolutionEnhancer::RetrieveImage(char* pixelBuffer, LONG* bytes, IBase::Boolean invertRows) {
  IFUNCTRACE_DEVELOP();
  if (!identified_ || !pixelBuffer || !bytes || !SizesAreSound()) return RC_INVALID_FORMAT;
  const int64_t capacity = std::max<int64_t>(*bytes, 0);
  const int64_t rowBytes = RowBytesOf();
  const int64_t pixelBytes = int64_t{lRecordLength} - lLineSuffixBytes - lLinePrefixBytes;
  std::memset(pixelBuffer, 0, static_cast<size_t>(capacity));
  *bytes = 0;

  const bool padded = lRecordLength != lPaddedRecordLength || lLines != lPaddedLines;
  const bool wholeBlocks = !padded && !invertRows && lLineSuffixBytes == 0 && lLinePrefixBytes == 0;
  // Whole blocks: as many records as fit IMAGE_BLOCK_SIZE (at least one), copied as read.
  const int64_t blockRecords = wholeBlocks ? std::max<int64_t>(IMAGE_BLOCK_SIZE / lRecordLength, 1) : 1;
  lBytesPerRead = static_cast<LONG>(blockRecords * lRecordLength);
  char* readBuffer = ReadBufferFor(lBytesPerRead);
  if (!readBuffer) return RC_NO_MEMORY;

  const int64_t fill = std::min<int64_t>(capacity, int64_t{lPaddedLines} * rowBytes);
  int64_t row = invertRows ? fill / rowBytes - 1 : 0;  // the next row of row reading
  int64_t written = 0;                                 // bytes placed by whole-block reading
  int64_t recordsLeft = lLines;
  int64_t sliceBytes = wholeBlocks ? lBytesPerRead : pixelBytes;  // cut to the bytes read
  bool atEnd = false;
  while (recordsLeft > 0 && !atEnd && (wholeBlocks ? written < fill : row >= 0 && row * rowBytes < fill)) {
    int64_t read = ReadPixels(readBuffer, lBytesPerRead, atEnd);
    if (read < 0) return RC_FILE_IO_ERROR;
    if (read == 0) break;
    if (wholeBlocks) {
      int64_t slice = std::min(read, fill - written);
      std::memcpy(pixelBuffer + written, readBuffer, static_cast<size_t>(slice));
      written += slice;
      recordsLeft -= (read + lRecordLength - 1) / lRecordLength;
      continue;
    }
    sliceBytes = std::min(sliceBytes, std::max<int64_t>(read - lLinePrefixBytes, 0));
    int64_t place = row * rowBytes;
    int64_t slice = std::min(sliceBytes, fill - place);
    std::memcpy(pixelBuffer + place, readBuffer + lLinePrefixBytes, static_cast<size_t>(slice));
    row += invertRows ? -1 : 1;
    --recordsLeft;
  }
  // Whole rows, so that the rest of a row that a file cut short leaves zero reaches the bitmap
  // as the rows of row reading do.
  if (wholeBlocks) row = (written + rowBytes - 1) / rowBytes;
  int64_t accounted = invertRows ? capacity : std::min(row * rowBytes, fill);
  *bytes = static_cast<LONG>(accounted);
  return RC_SUCCESS;
}
