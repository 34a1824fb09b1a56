// The VICAR and PNG readers, on the reader base of teleres.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "formats/teleres.h"

struct IMG_INFO;
class PNGFileProcessor;

// The reader of VICAR-labelled 8-bit images: a text label "LBLSIZE=n ..." of n bytes at the
// head of the file, then NLB records of binary label, then NL records of RECSIZE bytes whose
// first NBB bytes are not pixels.
class TelescopeResolutionEnhancerTypeE : public TelescopeResolutionEnhancer {
 public:
  explicit TelescopeResolutionEnhancerTypeE(IWindow* owner) : TelescopeResolutionEnhancer(owner) {}

  // Recognised when the label gives NL and RECSIZE, TYPE='IMAGE' and FORMAT='BYTE', and its
  // sizes are sound: RECSIZE and NL above 0, 0 <= NBB < RECSIZE, NLB >= 0, the label and the
  // first pixel record within the file. Each label item KEY=VALUE becomes the label record
  // "KEY= VALUE". Throws IOutOfMemory "Unable to allocate buffer for Label Information" when the
  // pool has no block for the label area.
  IBase::Boolean ObjectIdentified(FILE* imageFile, char* labelText, LONG* recordBytes, LONG* rows) override;

  // The binary label lines (NLB) of the recognised file.
  LONG BinaryLabelLinesOf() const { return lBinaryLabelLines; }

  // The most a VICAR label area holds of a label: larger labels are read this far.
  static constexpr int64_t kLabelAreaLimit = 16384;
  // The first bytes, where "LBLSIZE=" and the label size must stand.
  static constexpr size_t kLabelSizeField = 48;

 private:
  // Reads the items of the label area into label records and values.
  void ReadLabelItems(const char* area, size_t areaBytes, char* labelText);
  void TakeItem(const char* key, const char* value);

  // The sizes as the label gives them, in 64 bits until they are checked.
  struct LabelSizes {
    int64_t recordLength = 0, lines = 0, prefix = 0, binaryLines = 0;
  };
  LabelSizes sizes_;
  LONG lBinaryLabelLines = 0;
  LONG fTypeImage = 0;
  BYTE fFormatByte = 0;
};

// The reader of PNG files: the PNG front end decodes the file into the raw work file, whose
// rows (one byte per pixel) the base's row copier then reads; the texts this system stores in
// its PNG files come back through LoadRetrievedText and SignatureLocated.
class TelescopeResolutionEnhancerTypeF : public TelescopeResolutionEnhancer {
 public:
  // `imagePath` is the path the user chose; it must outlive the reader. The work files go into
  // `workDirectory` (empty: there is none, and a PNG file cannot be read).
  TelescopeResolutionEnhancerTypeF(IWindow* owner, const char* imagePath, std::string workDirectory);
  // Closes the raw work file, gives the decoding record back and deletes the front end.
  ~TelescopeResolutionEnhancerTypeF() override;

  // The label-text argument is not used. True when the front end reads the file and its image
  // has rows and columns; the raw work file is then open at its start.
  IBase::Boolean ObjectIdentified(FILE* imageFile, char* labelText, LONG* recordBytes, LONG* rows) override;

  // The label ("PROLOG"), notes ("USER_NOTES") and annotation-box texts, in this order.
  void LoadRetrievedText(char* labelText, char* notesText, char* boxText) override;
  // The fourth text loader, after which the text file is gone: true when the file carries the
  // SIGNATURE text of this system; `*signature` becomes true when its value begins with 'Y'.
  IBase::Boolean SignatureLocated(IBase::Boolean* signature) override;

  // After a false answer: whether the file is a PNG file whose work files could not be made,
  // written or read back (the load then reports the work-file error, not an invalid format).
  bool WorkFileFailedOf() const { return fWorkFileFailed; }

 private:
  [[maybe_unused]] const char* pImagePath;  // kept: the front end reads the open file
  IMG_INFO* pImageInfo = nullptr;           // ALLOC_PNG_INTERFACE block
  PNGFileProcessor* pPngProcessor = nullptr;
  FILE* pRawFile = nullptr;                 // the raw work file, opened here
  std::string strWorkDirectory;
  bool fWorkFileFailed = false;
};
