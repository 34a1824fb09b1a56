// The filter algorithms over one request's pixels.
#pragma once

#include "filters/filter_request.h"

class AreaFilters {
 public:
  explicit AreaFilters(IMAGE_FILTER_REQUEST* request);
  ~AreaFilters();

  LONG Convolution();
  LONG SobelEdgeDetect();
  LONG AdjustImageContrast();

 private:
  IMAGE_FILTER_REQUEST* pRequest;
};
