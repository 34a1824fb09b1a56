// FIXME: the dialog itself (template 1004 and its checks) comes with the controls it needs. Until
// then it closes at once, telling its owner as the dialog's Cancel does.
#include "shell/configuration_window.h"

#include "platform/os2.h"

ConfigurationWindow::ConfigurationWindow(IWindow* owner) : pOwner(owner) {
  if (pOwner) pOwner->postEvent(WM_COMMAND, MPFROMSHORT(2230), MPFROMSHORT(1004));
}

ConfigurationWindow::~ConfigurationWindow() = default;
