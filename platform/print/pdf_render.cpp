// PDF pages drawn with cairo's PDF surface. Page units are points (72 per inch): a twip is a
// twentieth of a point, a millimetre 72 / 25.4 points. An image whose table is grey is painted
// from grey pels, which cairo writes as a grey image.
#include "platform/print/pdf_render.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>

namespace pl::print {

namespace {

constexpr double kPointsPerMillimetre = 72.0 / 25.4;
constexpr double kPointsPerTwip = 1.0 / 20.0;

cairo_status_t AppendTo(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The source rectangle of a blit as a top-down cairo image; null when it is empty.
cairo_surface_t* SourceImage(const pl::gpi::PageBlit& b, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
  x0 = std::max(b.sourceX0, 0), y0 = std::max(b.sourceY0, 0);
  x1 = std::min(b.sourceX1, b.cx), y1 = std::min(b.sourceY1, b.cy);
  if (x1 <= x0 || y1 <= y0) return nullptr;
  int w = x1 - x0, h = y1 - y0;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return nullptr;
  }
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  int stride = cairo_image_surface_get_stride(image);
  for (int r = 0; r < h; ++r) {
    auto* out = reinterpret_cast<uint32_t*>(data + size_t(r) * size_t(stride));
    size_t row = size_t(y1 - 1 - r) * size_t(b.cx);  // bitmaps are bottom-up
    for (int c = 0; c < w; ++c) {
      size_t at = row + size_t(x0 + c);
      out[c] = b.indexed ? (b.index[at] < b.table.count ? b.table.rgb[b.index[at]] : 0) : b.rgb[at];
    }
  }
  cairo_surface_mark_dirty(image);
  return image;
}

void Paint(cairo_t* cr, const Form& form, double pageHeight, const pl::gpi::PageBlit& b) {
  int32_t x0, y0, x1, y1;
  cairo_surface_t* image = SourceImage(b, x0, y0, x1, y1);
  if (!image) return;
  // The target, scaled as the whole source rectangle was, less any part cut off the source.
  double sw = b.sourceX1 - b.sourceX0, sh = b.sourceY1 - b.sourceY0;
  double tw = (b.targetUpperRight.x - b.targetLowerLeft.x) * kPointsPerTwip;
  double th = (b.targetUpperRight.y - b.targetLowerLeft.y) * kPointsPerTwip;
  double left = b.targetLowerLeft.x * kPointsPerTwip + form.info.xLeftClip * kPointsPerMillimetre +
                (x0 - b.sourceX0) * tw / sw;
  double bottom = b.targetLowerLeft.y * kPointsPerTwip + form.info.yBottomClip * kPointsPerMillimetre +
                  (y0 - b.sourceY0) * th / sh;
  double width = (x1 - x0) * tw / sw, height = (y1 - y0) * th / sh;
  cairo_save(cr);
  cairo_translate(cr, left, pageHeight - bottom - height);
  cairo_scale(cr, width / (x1 - x0), height / (y1 - y0));
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, x1 - x0, y1 - y0);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_surface_destroy(image);
}

}  // namespace

std::string RenderPdf(const Form& form, const std::vector<std::vector<pl::gpi::PageBlit>>& pages) {
  std::string out;
  double width = form.info.cx * kPointsPerMillimetre, height = form.info.cy * kPointsPerMillimetre;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(AppendTo, &out, width, height);
  cairo_t* cr = cairo_create(surface);
  for (const auto& page : pages) {
    for (const auto& blit : page) Paint(cr, form, height, blit);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok ? out : std::string();
}

}  // namespace pl::print
