// What the rest of the layer needs of the clipboard: its reset between sessions, the image it
// holds for the X11 selection, and a listener told when the data changes. Internal to the
// layer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/types.h"

namespace pl::clipboard {

// The clipboard's bitmap as colours, rows top-down (the first row is the top of the picture):
// 0x00RRGGBB per pel, through the bitmap's own colour table for index bitmaps.
struct Image {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> rgb;
  uint64_t generation = 0;  // changes whenever the data does
};
std::optional<Image> CurrentImage();
uint64_t Generation();
HBITMAP CurrentBitmap();  // for the test driver; 0 when empty

// Told after every change of the data, outside the clipboard's locks; `holdsBitmap` tells
// whether there is one now. One listener (the X11 backend's); null removes it.
class ChangeListener {
 public:
  virtual void clipboardChanged(bool holdsBitmap) = 0;

 protected:
  ~ChangeListener() = default;
};
void SetChangeListener(ChangeListener* listener);

// Encodings offered to other programs: a PNG (8-bit RGB) and a BMP file (24-bit, bottom-up as
// BMP files are). Empty when the image is empty or encoding fails.
std::string EncodePng(const Image& image);
std::string EncodeBmp(const Image& image);

// A new session: the store emptied (the graphics tables are reset with it), nobody has it open.
void ResetForSession();

}  // namespace pl::clipboard
