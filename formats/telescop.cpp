// FIXME: the load pipeline (identification, readers, label, pixels, pages) comes with the
// loading issue; until then a load shows the chosen file's window and nothing in it.
#include "formats/telescop.h"

#include <cstdio>
#include <cstring>

#include "platform/os2.h"
#include "shell/taveno.h"
#include "viewer/image_window.h"

namespace {
constexpr unsigned long kTelescopeId = 1028;
}

Telescope::Telescope(IWindow* owner, TelescopeInterface* slot, IBase::Boolean makeImageWindow)
    : IFrameWindow(IResourceId(kTelescopeId), owner, owner, IRectangle(0, 0, 1, 1), IFrameWindow::noStyle),
      WindowEventHandler(this),
      pOwner(owner),
      pSlot(slot) {
  IFUNCTRACE_DEVELOP();
  ICommandHandler::handleEventsFor(this);
  pNotebook = slot->pNotebook;
  std::memcpy(szSlotName, slot->szName, sizeof szSlotName);
  if (makeImageWindow) pImageWindow = new ImageWindow(this, pOwner, "");
}

Telescope::~Telescope() {
  IFUNCTRACE_DEVELOP();
  ICommandHandler::stopHandlingEventsFor(this);
  delete pImageWindow;
}

char* Telescope::ExternalFileNameOfImage() { return pSlot->szFileName.data(); }

LONG Telescope::ProcessNewImageFile() {
  IFUNCTRACE_DEVELOP();
  pSlot->lResult = 0;
  return 0;
}

IBase::Boolean Telescope::callback(IEvent& event) {
  switch (event.eventId()) {
    case WM_USER_START_PROCESSING: {
      pImageWindow = new ImageWindow(this, pOwner, pSlot->szFileName.c_str());
      pSlot->hwndImageWindow = pImageWindow->handle();
      fNewBitmap = 1;
      if (ProcessNewImageFile() != RC_BITMAP_SIZE_MISMATCH) pOwner->postEvent(WM_USER_LOAD_FINISHED, 0, 0);
      return true;
    }
    case WM_USER_WHO_AM_I:
      std::snprintf(szStatusText, sizeof szStatusText, "File:  %s", pSlot->szFileName.c_str());
      WinPostMsgText(pOwner->handle(), WM_USER_STATUS_TEXT, 0, szStatusText);
      return true;
    case WM_USER_SHUTDOWN_TELESCOPE:
      // A shutdown with no image window is a second close of the same image: the slot was
      // released by the first, and may already hold another image.
      if (!pImageWindow) return true;
      IThread::current().adjustPriority(25);
      delete pImageWindow;
      pImageWindow = nullptr;
      pOwner->postEvent(WM_USER_TELESCOPE_RELEASED, event.parameter1(), event.parameter2());
      postEvent(WM_USER_RESTORE_PRIORITY, 0, 0);
      return true;
    case WM_USER_RESTORE_PRIORITY:
      IThread::current().adjustPriority(-25);
      return true;
    case WM_USER_ADD_NOTATION_TEXT:
      return true;
  }
  return false;
}
