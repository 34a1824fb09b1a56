// How presentation spaces of windows reach the desktop's framebuffer. The desktop provides the
// surface of a window; the graphics module draws into it, clipped to the window's visible
// region, and reports what it changed.
//
// Internal to the layer.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/base/geometry.h"
#include "platform/base/region.h"
#include "platform/base/types.h"

namespace pl::gpi {

struct WindowSurface {
  uint32_t* pixels = nullptr;  // the desktop framebuffer, 0x00RRGGBB, row 0 at the bottom
  int32_t stride = 0;          // pels per row
  int32_t width = 0, height = 0;    // the framebuffer's size: no pel outside it is ever touched
  int32_t originX = 0, originY = 0;  // the window's lower-left corner, desktop coordinates
  pl::Region visible;          // desktop coordinates, children left out; empty when not showing
};

class WindowSurfaceProvider {
 public:
  virtual ~WindowSurfaceProvider() = default;
  virtual std::recursive_mutex& lock() = 0;
  // With lock() held: the window's surface; false for a stale handle.
  virtual bool describe(HWND hwnd, WindowSurface& out) = 0;
  // With lock() held: pels of this desktop rectangle changed.
  virtual void damage(const pl::Rect& desktopRect) = 0;
};

void SetWindowSurfaceProvider(WindowSurfaceProvider* provider);
WindowSurfaceProvider* GetWindowSurfaceProvider();

// Presentation spaces on windows, for the desktop's WinGetPS and WinBeginPaint.
HPS CreateWindowPresSpace(HWND hwnd);
// An extra clip in desktop coordinates (the update region during a paint); null removes it.
void SetPaintClip(HPS hps, const pl::Region* clip);
void DestroyWindowPresSpace(HPS hps);

}  // namespace pl::gpi
