/*
 * Covers both ends of a print test. PrintSourceWindow lays an image out as a bottom-up bitmap and
 * lends its buffers to the print job by pointer, so they have to outlive the print thread. The PDF
 * readers run command line tools through RunCommand and parse what these write, leaving empty or
 * zero results when a tool fails. PlacementOnLetter asks the program's own layout code where an
 * image stands, and CountMismatchedPels uses that place to compare a page from RenderPdfPage with
 * the source pels.
 */
#include "support/print_support.h"

#include <cstdio>
#include <cstring>

#include "print/prtdata.h"
#include "support/temp_dir.h"

namespace test {

GreyImage VoyagerFrame() {
  GreyImage image;
  image.width = image.height = 800;
  std::string raw = ReadFile(std::string(TAVENO_DATA_DIR) + "/voyager/c4369805.raw");
  image.pels.assign(raw.begin(), raw.end());
  // Keeps at() in range whatever was read: a short or missing file is filled up with zero pels to
  // 640000.
  image.pels.resize(800 * 800);
  return image;
}

PrintSourceWindow::PrintSourceWindow(const GreyImage& image, const std::string& title)
    : IFrameWindow(title.c_str(), IResourceId(0x7E01), IFrameWindow::defaultStyle()), title_(title) {
  // Rounds a row up to a multiple of 4 bytes: 801 pels take 804 bytes, 800 stay 800.
  int32_t stride = (image.width + 3) & ~3;
  pixels_.assign(size_t(stride) * size_t(image.height), 0);
  for (int32_t y = 0; y < image.height; ++y)
    std::memcpy(&pixels_[size_t(image.height - 1 - y) * size_t(stride)], &image.pels[size_t(y) * size_t(image.width)],
                size_t(image.width));
  header_.cbFix = sizeof header_;
  header_.cx = ULONG(image.width);
  header_.cy = ULONG(image.height);
  header_.cPlanes = 1;
  header_.cBitCount = 8;
  info_ = std::make_unique<BITMAPINFO2>();
  std::memcpy(info_.get(), &header_, sizeof header_);
  // A coloured screen table: the page must be grey whatever the window shows.
  for (int i = 0; i < 256; ++i) info_->argbColor[i] = RGB2{BYTE(255 - i), BYTE(i), 0, 0};
}

PrintSourceWindow::~PrintSourceWindow() {
  if (tidPrint_) {
    // The wait gets a copy because DosWaitThread writes the ended thread's id back through the
    // pointer. The members go only after this body, so the pixels last until then.
    TID tid = tidPrint_;
    DosWaitThread(&tid, DCWW_WAIT);  // serves the sends of the print thread
  }
}

void PrintSourceWindow::LoadImageParametersForPrinting(void* record) {
  auto* pmp = static_cast<PMAIN_PARM>(record);
  pmp->pbBits = pixels_.data();
  pmp->pbmih2 = &header_;
  pmp->pbmi2 = info_.get();
  std::snprintf(pmp->szDocName, sizeof pmp->szDocName, "%s", title_.c_str());
  // The record owns its title as a malloc'ed string, so the old one is freed and a strdup copy put
  // in its place.
  std::free(pmp->pszTitle);
  pmp->pszTitle = strdup(title_.c_str());
  pmp->hwndClient = handle();
  pmp->cxResolution = pmp->cyResolution = 0;
  pmp->ulDocType = DOC_BITMAP;
  // The destructor knows which thread to wait for only from this, so the record must already hold
  // the thread's id.
  tidPrint_ = pmp->tidPrint;
}

void PrintSourceWindow::PrintImage() { delete new PrinterDevice(this); }

std::string RunCommand(const std::string& command, int* rc) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    if (rc) *rc = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  // A status of -1 stands for a command that a signal ended, as well as for a pipe that could not
  // be opened.
  if (rc) *rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

PdfFacts ReadPdfFacts(const std::string& pdfPath) {
  PdfFacts facts;
  std::string info = RunCommand("pdfinfo '" + pdfPath + "' 2>/dev/null");
  size_t at = info.find("Pages:");
  if (at != std::string::npos) std::sscanf(info.c_str() + at, "Pages: %d", &facts.pages);
  at = info.find("Page size:");
  if (at != std::string::npos) std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &facts.width, &facts.height);
  return facts;
}

std::vector<std::string> PdfImageColours(const std::string& pdfPath) {
  // "page num type width height color comp bpc ...", two heading lines first.
  std::vector<std::string> colours;
  std::string list = RunCommand("pdfimages -list '" + pdfPath + "' 2>/dev/null");
  size_t line = 0;
  for (size_t start = 0; start < list.size(); ++line) {
    size_t end = list.find('\n', start);
    if (end == std::string::npos) end = list.size();
    if (line >= 2) {
      char type[32], colour[32];
      int page, num, w, h;
      // Only a line that yields all six fields counts; the widths of 31 leave room for the
      // terminating null.
      if (std::sscanf(list.c_str() + start, "%d %d %31s %d %d %31s", &page, &num, type, &w, &h, colour) == 6)
        colours.push_back(colour);
    }
    start = end + 1;
  }
  return colours;
}

RenderedPage RenderPdfPage(const std::string& pdfPath, int dpi) {
  RenderedPage page;
  TempDir dir;
  std::string stem = dir.file("page");
  int rc = 0;
  RunCommand("pdftoppm -gray -singlefile -r " + std::to_string(dpi) + " '" + pdfPath + "' '" + stem + "' 2>&1", &rc);
  if (rc != 0) return page;
  std::string pgm = ReadFile(stem + ".pgm");
  // "P5\n<width> <height>\n255\n" then the pels.
  int w = 0, h = 0, maxval = 0, consumed = 0;
  // %n is not counted in sscanf's result, hence 3. It stops right after the maximum value, and one
  // more byte of white space precedes the pels: for "P5\n850 1100\n255\n" consumed is 15 and the
  // pels start at 16.
  if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &w, &h, &maxval, &consumed) != 3 || maxval != 255) return page;
  size_t start = size_t(consumed) + 1;
  if (pgm.size() < start + size_t(w) * size_t(h)) return page;
  page.width = w, page.height = h;
  page.pels.assign(pgm.begin() + long(start), pgm.begin() + long(start + size_t(w) * size_t(h)));
  return page;
}

PlacedImage PlacementOnLetter(int32_t cx, int32_t cy) {
  MAIN_PARM mp;
  mp.cForms = BuiltInForms(mp.ahcinfo, kMaxForms);
  RaiseMarginsToForm(&mp, mp.ahcinfo[0]);
  SetPageAndDrawingSize(&mp);
  mp.cxBitmap = ULONG(cx), mp.cyBitmap = ULONG(cy);
  POINTL ll, ur, target[2];
  CalculateDrawingArea(&mp, 1, &ll, &ur);
  FitImageToArea(&mp, ll, ur, target);
  // Layout coordinates are twentieths of a point, measured upwards from a corner 10 mm (28.35
  // points) inside the page. The top is therefore turned over against the page height of 790.87
  // points: target[1].y = 14000 gives 700 + 28.35 from the bottom, so 62.52 from the top.
  const double clip = 10 * 72.0 / 25.4, pageHeight = 279 * 72.0 / 25.4;
  PlacedImage p;
  p.left = target[0].x / 20.0 + clip;
  p.width = (target[1].x - target[0].x) / 20.0;
  p.height = (target[1].y - target[0].y) / 20.0;
  p.top = pageHeight - (target[1].y / 20.0 + clip);
  return p;
}

size_t CountMismatchedPels(const RenderedPage& page, int dpi, const PlacedImage& placed, const GreyImage& image) {
  const double scale = dpi / 72.0;
  size_t mismatched = 0;
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      // The half steps to the pel's centre: with left 28, 800 pels over 400 points and 144 dpi,
      // pel 0 is sampled at (28 + 0.25) * 2 = 56.5, so in column 56.
      double px = (placed.left + (x + 0.5) * placed.width / image.width) * scale;
      double py = (placed.top + (y + 0.5) * placed.height / image.height) * scale;
      auto rx = int32_t(px), ry = int32_t(py);
      // A pel off the page counts as wrong, so an empty page from a failed rendering mismatches in
      // full.
      if (rx < 0 || ry < 0 || rx >= page.width || ry >= page.height) {
        ++mismatched;
        continue;
      }
      uint8_t v = page.at(rx, ry);
      if (v == image.at(x, y)) continue;
      bool neighbour = false;
      for (int dy = -1; dy <= 1 && !neighbour; ++dy)
        for (int dx = -1; dx <= 1 && !neighbour; ++dx) {
          int32_t nx = x + dx, ny = y + dy;
          if (nx >= 0 && ny >= 0 && nx < image.width && ny < image.height && image.at(nx, ny) == v) neighbour = true;
        }
      if (!neighbour) ++mismatched;
    }
  }
  return mismatched;
}

}  // namespace test
