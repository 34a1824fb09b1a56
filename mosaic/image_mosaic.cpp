// FIXME: the mosaic's dialog and frame engine come with their own issues. Until then the mosaic
// closes as soon as it is brought forward, as its dialog's Cancel does, so that the main window
// returns to its idle mode and View Port stays usable.
#include "mosaic/image_mosaic.h"

#include "shell/services/main_window.h"
#include "shell/services/taveno.h"

ImageMosaic::ImageMosaic(MainWindow* mainWindow, TelescopeInterface* record)
    : pMainWindow(mainWindow), pRecord(record) {}

ImageMosaic::~ImageMosaic() = default;

void ImageMosaic::BringToForeground() { pMainWindow->postEvent(WM_USER_MOSAIC_CLOSED, 0, 0); }

void ImageMosaic::AddFrameImageToSelectedList(IEvent&) {}

void ImageMosaic::postEvent(ULONG, MPARAM, MPARAM) {}
