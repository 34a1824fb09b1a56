/*
 * Puts a C++ object over a window handle: most methods hand hwnd_ to the matching Win call and
 * keep no copy of the window's state. The way back from handle to object is the wrapper field in
 * the window's table entry, set and cleared here under the desktop lock. A subclass makes its
 * window first and then calls startHandlingEventsFor or setHandle; until then hwnd_ is 0 and the
 * calls have no window to act on.
 */
#include "platform/desktop/iwindow.h"

#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/win/pmwin.h"
#include "platform/win/window_table.h"

IWindow::IWindow() = default;

// An adopted window is not owned, so the destructor leaves it standing. An object already
// registered as its wrapper stays registered.
IWindow::IWindow(HWND adopt) : hwnd_(adopt), owned_(false) {
  pl::desktop::Locked lock;
  if (auto w = pl::win::Find(adopt); w && !w->wrapper) w->wrapper = this;
}

IWindow::~IWindow() {
  {
    pl::desktop::Locked lock;
    // Only the registered object clears the link; a second adopter going away must not cut off the
    // first.
    if (auto w = pl::win::Table().find(hwnd_); w && w->wrapper == this) w->wrapper = nullptr;
  }
  // By now the link is cut and the subclass part is gone, so a wrapper lookup during the
  // destruction cannot return this dying object.
  if (owned_ && hwnd_) WinDestroyWindow(hwnd_);
}

// Takes ownership and, unlike the adopting constructor, replaces a wrapper that is already
// registered.
void IWindow::startHandlingEventsFor(HWND hwnd) {
  hwnd_ = hwnd;
  owned_ = true;
  pl::desktop::Locked lock;
  if (auto w = pl::win::Find(hwnd)) w->wrapper = this;
}

void IWindow::setHandle(HWND hwnd) { startHandlingEventsFor(hwnd); }

unsigned long IWindow::id() const { return WinQueryWindowUShort(hwnd_, QWS_ID); }
bool IWindow::isValid() const { return WinIsWindow(0, hwnd_) != FALSE; }

IRectangle IWindow::rect() const {
  SWP swp;
  if (!WinQueryWindowPos(hwnd_, &swp)) return {};
  // Turns origin and size into two corners: x 10, y 20, cx 100, cy 50 gives (10, 20, 110, 70).
  return {swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
}

ISize IWindow::size() const { return rect().size(); }
IPoint IWindow::position() const { return rect().minXMinY(); }

IWindow& IWindow::moveTo(const IPoint& p) {
  WinSetWindowPos(hwnd_, 0, static_cast<LONG>(p.x()), static_cast<LONG>(p.y()), 0, 0, SWP_MOVE);
  return *this;
}

IWindow& IWindow::sizeTo(const ISize& s) {
  WinSetWindowPos(hwnd_, 0, 0, 0, static_cast<LONG>(s.width()), static_cast<LONG>(s.height()), SWP_SIZE);
  return *this;
}

IWindow& IWindow::moveSizeTo(const IRectangle& r) {
  // The window's origin is its lower left corner, hence bottom() as y. One call changes position
  // and size together.
  WinSetWindowPos(hwnd_, 0, static_cast<LONG>(r.left()), static_cast<LONG>(r.bottom()), static_cast<LONG>(r.width()),
                  static_cast<LONG>(r.height()), SWP_MOVE | SWP_SIZE);
  return *this;
}

IWindow& IWindow::show(bool visible) {
  WinShowWindow(hwnd_, visible ? TRUE : FALSE);
  return *this;
}

bool IWindow::isVisible() const { return WinIsWindowVisible(hwnd_) != FALSE; }
bool IWindow::isShowing() const { return WinIsWindowShowing(hwnd_) != FALSE; }

IWindow& IWindow::enable(bool on) {
  WinEnableWindow(hwnd_, on ? TRUE : FALSE);
  return *this;
}

bool IWindow::isEnabled() const { return WinIsWindowEnabled(hwnd_) != FALSE; }

IWindow& IWindow::setFocus() {
  WinSetFocus(HWND_DESKTOP, hwnd_);
  return *this;
}

bool IWindow::hasFocus() const { return WinQueryFocus(HWND_DESKTOP) == hwnd_; }

IWindow& IWindow::refresh() {
  WinInvalidateRect(hwnd_, nullptr, TRUE);
  return *this;
}

IWindow& IWindow::postEvent(unsigned long id, MPARAM p1, MPARAM p2) {
  WinPostMsg(hwnd_, static_cast<ULONG>(id), p1, p2);
  return *this;
}

MRESULT IWindow::sendEvent(unsigned long id, MPARAM p1, MPARAM p2) {
  return WinSendMsg(hwnd_, static_cast<ULONG>(id), p1, p2);
}

HPS IWindow::presSpace() const { return WinGetPS(hwnd_); }
void IWindow::releasePresSpace(HPS hps) const { WinReleasePS(hps); }

IWindow* IWindow::parent() const { return windowWithHandle(WinQueryWindow(hwnd_, QW_PARENT)); }
IWindow* IWindow::owner() const { return windowWithHandle(WinQueryWindow(hwnd_, QW_OWNER)); }
IWindowHandle IWindow::parentHandle() const { return WinQueryWindow(hwnd_, QW_PARENT); }
IWindowHandle IWindow::ownerHandle() const { return WinQueryWindow(hwnd_, QW_OWNER); }

IWindow& IWindow::setOwner(IWindow* o) {
  WinSetOwner(hwnd_, o ? static_cast<HWND>(o->handle()) : 0);
  return *this;
}

IWindow& IWindow::setForegroundColor(const IColor& c) {
  ULONG v = c.asRGBLong();
  WinSetPresParam(hwnd_, PP_FOREGROUNDCOLOR, sizeof v, &v);
  return *this;
}

IWindow& IWindow::setBackgroundColor(const IColor& c) {
  ULONG v = c.asRGBLong();
  WinSetPresParam(hwnd_, PP_BACKGROUNDCOLOR, sizeof v, &v);
  return *this;
}

IWindow* IWindow::windowWithHandle(HWND hwnd) { return pl::win::WrapperOf(hwnd); }

namespace {
class DesktopWindow : public IWindow {
 public:
  DesktopWindow() : IWindow(HWND_DESKTOP) {}
};
class ObjectRoot : public IWindow {
 public:
  ObjectRoot() : IWindow(HWND_OBJECT) {}
};
}  // namespace

IWindow* IWindow::desktopWindow() {
  // Made on the first call and never deleted, so the pointer stays good until the process ends.
  static auto* d = new DesktopWindow;
  return d;
}

IWindow* IWindow::objectWindow() {
  static auto* o = new ObjectRoot;
  return o;
}
