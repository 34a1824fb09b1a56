/*
 * Places the picture and the OK button once, during construction, and afterwards answers the OK
 * button.
 */
#include "shell/product_information.h"

#include "shell/services/display.h"
#include "shell/process.h"
#include "shell/services/taveno.h"

namespace {
constexpr unsigned long kDialogId = 780;
constexpr unsigned long kOkButton = 760;
constexpr unsigned long kPicture = 750;
constexpr LONG kSmallScreenHeight = 600;
constexpr LONG kSmallScreenDrop = 33;  // keeps the picture clear of the title bar there
}  // namespace

ProductInformation::ProductInformation(uiApplicationWindow* owner)
    : IFrameWindow(IResourceId(kDialogId), owner), OkButton(kOkButton, this), Picture(kPicture, this), pOwner(owner) {
  IFUNCTRACE_DEVELOP();
  ICommandHandler::handleEventsFor(this);
  setBackgroundColor(IColor(IColor::dialogBackground));
  setForegroundColor(Colors[COLOR_NAVY]);
  CenterWindow();
  CustomizeDialogLayout();
  hide();
}

ProductInformation::~ProductInformation() {
  IFUNCTRACE_DEVELOP();
  ICommandHandler::stopHandlingEventsFor(this);
}

void ProductInformation::CenterWindow() {
  IFUNCTRACE_DEVELOP();
  CentreOnDesktop(*this);
}

void ProductInformation::CustomizeDialogLayout() {
  IFUNCTRACE_DEVELOP();
  const ISize dialog = size();
  IRectangle picture = Picture.rect();
  IRectangle ok = OkButton.rect();
  // The display object is read here, so it must exist before this dialog is constructed. Window y
  // counts up from the bottom, so the negative step lowers the picture: on a 600-line screen a
  // bottom edge at 120 goes to 87.
  if (pDisplay->ScreenHeightOf() <= kSmallScreenHeight) picture.moveBy(IPoint(0, -kSmallScreenDrop));
  // The x centre is replaced and the y centre kept, so a dialog 400 wide puts both controls about
  // x = 200 at their own heights.
  picture.centerAt(IPoint(dialog.width() / 2, picture.center().y()));
  ok.centerAt(IPoint(dialog.width() / 2, ok.center().y()));
  Picture.moveTo(picture.bottomLeft());
  OkButton.moveTo(ok.bottomLeft());
}

IBase::Boolean ProductInformation::command(ICommandEvent& event) {
  IFUNCTRACE_DEVELOP();
  // False passes any other command on to further handling.
  if (event.commandId() != kOkButton) return false;
  dismiss(0);
  pOwner->postEvent(WM_USER_PRODUCT_INFO_CLOSED, 0, 0);
  return true;
}
