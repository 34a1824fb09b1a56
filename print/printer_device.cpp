#include "print/printer_device.h"

PrinterDevice::PrinterDevice(IWindow* owner)
    : IFrameWindow(IResourceId(IDD_PRINTER_DEVICE), IWindow::desktopWindow(), owner, IRectangle(IPoint(0, 0), ISize(1, 1)),
                   IFrameWindow::noStyle),
      WindowEventHandler(this),
      pOwner(owner) {
  ICommandHandler::handleEventsFor(this);
  HWND hwnd = handle();
  pMainParm = InitializePrint(hwnd);
  if (auto* source = dynamic_cast<PrintSource*>(owner)) source->LoadImageParametersForPrinting(pMainParm);
  Menu(hwnd, WM_COMMAND, MPFROMSHORT(12), 0);
  Print(hwnd, pMainParm);
}

PrinterDevice::~PrinterDevice() {
  ICommandHandler::stopHandlingEventsFor(this);
  WindowEventHandler::stopHandlingEventsFor(this);
  // The print thread is not stopped: it ends by itself after the job or a Cancel.
  ReleasePrintRecord(pMainParm);
}
