#include "viewer/notebook.h"

Notebook::Notebook(IFrameWindow* frame, uiApplicationWindow* mainWindow, IRectangle& rect, unsigned long id)
    : pFrame(frame), pMainWindow(mainWindow) {
  IFUNCTRACE_DEVELOP();
  pControl = std::make_unique<IStaticText>(id, frame, frame, rect);
  pControl->setBackgroundColor(IColor(IColor::dialogBackground));
}

Notebook::~Notebook() { IFUNCTRACE_DEVELOP(); }
