// The program's file dialog: a thin subclass of the platform's, through which the open-image,
// save-PNG and mosaic file choices run.
#pragma once

#include "platform/app/trace.h"
#include "platform/dialogs/ifiledlg.h"

class FileWindow : public IFileDialog {
 public:
  FileWindow(IWindow* parent, IWindow* owner, IFileDialog::Settings settings, IFileDialog::Style style);
  ~FileWindow() override;
};
