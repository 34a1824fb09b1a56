// The image slots: the choice of a slot, the open-file dialog, the slot threads, the closing of
// an image and the return of its slot; and the filter-thread pool.
#include <cstdio>
#include <cstring>
#include <mutex>

#include "filters/filter_service_thread.h"
#include "formats/telescop.h"
#include "platform/fs/path.h"
#include "shell/services/file_window.h"
#include "shell/process.h"
#include "shell/services/error_box.h"
#include "shell/services/taveno.h"
#include "shell/services/taveno_configuration.h"

// The body of a slot thread.
class uiApplicationWindowThreadFn : public IThreadFn {
 public:
  uiApplicationWindowThreadFn(uiApplicationWindow* main, TelescopeInterface* record) : pMain(main), pRecord(record) {}
  void run() override { pMain->SetupNewTelescope(pRecord); }

 private:
  uiApplicationWindow* pMain;
  TelescopeInterface* pRecord;
};

namespace {

// The filter pool's lock: hand-out runs on image threads, give-back on the main thread.
std::mutex& PoolLock() {
  static auto* m = new std::mutex;
  return *m;
}

}  // namespace

extern FILTER_THREAD_SLOT FilterPool[MAX_FILTER_THREADS];

void uiApplicationWindow::PrepareNextAvailableTelescope(long start, IBase::Boolean ask) {
  IFUNCTRACE_DEVELOP();
  // A View Port still queued when Exit ran must not start a slot thread: the main window goes
  // once the workers it waited for have ended.
  if (fExiting) return;
  // The lowest slot that is free or never used.
  long index = -1;
  for (long i = start < 0 ? 0 : start; i < static_cast<long>(MAX_TELESCOPES); ++i)
    if (SlotTable[i].ulStatus == TELESCOPE_AVAILABLE || SlotTable[i].ulStatus == TELESCOPE_NOT_STARTED) {
      index = i;
      break;
    }
  if (index < 0) {
    SetInformationAreaText(MessageTable[MSG_MAX_IMAGES]);
    MenuBar.enableItem(MENU_VIEW_PORT);
    return;
  }
  lSlotIndex = index;
  if (ask && !ChooseImageFile()) return;
  TelescopeInterface& record = SlotTable[index];
  record.lResult = record.lSpare = 999;
  record.hpsImage = record.hpsTarget = 0;
  record.szFileName = strChosenFile.str();
  std::snprintf(record.szName, sizeof record.szName, "T%04ld", index);
  const bool started = record.ulStatus == TELESCOPE_AVAILABLE;
  record.ulStatus = TELESCOPE_IN_USE;
  ApplyMinimizeRule();
  if (started) {
    UseExistingTelescope(&record);
  } else {
    pThreadFn = new uiApplicationWindowThreadFn(this, &record);
    pThread = new IThread(pThreadFn);
    record.pThread = pThread;
  }
}

void uiApplicationWindow::UseExistingTelescope(void* record) {
  IFUNCTRACE_DEVELOP();
  auto* r = static_cast<TelescopeInterface*>(record);
  r->pTelescope->postEvent(WM_USER_START_PROCESSING, 0, 0);
}

void uiApplicationWindow::SetupNewTelescope(void* record) {
  IFUNCTRACE_DEVELOP();
  auto* r = static_cast<TelescopeInterface*>(record);
  try {
    r->hmqThread = IThread::current().messageQueue();
    if (!r->hmqThread) r->hmqThread = WinCreateMsgQueue(IThread::current().anchorBlock(), 512);
    IThread::current().adjustPriority(-10);
    r->pObjectWindow = new IObjectWindow;
    WindowEventHandler::handleEventsFor(r->pObjectWindow);
    r->tidThread = IThread::current().id();
    r->pOwner->postEvent(WM_USER_PROCESSING, 0, 0);
    r->pTelescope = new Telescope(this, r, false);
    r->pTelescope->postEvent(WM_USER_START_PROCESSING, 0, 0);
    IApplication::current().run();
    WindowEventHandler::stopHandlingEventsFor(r->pObjectWindow);
    IObjectWindow* window = r->pObjectWindow;
    r->pObjectWindow = nullptr;
    delete window;
    // The loop ends only at exit, once the filter threads were told to stop: nothing else uses
    // the Telescope or its image window now, and both belong to this thread.
    Telescope* telescope = r->pTelescope;
    r->pTelescope = nullptr;
    delete telescope;
  } catch (IException& exception) {
    // The settings and the other shared objects stay: other threads still use them.
    ShowExceptionBox(exception);
    DosExit(EXIT_PROCESS, 1);
  }
}

void uiApplicationWindow::StartImageShutdown(void* telescope) {
  IFUNCTRACE_DEVELOP();
  for (ULONG i = 0; i < MAX_TELESCOPES; ++i) {
    TelescopeInterface& record = SlotTable[i];
    if (!telescope || record.pTelescope != telescope) continue;
    // The image's filter runs stop first: a convolution or edge detection ends after its row.
    HaltRequestsOf(record.hwndImageWindow);
    record.pTelescope->postEvent(WM_USER_SHUTDOWN_TELESCOPE, 0, MPFROMLONG(static_cast<LONG>(i)));
    return;
  }
}

void uiApplicationWindow::MakeTelescopeEntryAvailable(long slot) {
  IFUNCTRACE_DEVELOP();
  if (slot < 0 || slot >= static_cast<long>(MAX_TELESCOPES)) return;
  TelescopeInterface& r = SlotTable[slot];
  r.lResult = r.lSpare = 999;
  r.ulStatus = TELESCOPE_AVAILABLE;
  r.szFileName.clear();
  r.ulSpare308 = 1;
  r.hpsImage = r.hwndImageWindow = r.hpsTarget = 0;
  r.bRecordKind = 1;
  r.pNotebook = pNotebook.get();
  r.cxImage = r.cyImage = 0;
  r.fInvertRows = 0;
}

IBase::Boolean uiApplicationWindow::PrimaryWindowCannotBeMinimized() {
  ULONG inUse = 0;
  for (const TelescopeInterface& t : SlotTable) inUse += t.ulStatus == TELESCOPE_IN_USE;
  return inUse > MINIMIZE_IMAGE_LIMIT && !isMinimized();
}

void uiApplicationWindow::DisableMinMaxButton() {
  WinSendMsg(hwndMinMax, MM_SETITEMATTR, MPFROM2SHORT(SC_MINIMIZE, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
}

void uiApplicationWindow::EnableMinMaxButton() {
  WinSendMsg(hwndMinMax, MM_SETITEMATTR, MPFROM2SHORT(SC_MINIMIZE, TRUE), MPFROM2SHORT(MIA_DISABLED, 0));
}

void uiApplicationWindow::ApplyMinimizeRule() {
  // Only when a slot is taken; closing images leaves the button as it is.
  if (PrimaryWindowCannotBeMinimized()) DisableMinMaxButton();
  else EnableMinMaxButton();
}

FILTER_THREAD_SLOT* uiApplicationWindow::AvailableFilterThread() {
  IFUNCTRACE_DEVELOP();
  std::lock_guard<std::mutex> lock(PoolLock());
  // Once Exit has told the filter threads to end, a slot handed out would start or arm a thread
  // nobody stops.
  if (fFilterPoolClosed) return nullptr;
  for (FILTER_THREAD_SLOT& slot : FilterPool) {
    if (slot.bSlotState != FILTER_SLOT_UNUSED && slot.bSlotState != FILTER_SLOT_IDLE) continue;
    const bool first = slot.bSlotState == FILTER_SLOT_UNUSED;
    slot.bSlotState = FILTER_SLOT_BUSY;
    slot.Request.bState = REQUEST_ARMED;
    // The slot's thread is made under the lock, so Exit never sees a busy slot without it.
    if (first) slot.Request.pServiceThread = new FilterServiceThread(&slot.Request);
    return &slot;
  }
  return nullptr;
}

void uiApplicationWindow::ReturnFilterThread(ULONG slot) {
  IFUNCTRACE_DEVELOP();
  if (slot >= MAX_FILTER_THREADS) return;
  std::lock_guard<std::mutex> lock(PoolLock());
  FilterPool[slot].bSlotState = FILTER_SLOT_IDLE;
  FilterPool[slot].Request.hwndImage = 0;
}

void uiApplicationWindow::HaltRequestsOf(HWND image) {
  // Only requests handed to that image: a given-back slot has no image, and an idle slot's
  // request must not be stopped before its next run.
  if (!image) return;
  std::lock_guard<std::mutex> lock(PoolLock());
  for (FILTER_THREAD_SLOT& slot : FilterPool)
    if (slot.bSlotState == FILTER_SLOT_BUSY && slot.Request.hwndImage == image) slot.Request.bState = REQUEST_HALT;
}

void uiApplicationWindow::ShutdownFilterThreads() {
  IFUNCTRACE_DEVELOP();
  // A running convolution reads no queue: its request is halted first, and it stops within a
  // row; a thread whose last run is done is told to shut down. Each thread is then told to quit
  // and waited for.
  {
    std::lock_guard<std::mutex> lock(PoolLock());
    fFilterPoolClosed = true;
    for (FILTER_THREAD_SLOT& slot : FilterPool) {
      if (slot.bSlotState == FILTER_SLOT_UNUSED) continue;
      BYTE done = REQUEST_DONE;
      if (!slot.Request.bState.compare_exchange_strong(done, REQUEST_SHUTDOWN)) slot.Request.bState = REQUEST_HALT;
    }
  }
  for (FILTER_THREAD_SLOT& slot : FilterPool) {
    FilterServiceThread* thread = slot.Request.pServiceThread;
    slot.Request.pServiceThread = nullptr;
    delete thread;
  }
}

// The pattern of the next open-file dialog after a choice: "*." and the first three characters
// after the last dot of the file's name (its last component: a dot in a directory does not
// count), padded with blanks; "*.IMQ" when the name has no dot.
std::string NextFilePatternFor(const std::string& path) {
  std::string name = pl::path::BaseName(path);
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return "*.IMQ";
  std::string ext = name.substr(dot + 1, 3);
  ext.resize(3, ' ');
  return "*." + ext;
}

// The directory of the next open-file dialog: the characters before the path's last separator,
// or the whole path when it has none.
std::string NextImageDirectoryFor(const std::string& path) {
  size_t sep = path.find_last_of("/\\");
  return sep == std::string::npos ? path : path.substr(0, sep);
}

bool uiApplicationWindow::ChooseImageFile() {
  IFUNCTRACE_DEVELOP();
  SetState(RUNSTATE_SELECTING_FILE);
  IFileDialog::Settings settings;
  settings.setTitle("Image File Selection Window");
  settings.setOpenDialog();
  settings.setInitialDrive(strImageDirectory);
  settings.setFileName(szFilePattern);
  bool chosen = false;
  IString path;
  try {
    pFileDialog = new FileWindow(IWindow::desktopWindow(), this, settings, IFileDialog::defaultStyle());
    chosen = pFileDialog->pressedOK();
    if (chosen) path = pFileDialog->fileName();
  } catch (IException&) {
    ShowFileSelectionErrorBox();
  }
  delete pFileDialog;
  pFileDialog = nullptr;
  if (!chosen) {
    MenuBar.enableItem(MENU_VIEW_PORT);
    return false;
  }
  strChosenFile = path;
  strImageDirectory = NextImageDirectoryFor(path.str()).c_str();
  std::snprintf(szFilePattern, sizeof szFilePattern, "%s", NextFilePatternFor(path.str()).c_str());
  return true;
}
