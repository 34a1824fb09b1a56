// The PNG front end and its record: `IMG_INFO` carries one image between the image window, the
// PNG writer and the PNG decoder; `PNGFileProcessor` is bound to one record and decodes a PNG
// file into the work file "tempimag" (and its text chunks into "temptext") in the
// temporary-work directory of the settings.
//
// Work file layout: no header; rows top to bottom, each `lWidth` pixels left to right, each
// pixel its samples in PNG order (grey; grey, alpha; red, green, blue; red, green, blue, alpha;
// palette index). One byte per pixel for depths below 8 (the sample scaled to 0..255, palette
// indices too), one per sample at depth 8, two (big-endian) at depth 16. The palette is not
// applied.
#pragma once

#include <cstdio>
#include <memory>

#include "platform/base/types.h"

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

class PNGFileProcessor {
 public:
  PNGFileProcessor(IWindow* window, IMG_INFO* info);
  virtual ~PNGFileProcessor();
  PNGFileProcessor(const PNGFileProcessor&) = delete;
  PNGFileProcessor& operator=(const PNGFileProcessor&) = delete;

  // Decodes a PNG file open for binary reading at its start. 0, or a failure code:
  //   1-3 from the inflate decoder, 2 no memory, 3 a read of the input or of a pass file failed,
  //   4 an output file cannot be created or written, 5 not a PNG file of the accepted kinds or a
  //   malformed chunk, 6 the final consistency check failed, 8 IEND without image data, 9 an
  //   invalid zlib stream header, 10 the image data ended before its compressed stream.
  // On success the work file is complete and closed and its name is in the record; the texts
  // and names the record points to stay valid while this object lives.
  LONG DecodePNGFile(FILE* file);

  // 0, or 6 when the record does not describe a decoded image.
  LONG CheckImageConsistency(IMG_INFO* info);

  // The decoder's state for one decode; its parts live in pngfiles.cpp and zchunks.cpp.
  struct Decoder;

 private:
  friend struct Decoder;

  LONG ReadChunks();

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
  std::unique_ptr<Decoder> pDecoder;
};
