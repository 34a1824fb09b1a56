// An image's window: a frame inside the main window on its slot's thread.
#pragma once

#include "platform/iclui.h"
#include "shell/window_event_handler.h"

class Telescope;

class ImageWindow : public IFrameWindow, public ICommandHandler, public WindowEventHandler {
 public:
  ImageWindow(Telescope* telescope, IWindow* owner, const char* title);
  ~ImageWindow() override;

 protected:
  Boolean systemCommand(ICommandEvent& event) override;
  Boolean callback(IEvent& event) override;

 private:
  Telescope* pTelescope;
  IWindow* pOwner;
  bool fCloseRequested = false;
};
