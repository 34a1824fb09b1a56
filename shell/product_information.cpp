// FIXME: the dialog's template, picture and layout come with the shell-services issue; this is
// the hidden frame the main window keeps and shows.
#include "shell/product_information.h"

#include "shell/process.h"
#include "shell/taveno.h"

namespace {
constexpr unsigned long kDialogId = 780;
constexpr unsigned long kOkButton = 760;
}  // namespace

ProductInformation::ProductInformation(uiApplicationWindow* owner)
    : IFrameWindow(IResourceId(kDialogId), nullptr, owner, IRectangle(0, 0, 455, 400),
                   IFrameWindow::titleBar | IFrameWindow::systemMenu | IFrameWindow::dialogBorder |
                       IFrameWindow::dialogBackground,
                   "Product information"),
      pOwner(owner) {
  IFUNCTRACE_DEVELOP();
  handleEventsFor(this);
  hide();
}

ProductInformation::~ProductInformation() {
  IFUNCTRACE_DEVELOP();
  stopHandlingEventsFor(this);
}

IBase::Boolean ProductInformation::command(ICommandEvent& event) {
  IFUNCTRACE_DEVELOP();
  if (event.commandId() != kOkButton) return false;
  dismiss(0);
  pOwner->postEvent(WM_USER_PRODUCT_INFO_CLOSED, 0, 0);
  return true;
}
