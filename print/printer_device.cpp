#include "print/printer_device.h"

PrinterDevice::PrinterDevice(IWindow* owner) : pOwner(owner) {}

PrinterDevice::~PrinterDevice() = default;
