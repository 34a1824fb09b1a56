// FIXME: the bitmap, painting, pop-up menu, keys and overlays come with the image-window issue;
// this is the frame the slot's load makes and the user closes.
#include "viewer/image_window.h"

#include "platform/os2.h"
#include "shell/taveno.h"

namespace {
constexpr unsigned long kImageWindowId = 1002;
}

ImageWindow::ImageWindow(Telescope* telescope, IWindow* owner, const char* title)
    : IFrameWindow(IResourceId(kImageWindowId), owner, owner, IRectangle(40, 40, 440, 340),
                   IFrameWindow::titleBar | IFrameWindow::systemMenu | IFrameWindow::minimizeButton |
                       IFrameWindow::maximizeButton | IFrameWindow::sizingBorder,
                   title),
      WindowEventHandler(this),
      pTelescope(telescope),
      pOwner(owner) {
  IFUNCTRACE_DEVELOP();
  ICommandHandler::handleEventsFor(this);
  setBackgroundColor(IColor(0, 0, 0));
  show();
}

ImageWindow::~ImageWindow() {
  IFUNCTRACE_DEVELOP();
  ICommandHandler::stopHandlingEventsFor(this);
}

IBase::Boolean ImageWindow::systemCommand(ICommandEvent& event) {
  if (event.commandId() != SC_CLOSE) return false;
  // One close request per image: a second Close while the first is on its way would free the
  // slot twice.
  if (!fCloseRequested) {
    fCloseRequested = true;
    pOwner->postEvent(WM_USER_CLOSE_IMAGE, 0, MPFROMP(pTelescope));
  }
  return true;
}

IBase::Boolean ImageWindow::callback(IEvent&) { return false; }
