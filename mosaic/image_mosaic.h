// The mosaic: a dialog whose worker loads one image per frame into a grid on the main window.
#pragma once

#include "platform/iclui.h"

class MainWindow;
struct TelescopeInterface;

class ImageMosaic {
 public:
  ImageMosaic(MainWindow* mainWindow, TelescopeInterface* record);
  ~ImageMosaic();

  void BringToForeground();
  void AddFrameImageToSelectedList(IEvent& event);
  void postEvent(ULONG id, MPARAM p1, MPARAM p2);

 private:
  MainWindow* pMainWindow;
  TelescopeInterface* pRecord;
};
