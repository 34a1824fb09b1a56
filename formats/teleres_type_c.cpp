// The detached-label reader: the PDS label of an image file is the ".LBL" file beside it, and
// the image file holds nothing but records.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "formats/label_scan.h"
#include "formats/teleres.h"
#include "platform/fs/file.h"
#include "shell/services/memmgr.h"
#include "shell/services/taveno.h"

namespace {

// The label lines after the "NJPL" line; the label buffer takes their 99 records.
constexpr int kMoreLabelLines = 99;
static_assert(kMoreLabelLines <= MAX_LABEL_RECORDS, "the label's records fit the label buffer");

constexpr const char kLabelFileExtension[] = ".LBL";
// The pool block of the ".LBL" path: the path's length and 7 bytes, room for the extension
// that replaces a shorter one and the NUL.
constexpr size_t kLabelPathSlack = 7;
static_assert(sizeof kLabelFileExtension <= kLabelPathSlack);

}  // namespace

TelescopeResolutionEnhancerTypeC::TelescopeResolutionEnhancerTypeC(IWindow* owner, const char* imagePath)
    : TelescopeResolutionEnhancer(owner), pImagePath(imagePath) {}

TelescopeResolutionEnhancerTypeC::~TelescopeResolutionEnhancerTypeC() {
  if (pLabelFilePath && pMemoryManager) pMemoryManager->DeallocateMemoryBlock(pLabelFilePath);
}

IBase::Boolean TelescopeResolutionEnhancerTypeC::ObjectIdentified(FILE* imageFile, char* labelText, LONG* recordBytes,
                                                                  LONG* rows) {
  IFUNCTRACE_DEVELOP();
  BeginIdentification(imageFile);
  if (!imageFile || !MakeLabelFilePath()) return false;
  return ExternalLabelFileIsValid(labelText, recordBytes, rows);
}

bool TelescopeResolutionEnhancerTypeC::MakeLabelFilePath() {
  if (pLabelFilePath && pMemoryManager) pMemoryManager->DeallocateMemoryBlock(pLabelFilePath);
  pLabelFilePath = nullptr;
  if (!pImagePath) return false;
  size_t length = std::strlen(pImagePath);
  if (length < 5) return false;
  const char* dot = std::strrchr(pImagePath, '.');
  if (!dot || dot - pImagePath < 2) return false;
  pLabelFilePath = static_cast<char*>(pMemoryManager->AllocateMemoryBlock(ALLOC_TEXT_BUFFER, length + kLabelPathSlack));
  if (!pLabelFilePath) return false;
  size_t stem = static_cast<size_t>(dot - pImagePath);
  std::memcpy(pLabelFilePath, pImagePath, stem);
  std::memcpy(pLabelFilePath + stem, kLabelFileExtension, sizeof kLabelFileExtension);
  return true;
}

IBase::Boolean TelescopeResolutionEnhancerTypeC::ExternalLabelFileIsValid(char* labelText, LONG* recordBytes,
                                                                          LONG* rows) {
  // Found without regard to case: "img01.img" has its label in "img01.lbl" as well.
  FILE* labelFile = pl::OpenRegularFile(pLabelFilePath);
  if (!labelFile) return false;
  bool njpl = ReadLabelLine(labelFile) && label_scan::BeginsWith(pFileBuffer, KEYWORD_NJPL);
  if (njpl && labelText) {
    // Only a last line "END" without its line end ends the label early; "END" and its line
    // feed do not, so the keywords after it still count.
    for (int k = 0; k < kMoreLabelLines && ReadLabelLine(labelFile); ++k) {
      AppendLabelRecord(labelText, pFileBuffer);
      if (label_scan::IsLeadingPartOf(pFileBuffer, KEYWORD_END)) break;
      TakeLabelValue(pFileBuffer);
    }
  }
  std::fclose(labelFile);
  if (!njpl || lRecordLength == 0 || lLines == 0 || lImagePointer < 0) return false;
  int64_t firstPixel = lImagePointer >= 1 ? (int64_t{lImagePointer} - 1) * lRecordLength : 0;
  return CompleteIdentification(firstPixel, recordBytes, rows);
}

// Every test is made on every line, each on the line's beginning: keywords start in column 1.
void TelescopeResolutionEnhancerTypeC::TakeLabelValue(const char* line) {
  using label_scan::BeginsWith;
  using label_scan::ScanKeywordNumber;
  if (BeginsWith(line, KEYWORD_IMAGE_POINTER)) ScanKeywordNumber(line, lImagePointer);
  if (BeginsWith(line, KEYWORD_RECORD_BYTES)) ScanKeywordNumber(line, lRecordLength);
  if (BeginsWith(line, KEYWORD_LINE_SUFFIX_BYTES)) ScanKeywordNumber(line, lLineSuffixBytes);
  if (BeginsWith(line, KEYWORD_LINES)) ScanKeywordNumber(line, lLines);
}

// Rows of W = lPaddedRecordLength - lLineSuffixBytes bytes in file order, to the end of the
// file; the buffer is zeroed first, as the base's is. A file with more records than the
// buffer has rows is not the file its label describes: RC_FILE_IO_ERROR.
LONG TelescopeResolutionEnhancerTypeC::RetrieveImage(char* pixelBuffer, LONG* bytes, IBase::Boolean) {
  IFUNCTRACE_DEVELOP();
  if (!Identified() || !pixelBuffer || !bytes) return RC_INVALID_FORMAT;
  const int64_t capacity = std::max<int64_t>(*bytes, 0);
  const int64_t rowBytes = int64_t{lPaddedRecordLength} - lLineSuffixBytes;
  std::memset(pixelBuffer, 0, static_cast<size_t>(capacity));
  *bytes = 0;

  const bool padded = lRecordLength != lPaddedRecordLength || lLines != lPaddedLines;
  const bool wholeBlocks = !padded && lLineSuffixBytes == 0;
  const int64_t blockRecords = wholeBlocks ? std::max<int64_t>(IMAGE_BLOCK_SIZE / lRecordLength, 1) : 1;
  lBytesPerRead = static_cast<LONG>(blockRecords * lRecordLength);
  char* readBuffer = ReadBufferFor(lBytesPerRead);
  if (!readBuffer) return RC_NO_MEMORY;

  int64_t place = 0;
  int64_t sliceBytes = wholeBlocks ? lBytesPerRead : int64_t{lRecordLength} - lLineSuffixBytes;
  bool atEnd = false;
  while (!atEnd) {
    int64_t read = ReadPixels(readBuffer, lBytesPerRead, atEnd);
    if (read < 0) return RC_FILE_IO_ERROR;
    if (read == 0) break;
    sliceBytes = std::min(sliceBytes, read);
    if (place + sliceBytes > capacity) {
      *bytes = static_cast<LONG>(std::min(place, capacity));
      return RC_FILE_IO_ERROR;
    }
    std::memcpy(pixelBuffer + place, readBuffer, static_cast<size_t>(sliceBytes));
    place += wholeBlocks ? sliceBytes : rowBytes;
  }
  // Whole rows, as the base accounts them.
  if (wholeBlocks) place = (place + rowBytes - 1) / rowBytes * rowBytes;
  *bytes = static_cast<LONG>(std::min(place, capacity));
  return RC_SUCCESS;
}
