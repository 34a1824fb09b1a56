// The main window as the other parts of the program see it: the frame that owns their windows and
// receives the events they post, and the two calls they make on it directly. The main window
// (uiApplicationWindow in shell/) implements it; no part outside shell/ includes the main
// window's own header.
#pragma once

#include "platform/iclui.h"

struct FILTER_THREAD_SLOT;

class MainWindow : public IFrameWindow {
 public:
  using IFrameWindow::IFrameWindow;

  // On an image window's thread: a filter slot with its request armed and its thread made, or
  // null when every slot is busy or Exit has begun.
  virtual FILTER_THREAD_SLOT* AvailableFilterThread() = 0;
  // The part of the client area the mosaic draws on, as a BOX of eight values.
  virtual void ClientRegion(LONG* box) = 0;
};
