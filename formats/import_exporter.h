// The image window's export object: "~Save To File" writes the shown image as a PNG file through
// a PNGFileProcessor, and "Copy To Clip~board" puts a copy of its bitmap on the clipboard. One
// per image window, made on first use and deleted with the window; it runs on the image slot's
// thread.
#pragma once

#include "formats/pngproc.h"
#include "platform/iclui.h"
#include "viewer/image_file_source.h"

class ImportExporter : public IObjectWindow, public ImageExport {
 public:
  explicit ImportExporter(IWindow* owner);
  ~ImportExporter() override;  // deletes the processor of the latest save

  // The save: a new PNGFileProcessor for `info` (the previous one deleted), pool copies of the
  // label and notes texts, and the write. 0, or the writer's result; RC_OUTPUT_FILE_OPEN_ERROR
  // also when the pool has no block for a text copy. The record's texts are its own again on
  // return.
  LONG OutputImageToFile(IMG_INFO* info);
  // Copy the text unchanged, terminator included.
  void FormatPrologForOutput(char* source, char* destination);
  void FormatNotesForOutput(char* source, char* destination);

  // Puts a copy of `bitmap` (same size, pels and colour table) on the clipboard as its
  // CF_BITMAP data; the clipboard owns the copy, the caller keeps its bitmap. Failures are not
  // reported: the result is always 0. The window is not used.
  LONG StoreImageInClipboard(HBITMAP bitmap, HWND window);

  // The image window's save and copy.
  size_t SaveRecordSize() const override { return sizeof(IMG_INFO); }
  LONG SaveImage(void* record, const ImageSaveRequest& request) override;
  LONG CopyToClipboard(HBITMAP bitmap, HWND window) override { return StoreImageInClipboard(bitmap, window); }

 private:
  // A new bitmap, selected in no presentation space, with the size, pels and table of
  // `source`; 0 when it cannot be made.
  HBITMAP CopyOfBitmap(HBITMAP source);

  PNGFileProcessor* pPngProcessor = nullptr;  // of the latest save
  IWindow* pOwner;                            // the image window
};
