// The print object an image window makes for one print: an invisible frame that runs the whole
// set-up (the record and the print thread, the image's parameters, the queue and form, the Print
// dialog and the progress dialog) in its constructor. The job goes on without it.
#pragma once

#include "platform/iclui.h"
#include "platform/os2.h"
#include "print/prtdata.h"
#include "shell/services/window_event_handler.h"

// What the owner of a print hands over: the document fields of the record (the image's pixels,
// bitmap header and info, its title, DOC_BITMAP). The pixels must stay valid until the print
// thread (MAIN_PARM::tidPrint) has ended.
class PrintSource {
 public:
  virtual ~PrintSource() = default;
  virtual void LoadImageParametersForPrinting(void* record) = 0;
};

class PrinterDevice : public IFrameWindow, public ICommandHandler, public WindowEventHandler {
 public:
  explicit PrinterDevice(IWindow* owner);
  ~PrinterDevice() override;

  PMAIN_PARM PrintRecord() const { return pMainParm; }

 protected:
  Boolean command(ICommandEvent&) override { return false; }
  Boolean callback(IEvent&) override { return false; }

 private:
  IWindow* pOwner;
  PMAIN_PARM pMainParm = nullptr;
};
