// The VICAR reader (a text label of KEY=VALUE items at the head of the file) and the PNG reader
// (the PNG front end's raw work file read as plain records).
#include "formats/telerese.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "formats/pngproc.h"
#include "platform/fs/file.h"
#include "shell/services/load_stop.h"
#include "shell/services/memmgr.h"
#include "shell/services/taveno.h"
#include "shell/services/taveno_configuration.h"

namespace {

constexpr const char kLabelSizeKey[] = "LBLSIZE=";
constexpr size_t kLabelSizeKeyLength = sizeof kLabelSizeKey - 1;
// Keys and values longer than this are cut.
constexpr size_t kItemRoom = 131;

// A decimal number as the C library's atoi reads it (leading blanks, a sign, digits up to the
// first other character), but in 64 bits and saturating, so that no file value overflows.
// False when no digit follows.
bool ReadDecimal(const char* text, const char* end, int64_t& value) {
  const char* p = text;
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p >= end || *p < '0' || *p > '9') return false;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max() / 10 - 9;
  int64_t n = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) n = n < kMax ? n * 10 + (*p - '0') : kMax;
  value = negative ? -n : n;
  return true;
}

bool BeginsWith(const std::string& text, const char* start) { return text.compare(0, std::strlen(start), start) == 0; }

// The size of an open file, the stream left at its start; -1 when it cannot be told.
int64_t SizeOfOpenFile(FILE* file) {
  if (fseeko(file, 0, SEEK_END) != 0) return -1;
  const int64_t size = ftello(file);
  std::rewind(file);
  return size;
}

// Gives the label area back to the pool on every way out of the identification.
struct PoolBlock {
  char* block = nullptr;
  ~PoolBlock() {
    if (block && pMemoryManager) pMemoryManager->DeallocateMemoryBlock(block);
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// VICAR.

IBase::Boolean TelescopeResolutionEnhancerTypeE::ObjectIdentified(FILE* imageFile, char* labelText, LONG* recordBytes,
                                                                  LONG* rows) {
  IFUNCTRACE_DEVELOP();
  BeginIdentification(imageFile);
  lBinaryLabelLines = 0;
  fTypeImage = 0;
  fFormatByte = 0;
  if (!imageFile) return false;

  // 2-4. "LBLSIZE=" and the label size, within the first 48 bytes.
  char head[kLabelSizeField];
  if (std::fread(head, 1, sizeof head, imageFile) != sizeof head) return false;
  std::rewind(imageFile);
  if (std::memcmp(head, kLabelSizeKey, kLabelSizeKeyLength) != 0) return false;
  int64_t labelSize = 0;
  if (!ReadDecimal(head + kLabelSizeKeyLength, head + sizeof head, labelSize) || labelSize < 0) return false;
  const int64_t fileSize = SizeOfOpenFile(imageFile);
  if (fileSize < 0 || labelSize > fileSize) return false;

  // 5. The label area, filled with line feeds, then the label read into it.
  const int64_t areaBytes = std::min(kLabelAreaLimit, labelSize + 1);
  PoolBlock area;
  if (pMemoryManager)
    area.block = static_cast<char*>(pMemoryManager->AllocateMemoryBlock(ALLOC_TEXT_BUFFER, static_cast<size_t>(areaBytes)));
  if (!area.block) ITHROW(IOutOfMemory("Unable to allocate buffer for Label Information"));
  std::memset(area.block, LINE_FEED_CHAR, static_cast<size_t>(areaBytes));
  const size_t labelBytes = static_cast<size_t>(std::min(labelSize, kLabelAreaLimit));
  if (std::fread(area.block, 1, labelBytes, imageFile) != labelBytes) return false;

  // 6. The items; a later item of a key replaces an earlier one.
  sizes_ = {};
  if (labelText) ReadLabelItems(area.block, static_cast<size_t>(areaBytes), labelText);
  const LabelSizes& sizes = sizes_;

  // 7. Recognised with NL, RECSIZE, TYPE='IMAGE' and FORMAT='BYTE', and sizes that can be
  // those of this file: the label and the first pixel record lie within it, and the prefix
  // leaves pixels in every record. Larger values than the pixel blocks hold are no image of
  // ours either (the base checks the row sizes).
  if (sizes.lines == 0 || sizes.recordLength == 0 || !fTypeImage || !fFormatByte) return false;
  if (sizes.recordLength <= 0 || sizes.lines <= 0 || sizes.prefix < 0 || sizes.prefix >= sizes.recordLength ||
      sizes.binaryLines < 0)
    return false;
  if (sizes.recordLength > kLargestPixelBlock || sizes.lines > kLargestPixelBlock ||
      sizes.binaryLines > std::numeric_limits<LONG>::max())
    return false;
  // Below 2^31 x 2^24 + the file size: no overflow.
  const int64_t firstPixel = labelSize + sizes.binaryLines * sizes.recordLength;
  if (firstPixel >= fileSize || firstPixel > std::numeric_limits<LONG>::max()) return false;

  // 8, 9. The first pixel record, and the outputs.
  lRecordLength = static_cast<LONG>(sizes.recordLength);
  lLines = static_cast<LONG>(sizes.lines);
  lLinePrefixBytes = static_cast<LONG>(sizes.prefix);
  lBinaryLabelLines = static_cast<LONG>(sizes.binaryLines);
  lImagePointer = static_cast<LONG>(firstPixel);
  return CompleteIdentification(firstPixel, recordBytes, rows);
}

// Items KEY=VALUE separated by blanks; a line feed, a NUL or the end of the area ends the label.
// Blanks inside a key are dropped; a value ends at the first blank after it began (so quoted
// values with blanks break into items, which the keys read here never have). Carriage returns
// are ignored. Each item with a value gives the record "KEY= VALUE", cut to 99 characters.
void TelescopeResolutionEnhancerTypeE::ReadLabelItems(const char* area, size_t areaBytes, char* labelText) {
  size_t at = 0;
  int records = 0;
  bool ended = false;
  auto endsLabel = [](char c) { return c == LINE_FEED_CHAR || c == '\0'; };
  while (!ended && records < MAX_LABEL_RECORDS) {
    std::string key, value;
    char record[LABEL_RECORD_LENGTH] = {};
    size_t used = 0;
    auto addToRecord = [&](char c) {
      if (used < static_cast<size_t>(LABEL_RECORD_LENGTH - 1)) record[used++] = c;
    };
    bool keyComplete = false;
    while (!keyComplete) {
      if (at >= areaBytes || endsLabel(area[at])) {
        ended = true;
        break;
      }
      const char c = area[at++];
      if (c == ' ' || c == CARRIAGE_RETURN_CHAR) continue;
      if (key.size() < kItemRoom) key += c;
      addToRecord(c);
      keyComplete = c == '=';
    }
    if (keyComplete) {
      addToRecord(' ');
      for (;;) {
        if (at >= areaBytes || endsLabel(area[at])) {
          ended = true;
          break;
        }
        const char c = area[at++];
        if (c == CARRIAGE_RETURN_CHAR) continue;
        if (c == ' ') {
          if (value.empty()) continue;
          break;
        }
        if (value.size() < kItemRoom) value += c;
        addToRecord(c);
      }
    }
    if (value.empty()) continue;  // a trailing run of blanks, or a key without a value
    AppendLabelRecord(labelText, record);
    ++records;
    TakeItem(key.c_str(), value.c_str());
  }
}

// The first key that matches the item's key at its start sets its value.
void TelescopeResolutionEnhancerTypeE::TakeItem(const char* keyText, const char* valueText) {
  const std::string key = keyText;
  const char* end = valueText + std::strlen(valueText);
  int64_t number = 0;
  auto numberOr0 = [&] { return ReadDecimal(valueText, end, number) ? number : 0; };
  if (BeginsWith(key, "RECSIZE=")) {
    sizes_.recordLength = numberOr0();
  } else if (BeginsWith(key, "TYPE=")) {
    if (std::strncmp(valueText, "'IMAGE'", 7) == 0) fTypeImage = 1;
  } else if (BeginsWith(key, "FORMAT=")) {
    if (std::strncmp(valueText, "'BYTE'", 6) == 0) fFormatByte = 1;
  } else if (BeginsWith(key, "NBB=")) {
    sizes_.prefix = numberOr0();
  } else if (BeginsWith(key, "NLB=")) {
    sizes_.binaryLines = numberOr0();
  } else if (BeginsWith(key, "NL=")) {
    sizes_.lines = numberOr0();
  }
}

// ---------------------------------------------------------------------------------------------
// PNG.

TelescopeResolutionEnhancerTypeF::TelescopeResolutionEnhancerTypeF(IWindow* owner, const char* imagePath,
                                                                   std::string workDirectory)
    : TelescopeResolutionEnhancer(owner), pImagePath(imagePath), strWorkDirectory(std::move(workDirectory)) {}

TelescopeResolutionEnhancerTypeF::~TelescopeResolutionEnhancerTypeF() {
  IFUNCTRACE_DEVELOP();
  if (pRawFile) std::fclose(pRawFile);
  pRawFile = nullptr;
  // The front end's record points into it; the front end goes first.
  delete pPngProcessor;
  pPngProcessor = nullptr;
  if (pImageInfo && pMemoryManager) pMemoryManager->DeallocateMemoryBlock(pImageInfo);
  pImageInfo = nullptr;
}

IBase::Boolean TelescopeResolutionEnhancerTypeF::ObjectIdentified(FILE* imageFile, char*, LONG* recordBytes, LONG* rows) {
  IFUNCTRACE_DEVELOP();
  BeginIdentification(nullptr);
  if (!imageFile) return false;
  // 1, 2. The decoding record and the front end.
  if (!pImageInfo && pMemoryManager)
    pImageInfo = static_cast<IMG_INFO*>(pMemoryManager->AllocateMemoryBlock(ALLOC_PNG_INTERFACE, sizeof(IMG_INFO)));
  if (!pImageInfo) {
    WriteDiagnostic(" Failed to allocate PNG interface buffer");
    return false;
  }
  std::memset(static_cast<void*>(pImageInfo), 0, sizeof(IMG_INFO));
  delete pPngProcessor;
  pPngProcessor = new PNGFileProcessor(nullptr, pImageInfo);  // the reader is no window
  pPngProcessor->SetStopRequest(&load_stop::Flag());

  // 3. The decode into the raw work file and the text file.
  fWorkFileFailed = false;
  if (LONG rc = pPngProcessor->ProcessInputPNG(imageFile, strWorkDirectory)) {
    fWorkFileFailed = rc == RC_OUTPUT_FILE_OPEN_ERROR;
    return false;
  }

  // 4. One record of width bytes per row.
  lRecordLength = pImageInfo->lWidth;
  lLines = pImageInfo->lHeight;
  lImagePointer = lLineSuffixBytes = lLabelRecords = 0;
  if (lRecordLength == 0 || lLines == 0) return false;

  // 5. The raw work file, read from its start.
  if (pRawFile) std::fclose(pRawFile);
  pRawFile = pImageInfo->pszWorkFileName ? pl::fopen(pImageInfo->pszWorkFileName, "rb") : nullptr;
  if (!pRawFile) {
    WriteDiagnostic("Error opening Raw Image file");
    fWorkFileFailed = true;
    pPngProcessor->RemoveWorkFiles();
    return false;
  }
  pInputFile = pRawFile;

  // 6. The outputs, rounded up to multiples of 4.
  return CompleteIdentification(0, recordBytes, rows);
}

void TelescopeResolutionEnhancerTypeF::LoadRetrievedText(char* labelText, char* notesText, char* boxText) {
  IFUNCTRACE_DEVELOP();
  if (!pPngProcessor) return;
  pPngProcessor->LoadPNGFilePrologText(labelText);
  pPngProcessor->LoadPNGFileNotesText(notesText);
  pPngProcessor->LoadPNGFileNotationParameters(boxText);
}

IBase::Boolean TelescopeResolutionEnhancerTypeF::SignatureLocated(IBase::Boolean* signature) {
  IFUNCTRACE_DEVELOP();
  return pPngProcessor && pPngProcessor->TavenoSignatureLocated(signature);
}
