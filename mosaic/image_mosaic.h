// The mosaic: a dialog whose worker loads one image per frame into a grid on the main window.
#pragma once

#include "platform/iclui.h"

class uiApplicationWindow;
struct TelescopeInterface;

class ImageMosaic {
 public:
  ImageMosaic(uiApplicationWindow* mainWindow, TelescopeInterface* record);
  ~ImageMosaic();

  void BringToForeground();
  void AddFrameImageToSelectedList(IEvent& event);
  void postEvent(ULONG id, MPARAM p1, MPARAM p2);

 private:
  uiApplicationWindow* pMainWindow;
  TelescopeInterface* pRecord;
};
