// The clipboard as the X11 CLIPBOARD selection: the layer owns the selection while the
// clipboard holds a bitmap and serves TARGETS, "image/png" and "image/bmp" (ICCCM section 2),
// large answers in INCR portions. When another client takes the selection the in-process copy
// stays. Requests arrive on the backend's event thread; ownership changes come from the
// program's threads.
#include <X11/Xatom.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend/x11_internal.h"
#include "platform/clipboard/clipboard_internal.h"
#include "platform/diag/log.h"

namespace pl::backend {

namespace {

// Larger answers go in INCR portions of this size, well inside the X server's request limit.
constexpr size_t kIncrementalStep = 64 * 1024;
// Transfers whose requestor went away are dropped when this many are pending.
constexpr size_t kMaxTransfers = 16;

struct Transfer {
  ::Window requestor;
  Atom property;
  Atom type;
  std::shared_ptr<const std::string> data;
  size_t sent = 0;
  bool finished = false;  // the empty portion that ends the transfer has gone
};

struct SelectionState {
  std::mutex mutex;  // taken before any Xlib call made here
  Display* display = nullptr;
  ::Window window = 0;
  Atom clipboard = 0, targets = 0, png = 0, bmp = 0, incr = 0;
  bool owner = false;
  // Encodings of the clipboard's current image, made on first request.
  uint64_t generation = ~uint64_t{0};
  std::shared_ptr<const std::string> pngData, bmpData;
  std::vector<Transfer> transfers;
};

SelectionState& S() {
  static auto* s = new SelectionState;
  return *s;
}

// A requestor that went away before its answer gives BadWindow; no X error ends the program.
int IgnoreError(Display*, XErrorEvent* e) {
  pl::log::Write("x11: error %d on request %d ignored\n", int(e->error_code), int(e->request_code));
  return 0;
}

void OnClipboardChange(bool holdsBitmap) {
  SelectionState& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.display) return;
  if (holdsBitmap) {
    XSetSelectionOwner(s.display, s.clipboard, s.window, CurrentTime);
    s.owner = XGetSelectionOwner(s.display, s.clipboard) == s.window;
  } else if (s.owner) {
    XSetSelectionOwner(s.display, s.clipboard, None, CurrentTime);
    s.owner = false;
  }
  XFlush(s.display);
  WakeEventsIfQueued(s.display);
}

class Listener : public pl::clipboard::ChangeListener {
 public:
  void clipboardChanged(bool holdsBitmap) override { OnClipboardChange(holdsBitmap); }
};

// The answer for a target, encoded once per clipboard image; null when there is none.
std::shared_ptr<const std::string> DataFor(SelectionState& s, Atom target) {
  if (s.generation != pl::clipboard::Generation()) {
    s.pngData.reset();
    s.bmpData.reset();
    s.generation = pl::clipboard::Generation();
  }
  std::shared_ptr<const std::string>& slot = target == s.png ? s.pngData : s.bmpData;
  if (!slot) {
    std::optional<pl::clipboard::Image> image = pl::clipboard::CurrentImage();
    if (!image) return nullptr;
    s.generation = image->generation;
    slot = std::make_shared<const std::string>(target == s.png ? pl::clipboard::EncodePng(*image)
                                                               : pl::clipboard::EncodeBmp(*image));
  }
  return slot->empty() ? nullptr : slot;
}

// Writes the answer into the requestor's property; false when there is none to give.
bool Answer(SelectionState& s, const XSelectionRequestEvent& req, Atom property) {
  if (req.target == s.targets) {
    const Atom offered[] = {s.targets, s.png, s.bmp};
    XChangeProperty(s.display, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(offered), 3);
    return true;
  }
  if (req.target != s.png && req.target != s.bmp) return false;
  std::shared_ptr<const std::string> data = DataFor(s, req.target);
  if (!data) return false;
  if (data->size() <= kIncrementalStep) {
    XChangeProperty(s.display, req.requestor, property, req.target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data->data()), static_cast<int>(data->size()));
    return true;
  }
  // INCR: the size first; each portion follows when the requestor has deleted the property.
  if (s.transfers.size() >= kMaxTransfers) s.transfers.erase(s.transfers.begin());
  XSelectInput(s.display, req.requestor, PropertyChangeMask);
  const long size = static_cast<long>(data->size());
  XChangeProperty(s.display, req.requestor, property, s.incr, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&size), 1);
  s.transfers.push_back({req.requestor, property, req.target, data});
  return true;
}

void HandleRequest(SelectionState& s, const XSelectionRequestEvent& req) {
  // Clients of the obsolete protocol name no property: the target's name serves.
  const Atom property = req.property == None ? req.target : req.property;
  const bool answered = s.owner && req.selection == s.clipboard && Answer(s, req, property);
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = req.display;
  reply.xselection.requestor = req.requestor;
  reply.xselection.selection = req.selection;
  reply.xselection.target = req.target;
  reply.xselection.property = answered ? property : None;
  reply.xselection.time = req.time;
  XSendEvent(s.display, req.requestor, False, 0, &reply);
  XFlush(s.display);
}

void HandlePropertyDeleted(SelectionState& s, const XPropertyEvent& e) {
  auto it = std::find_if(s.transfers.begin(), s.transfers.end(),
                         [&](const Transfer& t) { return t.requestor == e.window && t.property == e.atom; });
  if (it == s.transfers.end()) return;
  if (it->finished) {
    XSelectInput(s.display, it->requestor, NoEventMask);
    s.transfers.erase(it);
    return;
  }
  // The next portion; an empty one ends the transfer.
  const size_t portion = std::min(kIncrementalStep, it->data->size() - it->sent);
  XChangeProperty(s.display, it->requestor, it->property, it->type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(it->data->data() + it->sent), static_cast<int>(portion));
  it->sent += portion;
  if (portion == 0) {
    XSelectInput(s.display, it->requestor, NoEventMask);
    s.transfers.erase(it);
  }
  XFlush(s.display);
}

}  // namespace

void StartSelection(Display* display, ::Window window) {
  SelectionState& s = S();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.display = display;
    s.window = window;
    s.clipboard = XInternAtom(display, "CLIPBOARD", False);
    s.targets = XInternAtom(display, "TARGETS", False);
    s.png = XInternAtom(display, "image/png", False);
    s.bmp = XInternAtom(display, "image/bmp", False);
    s.incr = XInternAtom(display, "INCR", False);
    XSetErrorHandler(IgnoreError);
  }
  static auto* listener = new Listener;
  pl::clipboard::SetChangeListener(listener);
  // A bitmap put on the clipboard before the backend came up is offered too.
  if (pl::clipboard::CurrentBitmap()) OnClipboardChange(true);
}

void StopSelection() {
  pl::clipboard::SetChangeListener(nullptr);
  SelectionState& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.display = nullptr;
  s.owner = false;
  s.transfers.clear();
}

void HandleSelectionEvent(Display*, ::Window, XEvent& e) {
  SelectionState& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.display) return;
  switch (e.type) {
    case SelectionRequest:
      HandleRequest(s, e.xselectionrequest);
      break;
    case SelectionClear:
      // Another client owns the selection now; the clipboard keeps its bitmap.
      if (e.xselectionclear.selection == s.clipboard) s.owner = false;
      break;
    case PropertyNotify:
      if (e.xproperty.state == PropertyDelete) HandlePropertyDeleted(s, e.xproperty);
      break;
  }
}

}  // namespace pl::backend
