// The program's entry: the settings, the main window, the message loop.
#include "platform/fs/file.h"
#include "platform/iclui.h"
#include "platform/os2.h"
#include "resources/taveno_resources.h"
#include "shell/process.h"
#include "shell/services/error_box.h"
#include "shell/services/taveno_configuration.h"
#include "shell/services/load_stop.h"
#include "shell/services/work_directory.h"

namespace {

// The run's private work directories go when the program ends, however it ends.
struct WorkDirectoriesOfTheRun {
  ~WorkDirectoriesOfTheRun() { PrivateWorkDirectory::RemoveAll(); }
};

}  // namespace

int TavenoMain(int argc, char** argv) {
  IFUNCTRACE_DEVELOP();
  RegisterTavenoResources();
  WorkDirectoriesOfTheRun workDirectories;
  load_stop::Clear();
  try {
    pTavenoConfiguration = new TavenoConfiguration(argc > 0 ? argv[0] : nullptr);
    // A save or settings write killed midway may have left its temporary file.
    pl::fs::RemoveInterruptedWrites(pTavenoConfiguration->ProgramDirectoryOf().str());
    pl::fs::RemoveInterruptedWrites(pTavenoConfiguration->SavedFileLocationOf().str());
    // The run's own work directory, made at start (which clears those of earlier runs).
    if (pTavenoConfiguration->ConfigurationIsValid())
      PrivateWorkDirectory::In(pTavenoConfiguration->TempWorkFileLocationOf().str());
    uiApplicationWindow* mainWindow = new uiApplicationWindow(MAIN_WINDOW_ID);
    if (!pTavenoConfiguration->ConfigurationIsValid())
      mainWindow->postEvent(WM_COMMAND, MPFROMSHORT(MENU_CONFIGURATION), MPFROMSHORT(MENU_CONFIGURATION));
    IApplication::current().run();
    // The main window and the settings go only when no other thread can still use them (after
    // Exit); after Close the workers end with the process, and so do they.
    if (mainWindow->WorkersEnded()) {
      delete mainWindow;
      delete pTavenoConfiguration;
      pTavenoConfiguration = nullptr;
    }
  } catch (IException& exception) {
    ShowExceptionBox(exception);
    return 1;  // a fatal exception is a failure, also for whoever started the program
  }
  return 0;
}
