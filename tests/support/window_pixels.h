// What a window shows on the headless desktop, for the look tests.
#pragma once

#include <cstdint>

#include "platform/testdrv/driver.h"

namespace test {

// Whether the window shows a colour somewhere inside it.
inline bool Shows(pl::testdrv::Driver& d, HWND hwnd, uint32_t rgb) {
  auto info = d.Info(hwnd);
  if (!info) return false;
  for (int32_t y = info->rect.y; y < info->rect.top(); ++y)
    for (int32_t x = info->rect.x; x < info->rect.right(); ++x)
      if (d.PixelAt(x, y) == rgb) return true;
  return false;
}

}  // namespace test
