// The configuration dialog: the four working directories and the invert flag. Modal: the
// constructor returns once the dialog has been dismissed; the owner deletes it when the dialog's
// closing command (2230, 1004) arrives.
#pragma once

#include <memory>

#include "platform/iclui.h"

class FileSystem;

class ConfigurationWindow : public IFrameWindow, public ICommandHandler {
 public:
  explicit ConfigurationWindow(IWindow* owner);
  ~ConfigurationWindow() override;

  void PositionWindow();
  ULONG IsInformationValid();
  void UpdateInformation();

 protected:
  Boolean command(ICommandEvent& event) override;

 private:
  void TellOwnerAndDismiss();

  IWindow* pOwner;
  std::unique_ptr<FileSystem> pFileSystem;
  ICheckBox InvertImages;
  IEntryField ImageFileLocation;
  IEntryField TempWorkFileLocation;
  IEntryField SavedFileLocation;
  IEntryField PaletteFileLocation;
  IPushButton Continue;
  IPushButton Cancel;
};
