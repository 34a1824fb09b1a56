/*
 * Attaches handlers to windows and turns raw messages into typed events for them. Each attachment
 * is recorded on both sides, in the window's handler list and in the handler's windows_, and both
 * change under the window lock. Dispatch builds a typed copy of the event, calls the matching
 * virtual method and copies the result back.
 */
#include "platform/win/ihandler.h"

#include <algorithm>

#include "platform/win/pmwin.h"
#include "platform/win/window_table.h"

IHandler::~IHandler() {
  std::lock_guard<std::recursive_mutex> lock(pl::win::Lock());
  // One window may list this handler several times, so all its entries go; handles no longer in
  // the table are skipped.
  for (HWND h : windows_)
    if (auto w = pl::win::Table().find(h)) {
      auto& hs = w->handlers;
      hs.erase(std::remove(hs.begin(), hs.end(), this), hs.end());
    }
}

IHandler& IHandler::handleEventsFor(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> lock(pl::win::Lock());
  auto w = pl::win::Find(hwnd);
  if (!w) return *this;
  w->handlers.push_back(this);
  // A repeated attachment adds another entry to the window's list, but the handle is recorded here
  // once.
  if (std::find(windows_.begin(), windows_.end(), hwnd) == windows_.end()) windows_.push_back(hwnd);
  return *this;
}

IHandler& IHandler::stopHandlingEventsFor(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> lock(pl::win::Lock());
  if (auto w = pl::win::Table().find(hwnd)) {
    auto& hs = w->handlers;
    auto it = std::find(hs.rbegin(), hs.rend(), this);
    // Undoes only the latest attachment; next(it).base() is the forward iterator to the element
    // the reverse search found.
    if (it != hs.rend()) hs.erase(std::next(it).base());
    // While an older attachment remains the handle must stay in windows_, or the destructor would
    // leave a dangling pointer in the window.
    if (std::find(hs.begin(), hs.end(), this) != hs.end()) return *this;
  }
  windows_.erase(std::remove(windows_.begin(), windows_.end(), hwnd), windows_.end());
  return *this;
}

IBase::Boolean ICommandHandler::dispatchHandlerEvent(IEvent& event) {
  if (event.eventId() == WM_COMMAND) {
    ICommandEvent ce(event);
    Boolean r = command(ce);
    event.setResult(ce.result());
    return r;
  }
  if (event.eventId() == WM_SYSCOMMAND) {
    ICommandEvent ce(event);
    Boolean r = systemCommand(ce);
    event.setResult(ce.result());
    return r;
  }
  return false;
}

IBase::Boolean IKeyboardHandler::dispatchHandlerEvent(IEvent& event) {
  if (event.eventId() != WM_CHAR) return false;
  IKeyboardEvent ke(event);
  Boolean r = key(ke);
  event.setResult(ke.result());
  return r;
}

ICommandEvent::Source ICommandEvent::source() const {
  switch (parameter2().number1()) {
    case CMDSRC_PUSHBUTTON: return pushButton;
    case CMDSRC_MENU: return menu;
    case CMDSRC_ACCELERATOR: return accelerator;
    default: return other;
  }
}

IWindow* IEvent::window() const { return pl::win::WrapperOf(hwnd_); }

IWindow* IControlEvent::controlWindow() const {
  // A notice carries its control in the second parameter; the id lookup serves senders that
  // leave it out (it finds nothing when the event is handled at the control itself).
  if (HWND control = static_cast<HWND>(parameter2().value())) return pl::win::WrapperOf(control);
  return pl::win::WrapperOf(WinWindowFromID(handle(), controlId()));
}
