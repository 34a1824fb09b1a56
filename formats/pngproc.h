// The PNG front end and its record: `IMG_INFO` carries one image between the image window, the
// PNG writer and the PNG decoder; `PNGFileProcessor` is bound to one record. It writes a PNG
// file through libpng (8-bit grey, with the notes, label text and annotation boxes in tEXt
// chunks), and reads one by decoding it into the work file "tempimag" (and its text chunks into
// "temptext") in the work directory its caller names; its four text loaders then take this
// system's texts back out of "temptext".
//
// Work file layout: no header; rows top to bottom, each `lWidth` pixels left to right, each
// pixel its samples in PNG order (grey; grey, alpha; red, green, blue; red, green, blue, alpha;
// palette index). One byte per pixel for depths below 8 (the sample scaled to 0..255, palette
// indices too), one per sample at depth 8, two (big-endian) at depth 16. The palette is not
// applied.
#pragma once

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/base/ibase.h"
#include "platform/base/types.h"

class FileSystem;
class IWindow;
class ImageWindow;
struct BITMAPINFO2;

using ELEMENT = BYTE;  // one pixel sample of the image window's buffer

struct IMG_INFO {
  LONG lWidth;
  LONG lHeight;
  LONG lOffsetX, lOffsetY;              // oFFs
  LONG lPixelsPerUnitX, lPixelsPerUnitY;  // pHYs
  double dScaleX, dScaleY;              // sCAL
  double dGamma;                        // gAMA / 100000.0
  LONG lChromaticities[8];              // cHRM white x, y, red x, y, green x, y, blue x, y (x 100000)
  LONG lPhysicalUnit, lOffsetUnit, lScaleUnit;
  LONG lChannels;  // 1 grey or palette index, 2 grey and alpha, 3 RGB, 4 RGBA
  LONG lBitDepth;  // 1, 2, 4, 8 or 16
  LONG lColor;     // colour-type bit 1
  LONG lAlpha;     // colour-type bit 2
  LONG lTransparencySeen;
  LONG lInterlace;    // 0 none, 1 Adam7
  LONG lPaletteFlag;  // colour-type bit 0
  LONG lPaletteEntries;
  BYTE bPalette[256][3];
  USHORT usTransparentSample[3];  // tRNS: grey in the first, or red, green, blue
  BYTE bPaletteAlpha[256];
  // Texts of tEXt or zTXt chunks with these keywords, or null.
  char* pszAuthor;
  char* pszCopyright;
  char* pszSoftware;
  char* pszSource;
  char* pszTitle;
  ImageWindow* pImageWindow;  // for a save: the window whose annotation boxes are saved
  char* pszOutputFileName;    // for a save
  ELEMENT* pPixels;           // for a save: lWidth x lHeight samples, row 0 first
  BITMAPINFO2* pBitmapInfo;   // for a save
  char* pszLabelText;         // for a save: the label ("prolog") text
  char* pszNotesText;         // for a save: the user's notes
  LONG lPixelCount;           // for a save
  LONG lBitmapInfoSize;       // for a save
  char chSignature;           // for a save: 'Y' when the rows are shown inverted, else 'N'
  char* pszWorkFileName;      // the work file "tempimag" of the last decode
  char* pszTextFileName;      // the text file "temptext"
};

// A record is one ALLOC_PNG_INTERFACE block of the buffer pool.
inline constexpr size_t IMG_INFO_BLOCK_SIZE = 4096;

// The text chunks of this system's PNG files.
inline constexpr const char PNG_KEYWORD_SIGNATURE[] = "SIGNATURE";
inline constexpr const char PNG_KEYWORD_NOTES[] = "USER_NOTES";
inline constexpr const char PNG_KEYWORD_BOXES[] = "TAVENO_NOTATION_BOX";
inline constexpr const char PNG_KEYWORD_PROLOG[] = "PROLOG";

// One annotation box as the writer stores it: "%c %04d %04d %04d %04d" (letter, width, height,
// x, y), each value clamped to -999..9999 so that it takes exactly four characters.
inline constexpr size_t NOTATION_BOX_RECORD_LENGTH = 21;
inline constexpr LONG NOTATION_BOX_VALUE_MIN = -999;
inline constexpr LONG NOTATION_BOX_VALUE_MAX = 9999;

// What the text loaders take at most: the room of the label buffer (99 records and the NUL
// less its spare byte), of the notes buffer (MAX_TEXT_LENGTH less 13), and of the 4096-byte
// box-text buffer less its terminator.
inline constexpr size_t PNG_PROLOG_ROOM = 9901;
inline constexpr size_t PNG_NOTES_ROOM = 16370;
inline constexpr size_t PNG_BOXES_ROOM = 4095;

class PNGFileProcessor {
 public:
  // Bound to `info` (not owned) and to the record's image window; `window` is not kept.
  PNGFileProcessor(IWindow* window, IMG_INFO* info);
  virtual ~PNGFileProcessor();
  PNGFileProcessor(const PNGFileProcessor&) = delete;
  PNGFileProcessor& operator=(const PNGFileProcessor&) = delete;

  // Writes the record's image (lWidth x lHeight samples at pPixels, row 0 first) as an 8-bit
  // grey PNG file at `path`, with the tEXt chunks SIGNATURE, USER_NOTES (notes not empty),
  // TAVENO_NOTATION_BOX (the image window holds boxes) and PROLOG (label text not empty), in
  // this order. The file is written beside its final name and renamed over it only when every
  // write, the final close included, has succeeded: a failed save leaves an earlier file of
  // that name as it was. 0, RC_OUTPUT_FILE_OPEN_ERROR (the file cannot be created),
  // RC_NO_MEMORY (libpng's structures, the row table or the box text) or RC_FILE_IO_ERROR (a
  // write failed).
  LONG ProcessOutputPNG(char* path);

  // Reads a PNG file open for binary reading at its start: its signature must be PNG's, then
  // the decoder fills the record, the work file and the text file in `workDirectory`. Only grey
  // and palette images of 8 bits or less, whose work-file rows hold one byte per pixel, are
  // taken. 0, or with the status cleared: RC_OUTPUT_FILE_OPEN_ERROR when the work files could
  // not be made, written or read back (no work directory included), else RC_INVALID_FORMAT (the
  // decoder's own code is not passed on). A failed read leaves no work file behind.
  LONG ProcessInputPNG(FILE* file, const std::string& workDirectory);

  // The text loaders, run after a successful read. Each opens the text file named in the
  // record (a missing or empty one changes nothing and is not counted) and takes the first
  // tEXt chunk of its keyword; the fourth loader that opened the file deletes it.
  // True when the file carries the SIGNATURE text; `*inverted` becomes true when its value
  // begins with 'Y' and is left alone otherwise.
  IBase::Boolean TavenoSignatureLocated(IBase::Boolean* inverted);
  // Appends the PROLOG text to `labelText`: whole when it fits PNG_PROLOG_ROOM characters in
  // all, else its leading lines (each ending in a line feed) that fit.
  void LoadPNGFilePrologText(char* labelText);
  // Appends the USER_NOTES text to `notesText` the same way, within PNG_NOTES_ROOM.
  void LoadPNGFileNotesText(char* notesText);
  // Replaces `boxText` by the TAVENO_NOTATION_BOX text, at most PNG_BOXES_ROOM characters.
  void LoadPNGFileNotationParameters(char* boxText);

  LONG StatusOf() const { return lStatus; }

  // Decodes a PNG file open for binary reading at its start, its work files ("tempimag",
  // "temptext", "pngpass0.tmp" to "pngpass6.tmp") in `workDirectory`. 0, or a failure code:
  //   1-3 from the inflate decoder, 2 no memory, 3 a read of the input or of a pass file failed,
  //   4 an output file cannot be created or written, 5 not a PNG file of the accepted kinds or a
  //   malformed chunk, 6 the final consistency check failed, 8 IEND without image data, 9 an
  //   invalid zlib stream header, 10 the image data ended before its compressed stream.
  // On success the work file is complete and closed and its name is in the record; the texts
  // and names the record points to stay valid while this object lives.
  LONG DecodePNGFile(FILE* file, const std::string& workDirectory);
  // After a failed decode: whether it failed on its work files (made, written or read back).
  bool WorkFileFailedOf() const;
  // A request to stop, looked at between chunks and between the rows of the work file: once it
  // is set a decode ends with the code 11, and a read with RC_CANCELLED_BY_USER. Null: none.
  void SetStopRequest(const std::atomic<bool>* stop) { pStop = stop; }
  // The text bytes the last decode inflated (into its pass file), within its limits.
  uint64_t InflatedTextBytesOf() const;
  // Removes the work files of the last decode (after a failure).
  void RemoveWorkFiles();

  // 0, or 6 when the record does not describe a decoded image.
  LONG CheckImageConsistency(IMG_INFO* info);

  // The decoder's state for one decode; its parts live in pngfiles.cpp and zchunks.cpp.
  struct Decoder;

 private:
  friend struct Decoder;

  LONG ReadChunks();

  // The writer's parts (pngproc.cpp).
  LONG BuildNotationBoxText(char*& boxText);
  // What every loader does: the value of the first tEXt chunk of `keyword` in the text file,
  // at most `room` bytes of it, and the value's whole length. False when there is none.
  bool FindTextValue(const char* keyword, size_t room, std::string& value, uint64_t& fullLength);

  // Chunk handlers, run by ProcessChunk() with the chunk header read and its data unread.
  LONG ProcessChunk();
  LONG ReadHeaderChunk();
  LONG ReadPaletteChunk();
  LONG ReadGammaChunk();
  LONG ReadChromaticityChunk();
  LONG ReadPhysicalSizeChunk();
  LONG ReadOffsetChunk();
  LONG ReadScaleChunk();
  LONG ReadTransparencyChunk();
  LONG SkipChunkData();

  ImageWindow* pImageWindow = nullptr;
  IMG_INFO* pImgInfo = nullptr;
  LONG lStatus = 1;      // 0 after a failed read
  LONG lLoadersRun = 0;  // text loaders that have opened the text file
  FileSystem* pFileSystem = nullptr;  // owned
  std::unique_ptr<Decoder> pDecoder;
  const std::atomic<bool>* pStop = nullptr;
};
