// The attached-label reader: an SFDU/PDS label at the head of the image file, in records of
// the image's own length; the archive image decoder's work file is such a file.
#include <cstdio>
#include <cstring>

#include "formats/label_scan.h"
#include "formats/teleres.h"
#include "shell/services/taveno.h"

namespace {

// The label lines after the SFDU line: 98, so that the label records and the one an absent
// ^IMAGE adds stay within MAX_LABEL_RECORDS.
constexpr int kMoreLabelLines = 98;
static_assert(kMoreLabelLines + 1 <= MAX_LABEL_RECORDS, "the label's records and the added ^IMAGE record");

// The END line ends the label whether its line ends in a line feed or in a carriage return
// and a line feed, as the work file's lines do.
bool EndsAttachedLabel(const char* line) {
  using label_scan::IsLeadingPartOf;
  return IsLeadingPartOf(line, KEYWORD_END) || std::strcmp(line, "END\n") == 0 || std::strcmp(line, "END\r\n") == 0;
}

}  // namespace

IBase::Boolean TelescopeResolutionEnhancerTypeA::ObjectIdentified(FILE* imageFile, char* labelText, LONG* recordBytes,
                                                                  LONG* rows) {
  IFUNCTRACE_DEVELOP();
  BeginIdentification(imageFile);
  if (!imageFile || !ReadLabelLine(imageFile) || !std::strstr(pFileBuffer, KEYWORD_SFDU_LABEL)) return false;
  if (labelText) {
    for (int k = 0; k < kMoreLabelLines && ReadLabelLine(imageFile); ++k) {
      AppendLabelRecord(labelText, pFileBuffer);
      if (EndsAttachedLabel(pFileBuffer)) break;
      TakeLabelValue(pFileBuffer);
    }
  }
  if (lLines == 0 || lRecordLength == 0) return false;
  if (lImagePointer == 0 && lLabelRecords != 0) {
    // Without ^IMAGE the image is taken to start at record LABEL_RECORDS, and the label text
    // shows the pointer so taken.
    lImagePointer = lLabelRecords;
    char line[LABEL_RECORD_LENGTH];
    std::snprintf(line, sizeof line, "%s %c %d", KEYWORD_IMAGE_POINTER, '=', static_cast<int>(lImagePointer));
    AppendLabelRecord(labelText, line);
  }
  if (lImagePointer < 0) return false;
  // Without either pointer the pixels start where the label reading stopped.
  int64_t firstPixel = lImagePointer >= 1 ? (int64_t{lImagePointer} - 1) * lRecordLength : -1;
  return CompleteIdentification(firstPixel, recordBytes, rows);
}

// The first test that holds sets its value; FILE_RECORDS and LINES set the same one, so the
// later line wins (in a work file, the image object's LINES follows FILE_RECORDS).
void TelescopeResolutionEnhancerTypeA::TakeLabelValue(const char* line) {
  using label_scan::BeginsWith;
  using label_scan::ScanKeywordNumber;
  if (BeginsWith(line, KEYWORD_IMAGE_POINTER))
    ScanKeywordNumber(line, lImagePointer);
  else if (BeginsWith(line, KEYWORD_LABEL_RECORDS))
    ScanKeywordNumber(line, lLabelRecords);
  else if (BeginsWith(line, KEYWORD_RECORD_BYTES))
    ScanKeywordNumber(line, lRecordLength);
  else if (std::strstr(line, KEYWORD_LINE_SUFFIX_BYTES))
    ScanKeywordNumber(line, lLineSuffixBytes);
  else if (std::strstr(line, "FILE_RECORDS"))
    ScanKeywordNumber(line, lLines);
  else if (std::strstr(line, KEYWORD_LINES))
    ScanKeywordNumber(line, lLines);
}
