// The "Digital Filter Options" dialog on one filter request.
// FIXME: the least the image window's Filter and Print commands need until the filter dialog is
// built: it shows nothing, and bringing it forward cancels the request as its Cancel does.
#pragma once

#include "filters/filter_request.h"

class Filters {
 public:
  explicit Filters(IMAGE_FILTER_REQUEST* request);
  virtual ~Filters();
  void BringToForeground();

 private:
  IMAGE_FILTER_REQUEST* pRequest;
};
