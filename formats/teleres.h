// The image-file readers. The slot object makes one reader after the other for an open image
// file and asks each whether it recognises it; the one that does appends the file's label to
// the label text, reports the record length and the row count, leaves the file at the first
// pixel record, and later copies the pixel records into the pixel buffer as bitmap rows.
//
// The readers are plain objects, not windows: no reader ever shows a dialog, so the owner
// window is only kept. Every reader holds one file buffer of the buffer pool for its life (the
// pool has two, which the one-load-at-a-time rule of the load pipeline keeps enough).
//
// Every size a label gives is checked in 64 bits before it is used: a file whose sizes are
// zero, negative, larger than the largest pixel block, or whose suffix and prefix leave no
// pixel is not recognised, so nothing the slot object allocates from them can be overrun.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/iclui.h"

// The label text (the prolog): records of LABEL_RECORD_LENGTH characters (99 characters of a
// label line, blank-padded, and a line feed), at most MAX_LABEL_RECORDS of them, then a NUL.
inline constexpr LONG LABEL_RECORD_LENGTH = 100;
inline constexpr LONG MAX_LABEL_RECORDS = 99;
// 99 records of 100 characters and the NUL, with one byte to spare as the label buffer has.
inline constexpr LONG LABEL_BUFFER_SIZE = MAX_LABEL_RECORDS * LABEL_RECORD_LENGTH + 2;
static_assert(LABEL_BUFFER_SIZE == 9902, "the label buffer holds 9902 bytes");

// The base of every reader, with the row copier that the attached-label, VICAR and PNG readers
// share.
class TelescopeResolutionEnhancer {
 public:
  // The largest pixel block of the buffer pool (ALLOC_IMAGE_BITMAP): no image may need more,
  // and no record may be longer.
  static constexpr int64_t kLargestPixelBlock = 16777216;
  // Label lines are read with fgets into the file buffer: at most 254 characters a line.
  static constexpr int kLabelLineRoom = 255;

  // Takes the file buffer from the pool; throws IOutOfMemory "Unable to allocate file buffer
  // for image processing" when the pool has none. The owner is kept, unused.
  explicit TelescopeResolutionEnhancer(IWindow* owner);
  // Gives the file buffer back. The image file is the slot object's: it stays open.
  virtual ~TelescopeResolutionEnhancer();
  TelescopeResolutionEnhancer(const TelescopeResolutionEnhancer&) = delete;
  TelescopeResolutionEnhancer& operator=(const TelescopeResolutionEnhancer&) = delete;

  // True when the reader recognises `imageFile` (positioned at its start). It then has
  // appended its label records to `labelText` (a label buffer of LABEL_BUFFER_SIZE bytes
  // holding a label text, or null), set `*recordBytes` and `*rows` to the record length and
  // the line count rounded up to a multiple of 4, and left the file at the first pixel record.
  // After false the outputs and the label text mean nothing.
  virtual IBase::Boolean ObjectIdentified(FILE* imageFile, char* labelText, LONG* recordBytes, LONG* rows) = 0;

  // Copies the pixel records into `pixelBuffer`, which holds `*bytes` bytes (its capacity), as
  // rows of RowBytesOf() bytes, padding 0; the whole buffer is zeroed first. Inverting puts
  // the first record in the last row that fits. On return `*bytes` holds the bytes accounted:
  // the rows placed, or the whole capacity when inverting; after a non-zero result it means
  // nothing. 0, RC_FILE_IO_ERROR (the stream failed), RC_NO_MEMORY (no read buffer for records
  // longer than IMAGE_BLOCK_SIZE) or RC_INVALID_FORMAT (the file was not recognised: nothing
  // is touched).
  virtual LONG RetrieveImage(char* pixelBuffer, LONG* bytes, IBase::Boolean invertRows);

  // The PNG reader's text and signature; the base has neither.
  virtual void LoadRetrievedText(char* labelText, char* notesText, char* boxText) {}
  virtual IBase::Boolean SignatureLocated(IBase::Boolean* signature) { return false; }

  // n when n is a multiple of 4, else the next multiple of 4 above n.
  static int64_t SetToMod4Size(int64_t n);

  // What the recognised file's label gave, for the slot object's transfer: the record length
  // as the file has it (not rounded), the bytes of each record that are not pixels, the bytes
  // of a buffer row, and where the first pixel record starts in the image file.
  LONG RecordLengthOf() const { return lRecordLength; }
  LONG LineSuffixBytesOf() const { return lLineSuffixBytes; }
  LONG LinePrefixBytesOf() const { return lLinePrefixBytes; }
  LONG RowBytesOf() const { return lPaddedRecordLength - lLineSuffixBytes - lLinePrefixBytes; }
  int64_t FirstPixelOffsetOf() const { return firstPixelOffset_; }

 protected:
  // Resets the label state of a new identification: every size to 0, no record appended yet.
  void BeginIdentification(FILE* imageFile);
  // One label line (as fgets read it) as a label record appended to `labelText`: the line's
  // characters up to its line feed or end, a carriage return as a blank, at most 99, blanks to
  // 99 and a line feed at the end. Records start with the first line that holds anything but
  // blanks; no record is appended beyond MAX_LABEL_RECORDS.
  void AppendLabelRecord(char* labelText, const char* line);
  // The last step of a true identification: checks the sizes, positions the image file at
  // `firstPixelOffset` (or leaves it where it is when negative), rounds the record length and
  // the line count and reports them. False when the sizes are unsound or the seek fails.
  IBase::Boolean CompleteIdentification(int64_t firstPixelOffset, LONG* recordBytes, LONG* rows);
  // The line-reading of the labels; false at end of file or on a read error.
  bool ReadLabelLine(FILE* file);
  // A diagnostic line formatted into szDiagnostic and written to stderr in one call.
  void WriteDiagnostic(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The buffer a read of `bytes` goes to: the file buffer, or a buffer of the reader's own for
  // records longer than it. Null when that cannot be had.
  char* ReadBufferFor(int64_t bytes);
  // Reads up to `bytes` into `buffer`; -1 on a stream error. Writes the end-of-file
  // diagnostic when the read reached the end, and sets `atEnd`.
  int64_t ReadPixels(char* buffer, int64_t bytes, bool& atEnd);
  bool Identified() const { return identified_; }

  char szDiagnostic[104] = {};
  char* pFileBuffer = nullptr;   // IMAGE_BLOCK_SIZE bytes, an ALLOC_FILE_BUFFER pool block
  FILE* pInputFile = nullptr;    // the file the pixels are read from (not owned)
  LONG lBytesPerRead = 0;        // bytes asked of each read of the row copier
  LONG lImagePointer = 0;        // PDS ^IMAGE: 1-based number of the first pixel record
  LONG lRecordLength = 0;        // RECORD_BYTES
  LONG lLineSuffixBytes = 0;     // LINE_SUFFIX_BYTES: bytes after the pixels of a record
  LONG lLabelRecords = 0;        // LABEL_RECORDS (attached-label reader only)
  LONG lLinePrefixBytes = 0;     // bytes before the pixels of a record (0 for PDS files)
  LONG lLines = 0;               // rows of the image in the file
  LONG lPaddedLines = 0;         // lLines rounded up to a multiple of 4
  LONG lPaddedRecordLength = 0;  // lRecordLength rounded up to a multiple of 4

 private:
  bool SizesAreSound() const;

  [[maybe_unused]] IWindow* pOwner;  // kept: the readers show no dialog
  bool identified_ = false;
  bool recordsStarted_ = false;  // a line other than blanks has given a label record
  int64_t firstPixelOffset_ = 0;
  std::unique_ptr<char[]> longRecordBuffer_;  // records longer than IMAGE_BLOCK_SIZE
  int64_t longRecordBufferSize_ = 0;
};

// The reader of images whose SFDU/PDS label is attached at the head of the file, and of the
// work file that the archive image decoder writes.
class TelescopeResolutionEnhancerTypeA : public TelescopeResolutionEnhancer {
 public:
  explicit TelescopeResolutionEnhancerTypeA(IWindow* owner) : TelescopeResolutionEnhancer(owner) {}

  // The first line must hold "SFDU_LABEL"; up to 98 more label lines follow, to the END line.
  // Recognised when the label gives RECORD_BYTES and LINES (or FILE_RECORDS). Without ^IMAGE,
  // LABEL_RECORDS is taken as the image pointer and shown as one more label record.
  IBase::Boolean ObjectIdentified(FILE* imageFile, char* labelText, LONG* recordBytes, LONG* rows) override;

 private:
  void TakeLabelValue(const char* line);
};

// The reader of images whose PDS label is a separate ".LBL" file beside the image file (the
// image path with its extension replaced). Rows are copied in file order: inversion does not
// apply to these files.
class TelescopeResolutionEnhancerTypeC : public TelescopeResolutionEnhancer {
 public:
  // `imagePath` is the path the user chose; it must outlive the reader.
  TelescopeResolutionEnhancerTypeC(IWindow* owner, const char* imagePath);
  // Also gives back the ".LBL" path's pool block.
  ~TelescopeResolutionEnhancerTypeC() override;

  // The ".LBL" file must open and begin with "NJPL"; recognised when it gives RECORD_BYTES and
  // LINES.
  IBase::Boolean ObjectIdentified(FILE* imageFile, char* labelText, LONG* recordBytes, LONG* rows) override;

  // Reads the image file to its end in file order; RC_FILE_IO_ERROR also when the file holds
  // more data than the buffer takes. Otherwise as the base's.
  LONG RetrieveImage(char* pixelBuffer, LONG* bytes, IBase::Boolean invertRows) override;

 private:
  // The identification proper, once the ".LBL" path is known.
  IBase::Boolean ExternalLabelFileIsValid(char* labelText, LONG* recordBytes, LONG* rows);
  // The image path with its last "." (at position 2 or later) and what follows replaced by
  // ".LBL"; false when the path is shorter than 5 characters, has no such ".", or the pool
  // has no block for it.
  bool MakeLabelFilePath();
  void TakeLabelValue(const char* line);

  const char* pImagePath;
  char* pLabelFilePath = nullptr;  // ALLOC_TEXT_BUFFER block of the path's length + 7 bytes
};
