// The record of one filter run, print job or annotation box.
#pragma once

#include <atomic>

#include "platform/iclui.h"

class Filters;
class FilterServiceThread;
class ImageWindow;
class MainWindow;
class HelpEventHandler;

enum REQUEST_STATE : BYTE {
  REQUEST_IDLE = 0,
  REQUEST_SHUTDOWN = 1,
  REQUEST_ARMED = 2,
  REQUEST_DONE = 3,
  REQUEST_HALT = 4,
};

enum FILTER_OPERATION : BYTE {
  OPERATION_NONE = 0,
  OPERATION_CONVOLUTION = 1,
  OPERATION_SOBEL = 2,
  OPERATION_CONTRAST = 3,
  NOTATION_BOX_ELEMENT = 4,
};

struct IMAGE_FILTER_REQUEST {
  ULONG ulSlot = 0;
  Filters* pFilters = nullptr;
  // The one field the image window, the main window and the filter thread share without the
  // pool lock: read and written whole, as an atomic byte.
  std::atomic<BYTE> bState{REQUEST_IDLE};
  TID tidService = 0;
  HMQ hmqService = 0;
  IObjectWindow* pServiceWindow = nullptr;
  FilterServiceThread* pServiceThread = nullptr;
  HWND hwndImage = 0;
  ImageWindow* pImageWindow = nullptr;
  MainWindow* pMainWindow = nullptr;
  HelpEventHandler* pHelpWindow = nullptr;
  BYTE bOperation = OPERATION_NONE;
  BYTE* pbSource = nullptr;
  BYTE* pbTarget = nullptr;
  ULONG ulWidth = 0;
  ULONG ulHeight = 0;
  ULONG ulRegionWidth = 0;
  ULONG ulRegionHeight = 0;
  ULONG ulRegionX = 0;
  ULONG ulRegionY = 0;
  ULONG fCumulative = 0;
  ULONG ulThreshold = 0;
  ULONG fKeepSource = 0;
  ULONG ulContrast = 0;
  const LONG* plKernel = nullptr;  // column-major: weight i * ulKernelHeight + j is column i, row j
  ULONG ulKernelWidth = 0;
  ULONG ulKernelHeight = 0;
  ULONG ulShift = 0;
  ULONG fAbsolute = 0;
  char chNotation = 0;
};
