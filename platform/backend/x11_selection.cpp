// Selection events of the X11 backend. The clipboard's own module serves them once it exists;
// until then requests are refused, so other programs are never left waiting.
#include "platform/backend/x11_internal.h"

namespace pl::backend {

void HandleSelectionEvent(Display* display, ::Window, XEvent& e) {
  if (e.type != SelectionRequest) return;
  XSelectionRequestEvent& req = e.xselectionrequest;
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = req.display;
  reply.xselection.requestor = req.requestor;
  reply.xselection.selection = req.selection;
  reply.xselection.target = req.target;
  reply.xselection.property = None;
  reply.xselection.time = req.time;
  XSendEvent(display, req.requestor, False, 0, &reply);
}

}  // namespace pl::backend
