// Printing in tests: a window that hands an image to a PrinterDevice as the image window does
// (its pixels stay until the print thread has ended), and readers of the PDF a job made.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/iclui.h"
#include "platform/os2.h"
#include "print/printer_device.h"

namespace test {

// An 8-bit image, rows top-down.
struct GreyImage {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> pels;
  uint8_t at(int32_t x, int32_t y) const { return pels[size_t(y) * size_t(width) + size_t(x)]; }
};
// The shared Voyager frame's pixels (c4369805.raw).
GreyImage VoyagerFrame();

// A frame window owning an image's pixel buffer, bitmap header and info (rows bottom-up, padded
// to 4 bytes). Its destructor waits for the print thread it handed the image to, serving the
// messages that thread sends meanwhile, before it frees the pixels.
class PrintSourceWindow : public IFrameWindow, public PrintSource {
 public:
  PrintSourceWindow(const GreyImage& image, const std::string& title);
  ~PrintSourceWindow() override;
  void LoadImageParametersForPrinting(void* record) override;
  // Makes a PrinterDevice and deletes it when its constructor returns, as the image window does.
  void PrintImage();
  TID PrintThread() const { return tidPrint_; }

 private:
  std::string title_;
  std::vector<BYTE> pixels_;
  BITMAPINFOHEADER2 header_{};
  std::unique_ptr<BITMAPINFO2> info_;
  TID tidPrint_ = 0;
};

// Runs a program command line and gives its standard output; rc its exit status.
std::string RunCommand(const std::string& command, int* rc = nullptr);

// What pdfinfo says of a PDF: its pages and the first page's size in points (0 when unreadable).
struct PdfFacts {
  int pages = 0;
  double width = 0, height = 0;
};
PdfFacts ReadPdfFacts(const std::string& pdfPath);
// The colour space pdfimages reports for each image of a PDF ("gray", "rgb", ...).
std::vector<std::string> PdfImageColours(const std::string& pdfPath);

// A page of a PDF rendered by pdftoppm at `dpi`, grey, rows top-down.
struct RenderedPage {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> pels;
  uint8_t at(int32_t x, int32_t y) const { return pels[size_t(y) * size_t(width) + size_t(x)]; }
};
RenderedPage RenderPdfPage(const std::string& pdfPath, int dpi);

// Where an image of cx x cy pels stands on a Letter page printed with the default margins, in
// points from the page's top-left corner.
struct PlacedImage {
  double left, top, width, height;
};
PlacedImage PlacementOnLetter(int32_t cx, int32_t cy);

// Counts the image's pels whose rendered value, sampled at the centre of each pel, differs from
// the pel; a pel lying on a resampling edge may match a neighbour instead.
size_t CountMismatchedPels(const RenderedPage& page, int dpi, const PlacedImage& placed, const GreyImage& image);

}  // namespace test
