// What an image window asks of the objects of the image files that fill it and export it: the
// slot object (Telescope) that made the window, and the export object (ImportExporter) that
// writes its PNG files and copies its bitmap to the clipboard. Both live with the file formats,
// which include the viewer and not the other way round, so the window reaches them through
// these interfaces.
#pragma once

#include "platform/iclui.h"
#include "platform/os2.h"
#include "shell/services/taveno.h"

class ImageWindow;
class Telescope;

// What a save hands the PNG writer: the record's fields that the image window fills.
struct ImageSaveRequest {
  ImageWindow* window;    // whose annotation boxes are saved
  char* fileName;
  ELEMENT* pixels;
  BITMAPINFO2* bitmapInfo;
  char* prolog;           // the label text
  char* notes;
  LONG pixelCount;
  LONG bitmapInfoSize;
  LONG width;
  LONG height;
  char signature;         // 'Y' when the rows are shown inverted
};

class ImageExport {
 public:
  virtual ~ImageExport() = default;
  // Bytes of the PNG interface record a save needs (one pool block of ALLOC_PNG_INTERFACE).
  virtual size_t SaveRecordSize() const = 0;
  // Sets the record to zero, fills it from the request and writes the file: 0 or the writer's
  // result.
  virtual LONG SaveImage(void* record, const ImageSaveRequest& request) = 0;
  virtual LONG CopyToClipboard(HBITMAP bitmap, HWND window) = 0;
};

class ImageFileSource {
 public:
  virtual ~ImageFileSource() = default;
  virtual IWindow* SourceWindow() = 0;  // receives WM_USER_WHO_AM_I and WM_USER_ADD_NOTATION_TEXT
  virtual char* ExternalFileNameOfImage() = 0;
  virtual void LoadImageNotesTo(char* buffer) = 0;
  virtual void LoadImagePrologTo(char* buffer) = 0;
  // A new export object for the window; the window deletes it.
  virtual ImageExport* NewImageExport(ImageWindow* window) = 0;
};

// The slot object as the image window sees it (defined beside the slot object).
ImageFileSource* ImageFileSourceOf(Telescope* telescope);
