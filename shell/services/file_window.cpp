/*
 * Passes the constructor's four arguments unchanged to IFileDialog and adds only function tracing.
 */
#include "shell/services/file_window.h"

FileWindow::FileWindow(IWindow* parent, IWindow* owner, IFileDialog::Settings settings, IFileDialog::Style style)
    : IFileDialog(parent, owner, settings, style) {
  IFUNCTRACE_DEVELOP();
}

FileWindow::~FileWindow() { IFUNCTRACE_DEVELOP(); }
