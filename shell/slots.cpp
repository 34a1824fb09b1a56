// The image slots: the choice of a slot, the open-file dialog, the slot threads and the return
// of a slot.
// FIXME: the slot threads come with their own issue; until then View Port takes no slot.
#include "shell/process.h"
#include "shell/taveno.h"

void uiApplicationWindow::PrepareNextAvailableTelescope(long, IBase::Boolean) {
  IFUNCTRACE_DEVELOP();
  MenuBar.enableItem(MENU_VIEW_PORT);
}

void uiApplicationWindow::UseExistingTelescope(void*) {}
void uiApplicationWindow::SetupNewTelescope(void*) {}
void uiApplicationWindow::StartImageShutdown(void*) {}
void uiApplicationWindow::MakeTelescopeEntryAvailable(long) {}
IBase::Boolean uiApplicationWindow::PrimaryWindowCannotBeMinimized() { return false; }
void uiApplicationWindow::DisableMinMaxButton() {}
void uiApplicationWindow::EnableMinMaxButton() {}
FILTER_THREAD_SLOT* uiApplicationWindow::AvailableFilterThread() { return nullptr; }
void uiApplicationWindow::ReturnFilterThread(ULONG) {}
