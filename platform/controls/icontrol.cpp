/*
 * Gives the control wrappers their window, either by finding an existing child by id and class or
 * by creating a new one. Both ways throw rather than leave a wrapper without a window. Derived
 * constructors that create start from the default constructor and must call create() before
 * anything uses handle().
 */
#include "platform/controls/icontrol.h"

#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/diag/iexception.h"
#include "platform/win/pmwin.h"
#include "platform/win/window_table.h"

IControl::IControl() = default;

IControl::IControl(unsigned long id, IWindow* parent, const char* className) : IWindow(find(id, parent, className)) {}

IControl::~IControl() = default;

HWND IControl::find(unsigned long id, IWindow* parent, const char* className) {
  // A null parent gives handle 0, which then goes through the same check as an id that was not
  // found.
  HWND hwnd = parent ? WinWindowFromID(parent->handle(), static_cast<ULONG>(id)) : 0;
  bool ok = false;
  {
    // The lock covers the window table lookup alone; the block ends before the throw below, so the
    // exception is built and raised unlocked.
    pl::desktop::Locked lock;
    auto w = pl::win::Find(hwnd);
    ok = w && w->className == className;
  }
  if (!ok) ITHROW(IInvalidParameter(IString::format("No control %lu of that kind in the window", id)));
  return hwnd;
}

void IControl::create(unsigned long id, IWindow* parent, IWindow* owner, const char* className, const char* text,
                      unsigned long style, const IRectangle& rect, void* controlData) {
  HWND p = parent ? static_cast<HWND>(parent->handle()) : HWND_DESKTOP;
  // Without an owner the parent takes that role, and without a parent that is the desktop.
  HWND o = owner ? static_cast<HWND>(owner->handle()) : p;
  HWND hwnd = WinCreateWindow(p, className, text ? text : "", static_cast<ULONG>(style), static_cast<LONG>(rect.left()),
                              static_cast<LONG>(rect.bottom()), static_cast<LONG>(rect.width()),
                              static_cast<LONG>(rect.height()), o, HWND_TOP, static_cast<ULONG>(id), controlData, nullptr);
  if (!hwnd) ITHROW(IInvalidRequest("The control could not be created: its thread needs a message queue"));
  startHandlingEventsFor(hwnd);
}

IString IControl::windowText() const {
  LONG n = WinQueryWindowTextLength(handle());
  // One extra byte holds the terminator: "Hello" has length 5 and needs 6. The resize below drops
  // it, using the count actually copied in case the text changed between the two calls.
  std::string s(static_cast<size_t>(n) + 1, '\0');
  n = WinQueryWindowText(handle(), n + 1, s.data());
  s.resize(static_cast<size_t>(n));
  return IString(s);
}
