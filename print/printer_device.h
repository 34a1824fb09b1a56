// The print object of one print request of an image window.
// FIXME: the least the image window's Print command needs until printing is built: it prints
// nothing.
#pragma once

#include "platform/iclui.h"

class PrinterDevice {
 public:
  explicit PrinterDevice(IWindow* owner);
  virtual ~PrinterDevice();

 private:
  IWindow* pOwner;
};
