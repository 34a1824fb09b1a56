// How the filter dialog's "Select Region" has the user drag a rectangle on the image. The image
// window makes the tracking object (its overlays' two-step tracking), so that the filters need
// nothing of the viewer: the dialog finds the maker through its request's image window.
#pragma once

#include <memory>

#include "platform/iclui.h"
#include "platform/os2.h"

class FilterRegionTracker {
 public:
  virtual ~FilterRegionTracker() = default;
  // Both tracking steps: true with the rectangle (image-window pixels) in info->rclTrack,
  // false when the user cancelled either.
  virtual IBase::Boolean DefineTrackingRegion(TRACKINFO* info) = 0;
};

// Implemented by the image window.
class FilterRegionSource {
 public:
  virtual ~FilterRegionSource() = default;
  // A tracking object on this image window, kept by the dialog for every later Apply.
  virtual std::unique_ptr<FilterRegionTracker> MakeFilterRegionTracker() = 0;
};
