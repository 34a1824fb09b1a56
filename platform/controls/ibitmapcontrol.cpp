/*
 * Makes or wraps a static control that shows a bitmap, with the window text carrying the resource
 * id both ways.
 */
#include "platform/controls/ibitmapcontrol.h"

#include <cstdlib>

IBitmapControl::IBitmapControl(unsigned long id, IWindow* parent, IWindow* owner, const IResourceId& bitmap,
                               const IRectangle& rect, unsigned long style) {
  // PM's way: a bitmap static names its resource in its text.
  std::string text = "#" + std::to_string(bitmap.id());
  create(id, parent, owner, WC_STATIC, text.c_str(), (style & ~0x1Ful) | SS_BITMAP, rect);
}

IBitmapControl::IBitmapControl(unsigned long id, IWindow* parentDialog) : IControl(id, parentDialog, WC_STATIC) {}

unsigned long IBitmapControl::bitmapId() const {
  IString t = windowText();
  // IString counts from 1, so t[1] is the '#', while c_str() + 1 skips it: "#12" gives 12.
  if (t.length() < 2 || t[1] != '#') return 0;
  return std::strtoul(t.c_str() + 1, nullptr, 10);
}
