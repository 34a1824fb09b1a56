// The information notebook: one notebook for the whole program, in the frame 1049 that the
// main window makes. Its pages come with the image loads.
#pragma once

#include <memory>

#include "platform/iclui.h"

class MainWindow;
class PagePrimaryImage;
class PageStatistics;
class PageUserNotes;

class Notebook {
 public:
  Notebook(IFrameWindow* frame, MainWindow* mainWindow, IRectangle& rect, unsigned long id);
  ~Notebook();

  IWindow* ControlOf() const { return pControl.get(); }

  // The pages of one image, keyed by its slot name. Called on the image's slot thread.
  PagePrimaryImage* CreatePrimaryImagePage(IWindowHandle imageFrame, char* slotName, char* tabText);
  PageStatistics* CreateImageStatisticsPage(char* slotName);
  PageUserNotes* CreateUserNotesPage(char* slotName);
  void DeleteAllPagesFor(char* slotName);

 private:
  IFrameWindow* pFrame;
  MainWindow* pMainWindow;
  std::unique_ptr<IStaticText> pControl;  // FIXME: the notebook control itself comes with the page issue
};
