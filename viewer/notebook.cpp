#include "viewer/notebook.h"

#include "viewer/notebook_pages.h"

Notebook::Notebook(IFrameWindow* frame, MainWindow* mainWindow, IRectangle& rect, unsigned long id)
    : pFrame(frame), pMainWindow(mainWindow) {
  IFUNCTRACE_DEVELOP();
  pControl = std::make_unique<IStaticText>(id, frame, frame, rect);
  pControl->setBackgroundColor(IColor(IColor::dialogBackground));
}

Notebook::~Notebook() { IFUNCTRACE_DEVELOP(); }

PagePrimaryImage* Notebook::CreatePrimaryImagePage(IWindowHandle, char*, char*) { return new PagePrimaryImage; }
PageStatistics* Notebook::CreateImageStatisticsPage(char*) { return new PageStatistics; }
PageUserNotes* Notebook::CreateUserNotesPage(char*) { return new PageUserNotes; }
void Notebook::DeleteAllPagesFor(char*) {}
