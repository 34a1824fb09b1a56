// The desktop's state and the operations the layer's other desktop files share.
// Internal to the layer; everything here is called with Lock() held unless it says otherwise.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/region.h"
#include "platform/desktop/desktop_internal.h"
#include "platform/win/window_table.h"

namespace pl::desktop {

// What shows the desktop: the backend, told (outside the lock) that damage exists, and asked to
// move its real pointer where the desktop moved the pointer.
class Presenter {
 public:
  virtual void damaged() = 0;
  virtual void warpPointer(int32_t x, int32_t y) = 0;

 protected:
  ~Presenter() = default;
};

struct State {
  int32_t width = 1024;
  int32_t height = 768;
  std::vector<uint32_t> framebuffer;  // 0x00RRGGBB, row 0 at the bottom
  std::vector<HWND> topLevel;          // the desktop's children, front is the top
  pl::Region damage;                   // desktop coordinates, not yet presented
  uint64_t geometryGeneration = 1;
  HWND focus = 0;
  HWND active = 0;  // the active frame
  HWND capture = 0;
  HPOINTER pointer = 0;
  POINTL pointerPos{0, 0};
  uint32_t background = 0x004A6984;    // desktop colour
  Presenter* presenter = nullptr;  // the backend
  // The tracking frame: drawn over the framebuffer when it is presented, never into it, so
  // repaints under it leave nothing behind.
  struct Overlay {
    pl::Rect rect;  // desktop coordinates
    int32_t border = 1;
  };
  std::optional<Overlay> overlay;
};

State& S();

using WindowPtr = std::shared_ptr<win::Window>;

std::vector<HWND>* ChildrenOf(HWND parent);
// Where a window goes when it is put on top of its siblings: a frame's own controls (title bar,
// menu bar, buttons) stay above the windows it holds, so its menu is never covered.
size_t TopIndexFor(HWND parent, HWND hwnd);
bool IsFrame(const win::Window& w);
pl::Rect DesktopRect(const win::Window& w);  // the window's rectangle on the desktop
POINTL DesktopOrigin(const win::Window& w);
bool IsShowingTree(const win::Window& w);      // it and every ancestor visible, none minimised
pl::Region VisibleRegion(const win::Window& w);  // children left out; empty when not showing
pl::Region OccupiedRegion(const win::Window& w);  // what it covers, its children included
void GeometryChanged();

// Adds a desktop region to the update regions of every window it shows in; what no window
// covers is filled with the desktop colour at once.
void InvalidateDesktop(const pl::Region& r);
// Adds to one window's update region (desktop coordinates), optionally its descendants too.
void InvalidateWindow(win::Window& w, const pl::Region* r, bool children);
using win::ValidateWindow;
using win::DispatchPaint;
void AddDamage(const pl::Rect& r);

// The nearest frame at or above the window; 0 when there is none.
HWND ContainingFrame(HWND hwnd);
HWND TopLevelOf(HWND hwnd);

// Frame layout after a size change (frame.cpp).
void FormatFrame(win::Window& frame);
// Runs fn outside the lock after the current operation: notifications to program windows.
void Defer(std::function<void()> fn);
void RunDeferred();  // called by the operations after they release the lock

// Sends a notification to a window: directly on its own thread, posted otherwise.
void Notify(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

void ResetForSession();

// Shows, moves or (with nothing) takes away the tracking frame; both places are damaged.
void SetOverlay(const std::optional<State::Overlay>& overlay);
// The framebuffer with the overlay drawn over it, rows bottom-up.
std::vector<uint32_t> ComposedFramebuffer();
// Sets the pointer's position (desktop coordinates), the backend's real pointer too.
void WarpPointer(int32_t x, int32_t y);

// Takes the damage for presenting: copies each damaged rectangle of the framebuffer into
// `image` (width x height pels, rows top-down, as X11 and PNG have them) and clears the damage.
// Takes the lock itself. Returns the rectangles, in desktop coordinates.
std::vector<pl::Rect> TakeDamageTopDown(uint32_t* image);

}  // namespace pl::desktop
