// The filter engine: one object per filter run, made on the run's request by the filter thread,
// which calls one of the three filters and deletes it. A plain class that needs no platform, so
// the tests and the benchmarks call it directly.
//
// Pixel (x, y) is byte y * width + x of a buffer; y counts rows from the bottom row of the
// picture, as the image's bitmap does. Coordinates are unsigned 32-bit and the filters' loops
// count their rows and columns from the region's origin in that arithmetic, so an origin near
// 2^32 wraps round to the image's first columns and rows. Pixels outside the image read
// as 0 and are never written; the fast loops below visit only the part of a region that lies in
// the image, which gives the same bytes as visiting every pixel one by one.
#pragma once

#include <cstdint>

#include "filters/filter_request.h"

class AreaFilters {
 public:
  // Keeps the request and prepares its destination: a region at (0, 0) of the image's size
  // starts as 255 everywhere; any other region starts as a copy of the source, so the pixels
  // outside it keep their values.
  explicit AreaFilters(IMAGE_FILTER_REQUEST* request);
  virtual ~AreaFilters();

  // A histogram stretch of the region by the request's relative contrast. Never halts; 0.
  LONG AdjustImageContrast();
  // The region convolved with the request's kernel (column-major: weight i * height + j is
  // column offset i, row offset j), absolute value, shift and clamp. 0; RC_KERNEL_TOO_LARGE
  // when the kernel does not fit in the image (nothing written); RC_FILTER_HALTED when a halt
  // is seen after a row.
  LONG Convolution();
  // White (255) where the largest difference of opposite three-pixel means reaches the
  // request's threshold. A whole-image run draws its edges over the picture. 0 or
  // RC_FILTER_HALTED.
  LONG SobelEdgeDetect();

  // The source byte at (x, y); 0 outside the image.
  BYTE GetPixel(ULONG x, ULONG y) const;
  // Stores into the destination at (x, y); ignored outside the image.
  void SetPixel(ULONG x, ULONG y, BYTE value);
  // Entry i = i for the 256 grey levels.
  static void InitializeLUT(BYTE* table);
  // The run's histogram of the rectangle (columns x to x + width - 1, rows y to y + height - 1,
  // counted modulo 2^32); pixels outside the image count as level 0. The pixel argument is not
  // used: the source is read.
  void GenerateHistogram(BYTE* pixels, unsigned int x, unsigned int y, unsigned int width, unsigned int height);
  // Every pixel of the rectangle that lies in the image becomes the table's entry for it.
  void ApplyLUT(const BYTE* table, unsigned int x, unsigned int y, unsigned int width, unsigned int height);
  // Accepts every region: the loops clip what they touch themselves.
  BOOL ParameterChecksOK(unsigned int x, unsigned int y, unsigned int xEnd, unsigned int yEnd, const char* filter);

  // The last histogram's counters. 64-bit, so that no region, however large, overflows them.
  const uint64_t* Histogram() const { return histogram_; }
  // The region's size as the last filter used it (the convolution's clipped sizes).
  ULONG RegionWidth() const { return regionWidth_; }
  ULONG RegionHeight() const { return regionHeight_; }

 protected:
  // Asked after every row of a convolution or an edge detection: the request is halted.
  virtual bool HaltRequested() const;

 private:
  struct RowPlan;
  LONG RunRows(const RowPlan& rows, void (AreaFilters::*row)(ULONG y));
  void ConvolveRow(ULONG y);
  void EdgeRow(ULONG y);

  IMAGE_FILTER_REQUEST* request_;
  const BYTE* source_;
  BYTE* target_;
  ULONG width_;
  ULONG height_;
  ULONG regionWidth_ = 0;
  ULONG regionHeight_ = 0;
  bool prefilled_ = false;  // the destination started as 255 (a whole-image region)
  uint64_t histogram_[256] = {};

  // The current convolution or edge detection, set before its rows run.
  struct Pass;
  Pass* pass_ = nullptr;
};
