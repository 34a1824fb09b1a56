// Text measurement for the layer's own layout (title bars, menus, controls). Internal to the
// layer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pl::gpi {

// The width in pels of a string in the system font: the sum of its characters' advances, as
// GpiCharString moves the current position. Characters are bytes (ISO 8859-1); no '~' rule.
int32_t TextWidth(const char* text, size_t length);

// The system font's metrics as GpiQueryFontMetrics reports them (the configured override when
// it is active).
struct SystemFontMetrics {
  int32_t aveCharWidth, maxBaselineExt, maxAscender, maxDescender, emHeight;
};
SystemFontMetrics FontMetrics();

}  // namespace pl::gpi
