/*
 * Writes an image record out as a PNG file, and puts a duplicate of a bitmap on the clipboard. A
 * save fills a record from the request, swaps its two texts for pool copies while the PNG
 * processor runs, then restores the pointers. The processor outlives its save: it is deleted by
 * the next one or by the destructor. The clipboard path shares no state with a save; it copies the
 * pels through a memory device context and hands the new bitmap over.
 */
#include "formats/import_exporter.h"

#include <cstring>
#include <new>
#include <vector>

#include "platform/os2.h"
#include "shell/services/memmgr.h"
#include "shell/services/taveno.h"
#include "viewer/image.h"

ImportExporter::ImportExporter(IWindow* owner) : pOwner(owner) { IFUNCTRACE_DEVELOP(); }

ImportExporter::~ImportExporter() {
  IFUNCTRACE_DEVELOP();
  delete pPngProcessor;
}

// The destination needs strlen(source) + 1 bytes, exactly what OutputImageToFile allocates; a
// formatter that lengthened the text would need a larger block there.
void ImportExporter::FormatPrologForOutput(char* source, char* destination) { std::strcpy(destination, source); }

void ImportExporter::FormatNotesForOutput(char* source, char* destination) { std::strcpy(destination, source); }

LONG ImportExporter::OutputImageToFile(IMG_INFO* info) {
  IFUNCTRACE_DEVELOP();
  if (!info) return RC_OUTPUT_FILE_OPEN_ERROR;
  delete pPngProcessor;
  pPngProcessor = new PNGFileProcessor(this, info);

  // The texts go to the writer as pool copies of their own.
  char* const label = info->pszLabelText;
  char* const notes = info->pszNotesText;
  // Null without a memory manager, which the callers below treat like a failed allocation.
  auto copyOf = [](char* text) -> char* {
    if (!pMemoryManager) return nullptr;
    return static_cast<char*>(pMemoryManager->AllocateMemoryBlock(ALLOC_PNG_TEXT, std::strlen(text) + 1));
  };
  char* labelCopy = nullptr;
  char* notesCopy = nullptr;
  // A null or empty text gets no copy: the writer sees the record's own pointer.
  if (label && *label) {
    labelCopy = copyOf(label);
    if (!labelCopy) return RC_OUTPUT_FILE_OPEN_ERROR;
    FormatPrologForOutput(label, labelCopy);
    info->pszLabelText = labelCopy;
  }
  if (notes && *notes) {
    notesCopy = copyOf(notes);
    if (!notesCopy) {
      if (labelCopy) pMemoryManager->DeallocateMemoryBlock(labelCopy);
      info->pszLabelText = label;
      return RC_OUTPUT_FILE_OPEN_ERROR;
    }
    FormatNotesForOutput(notes, notesCopy);
    info->pszNotesText = notesCopy;
  }

  const LONG rc = pPngProcessor->ProcessOutputPNG(info->pszOutputFileName);

  // The copies go back; the record points at its own texts again, never at a given-back block.
  if (labelCopy) pMemoryManager->DeallocateMemoryBlock(labelCopy);
  if (notesCopy) pMemoryManager->DeallocateMemoryBlock(notesCopy);
  info->pszLabelText = label;
  info->pszNotesText = notes;
  return rc;
}

LONG ImportExporter::SaveImage(void* record, const ImageSaveRequest& r) {
  auto* info = static_cast<IMG_INFO*>(record);
  // The record must have room for SaveRecordSize() bytes; fields not set below stay zero or null.
  std::memset(static_cast<void*>(info), 0, sizeof(IMG_INFO));
  info->pImageWindow = r.window;
  info->pszOutputFileName = r.fileName;
  info->pPixels = r.pixels;
  info->pBitmapInfo = r.bitmapInfo;
  info->pszLabelText = r.prolog;
  info->pszNotesText = r.notes;
  info->lPixelCount = r.pixelCount;
  info->lBitmapInfoSize = r.bitmapInfoSize;
  info->lWidth = r.width;
  info->lHeight = r.height;
  info->chSignature = r.signature;
  const LONG rc = OutputImageToFile(info);
  info->pszOutputFileName = nullptr;  // the name was the caller's
  return rc;
}

LONG ImportExporter::StoreImageInClipboard(HBITMAP bitmap, HWND) {
  IFUNCTRACE_DEVELOP();
  const HAB hab = IThread::current().anchorBlock();
  if (!WinOpenClipbrd(hab)) return 0;
  if (HBITMAP copy = CopyOfBitmap(bitmap)) {
    // The clipboard takes the copy; one it refuses is still ours to delete.
    if (!WinSetClipbrdData(hab, copy, CF_BITMAP, CFI_HANDLE)) GpiDeleteBitmap(copy);
  }
  WinCloseClipbrd(hab);
  return 0;
}

HBITMAP ImportExporter::CopyOfBitmap(HBITMAP source) {
  BITMAPINFOHEADER2 header{};
  header.cbFix = sizeof header;
  // A zero width or height ends here, before any device context exists to be released.
  if (!source || !GpiQueryBitmapInfoHeader(source, &header) || header.cx == 0 || header.cy == 0) return 0;
  const HAB hab = IThread::current().anchorBlock();
  DEVOPENSTRUC dop{};
  dop.pszLogAddress = const_cast<PSZ>("Display");
  const HDC hdc = DevOpenDC(hab, OD_MEMORY, "*", 4, reinterpret_cast<PDEVOPENDATA>(&dop), 0);
  SIZEL page{0, 0};
  const HPS hps = hdc ? GpiCreatePS(hab, hdc, &page, PU_PELS | GPIT_MICRO | GPIA_ASSOC) : 0;
  if (!hps) {
    if (hdc) DevCloseDC(hdc);
    return 0;
  }
  // The bits are read where the bitmap is selected: in a presentation space of our own, or,
  // for the image window's bitmap, in the window's own.
  HPS reader = hps;
  // A bitmap can be selected in only one presentation space at a time, so this fails while another
  // one holds it.
  const bool selectedHere = GpiSetBitmap(hps, source) != HBM_ERROR;
  if (!selectedHere) {
    auto* window = dynamic_cast<ImageWindow*>(pOwner);
    reader = window ? window->ImagePresentationSpace() : 0;
  }
  HBITMAP copy = 0;
  // Rows are padded to 32 bits: 5 pels at 24 bits in one plane make 120 bits, (120 + 31) / 32 = 4
  // words, 16 bytes.
  const size_t rowBytes = ((size_t{header.cBitCount} * header.cPlanes * header.cx + 31) / 32) * 4;
  std::vector<BYTE> bits;
  std::vector<BYTE> infoBlock(sizeof(BITMAPINFO2), 0);
  try {
    bits.resize(rowBytes * header.cy);
  } catch (const std::bad_alloc&) {
    // A zero reader skips the read, so the cleanup below still runs and the result is 0.
    reader = 0;
  }
  auto* info = reinterpret_cast<BITMAPINFO2*>(infoBlock.data());
  std::memcpy(info, &header, sizeof header);
  // Anything short of all the rows gives no copy.
  if (reader && GpiQueryBitmapBits(reader, 0, static_cast<LONG>(header.cy), bits.data(), info) ==
                    static_cast<LONG>(header.cy))
    copy = GpiCreateBitmap(hps, &header, CBM_INIT, bits.data(), info);
  // The source is deselected before its space goes, leaving it free for the caller to select
  // again.
  if (selectedHere) GpiSetBitmap(hps, 0);
  GpiDestroyPS(hps);
  DevCloseDC(hdc);
  return copy;
}
