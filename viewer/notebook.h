// The information notebook: one notebook for the whole program, in the frame 1049 that the
// main window makes. Its pages come with the image loads.
#pragma once

#include <memory>

#include "platform/iclui.h"

class uiApplicationWindow;

class Notebook {
 public:
  Notebook(IFrameWindow* frame, uiApplicationWindow* mainWindow, IRectangle& rect, unsigned long id);
  ~Notebook();

  IWindow* ControlOf() const { return pControl.get(); }

 private:
  IFrameWindow* pFrame;
  uiApplicationWindow* pMainWindow;
  std::unique_ptr<IStaticText> pControl;  // FIXME: the notebook control itself comes with the page issue
};
