// FIXME: the algorithms come with the filter issue. Until then each run copies the region's
// source pixels to the destination, looking for a halt after every row as the convolution and
// the edge detection will.
#include "filters/area_filters.h"

#include <cstring>

#include "shell/services/taveno.h"

AreaFilters::AreaFilters(IMAGE_FILTER_REQUEST* request) : pRequest(request) {}

AreaFilters::~AreaFilters() = default;

namespace {
LONG CopyRows(IMAGE_FILTER_REQUEST& r, bool haltable) {
  if (!r.pbSource || !r.pbTarget) return 0;
  for (ULONG row = 0; row < r.ulHeight; ++row) {
    if (haltable && r.bState.load() == REQUEST_HALT) return RC_FILTER_HALTED;
    std::memcpy(r.pbTarget + size_t(row) * r.ulWidth, r.pbSource + size_t(row) * r.ulWidth, r.ulWidth);
  }
  return 0;
}
}  // namespace

LONG AreaFilters::Convolution() { return CopyRows(*pRequest, true); }
LONG AreaFilters::SobelEdgeDetect() { return CopyRows(*pRequest, true); }
LONG AreaFilters::AdjustImageContrast() { return CopyRows(*pRequest, false); }
