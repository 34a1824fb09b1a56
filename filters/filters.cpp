#include "filters/filters.h"

#include "platform/os2.h"
#include "shell/services/taveno.h"

Filters::Filters(IMAGE_FILTER_REQUEST* request) : pRequest(request) {}

Filters::~Filters() = default;

void Filters::BringToForeground() {
  if (pRequest && pRequest->hwndImage) WinPostMsg(pRequest->hwndImage, WM_USER_FILTER_CANCELLED, 0, 0);
}
