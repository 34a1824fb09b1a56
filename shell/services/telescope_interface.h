// One image slot: the record the main window, the slot's thread, its Telescope and the mosaic
// share. The main window fills it before it starts the thread or posts to it; the slot's side
// writes its fields before it posts its next event, so each side reads the other's fields only
// after the matching event.
#pragma once

#include <string>

#include "platform/iclui.h"

class Telescope;
class Notebook;

enum TELESCOPE_STATUS : ULONG {
  TELESCOPE_NOT_STARTED = 999,
  TELESCOPE_IN_USE = 460,
  TELESCOPE_AVAILABLE = 461,
};

struct TelescopeInterface {
  LONG lResult = 999;
  LONG lSpare = 999;
  ULONG ulStatus = TELESCOPE_NOT_STARTED;
  HWND hwndOwnerFrame = 0;
  HWND hwndImageWindow = 0;
  IWindow* pOwner = nullptr;
  Telescope* pTelescope = nullptr;
  char szName[8] = {};
  IThread* pThread = nullptr;
  TID tidThread = 0;
  HMQ hmqThread = 0;
  IObjectWindow* pObjectWindow = nullptr;
  std::string szFileName;  // the path to load; a string, so any path the dialog gives fits
  ULONG ulSpare308 = 1;
  HPS hpsImage = 0;
  HPS hpsTarget = 0;
  BYTE bRecordKind = 1;
  Notebook* pNotebook = nullptr;
  LONG cxImage = 0;
  LONG cyImage = 0;
  ULONG fInvertRows = 0;
  ULONG ulCell = 0;
  ULONG cyCell = 0;
  ULONG cxCell = 0;
  ULONG ulFramesWide = 0;
};
