// The image slot object: on its slot's thread it receives the slot's events, loads one image at
// a time into its image window and hands the slot back when the image is closed.
#pragma once

#include <memory>

#include "platform/iclui.h"
#include "shell/telescope_interface.h"
#include "shell/window_event_handler.h"

class ImageWindow;
class Notebook;

class Telescope : public IFrameWindow, public ICommandHandler, public WindowEventHandler {
 public:
  Telescope(IWindow* owner, TelescopeInterface* slot, IBase::Boolean makeImageWindow);
  ~Telescope() override;

  LONG ProcessNewImageFile();
  char* ExternalFileNameOfImage();

 protected:
  Boolean command(ICommandEvent&) override { return false; }
  Boolean systemCommand(ICommandEvent&) override { return false; }
  Boolean callback(IEvent& event) override;

 private:
  Notebook* pNotebook = nullptr;
  ImageWindow* pImageWindow = nullptr;
  char szSlotName[8] = {};
  IWindow* pOwner = nullptr;
  LONG fNewBitmap = 1;
  LONG fReduced = 0;
  TelescopeInterface* pSlot = nullptr;
  char szStatusText[256] = {};
};
