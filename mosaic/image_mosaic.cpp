// The mosaic object as a whole: its construction and destruction in their orders, the
// events of its frame and of its worker's object window, the one-shot tick timer and the tick.
#include "mosaic/image_mosaic.h"

#include "formats/telescop.h"
#include "mosaic/mosaic_geometry.h"
#include "shell/services/error_box.h"
#include "shell/services/main_window.h"
#include "shell/services/audio_effects.h"
#include "shell/services/file_system.h"
#include "shell/services/file_window.h"
#include "shell/services/help_event_handler.h"
#include "shell/services/memmgr.h"
#include "viewer/mouse_operations.h"

namespace {

constexpr unsigned long kDialogId = 1044;
constexpr ULONG kServiceStartWaitMs = 10000;  // the worker makes its object window at once

}  // namespace

// The body of the mosaic's worker thread.
class ImageMosaicThreadFn : public IThreadFn {
 public:
  ImageMosaicThreadFn(ImageMosaic* mosaic, TelescopeInterface* record) : pMosaic(mosaic), pRecord(record) {}
  void run() override { pMosaic->InitiateServiceThread(pRecord); }

 private:
  ImageMosaic* pMosaic;
  TelescopeInterface* pRecord;
};

ImageMosaic::ImageMosaic(MainWindow* mainWindow, TelescopeInterface* mainSlotRecord)
    : IFrameWindow(IResourceId(kDialogId), mainWindow),
      WindowEventHandler(this),
      pMainWindow(mainWindow),
      pMainSlotRecord(mainSlotRecord),
      Continue(2320, this),
      Pause(2330, this),
      SaveList(2334, this),
      Cancel(2340, this),
      Help(2342, this),
      OptionsGroup(2280, this),
      LayoutGroup(2300, this),
      DropScanLines(2282, this),
      ObjectDetection(2290, this),
      FramesWide(2304, this),
      FramesHigh(2306, this),
      FramesHighLabel(2314, this),
      FramesWideLabel(2310, this),
      TimesLabel(2316, this),
      ObjectDetectionLabel(2294, this),
      DropScanLinesLabel(2286, this),
      StatusLine(2346, this),
      SelectionList(2344, this) {
  IFUNCTRACE_DEVELOP();
  // 1. The frame's other handlers.
  ICommandHandler::handleEventsFor(this);
  TimerHandler::handleEventsFor(this);

  // 2. The main thread's anchor block and the main window's presentation space.
  habMain = IThread::current().anchorBlock();
  hwndMainFrame = mainWindow->handle();
  hpsMainWindow = mainWindow->presSpace();
  WinSetActiveWindow(HWND_DESKTOP, handle());
  bRunState = MOSAIC_IDLE;

  // 3. The client region, cached: the worker places frames by it and never asks the main
  // window. The area is kept within the pool's largest mosaic block, so that the off-screen
  // bitmap always exists, whatever the desktop's size.
  mainWindow->ClientRegion(boxClient);
  boxClient[4] = boxClient[5] = boxClient[6] = boxClient[7] = 0;
  boxClient[3] = boxClient[1] + MosaicAreaHeightFor(boxClient[2] - boxClient[0], boxClient[3] - boxClient[1],
                                                    MemoryManager::LargestBlockOf(ALLOC_MOSAIC_BITMAP));

  // 4. Services.
  pFileSystem = new FileSystem;
  pAudio = new AudioEffects(this);
  pMouse = new MouseOperations(this);
  pKeyboard = new KeyboardManager(this, MOSAIC_WINDOW_TYPE);
  pFileDialog = nullptr;
  pTelescope = nullptr;
  pServiceWindow = nullptr;
  lCurrentCell = 0;
  lSlotNumber = 0;

  // 5. The dialog: status line, colours, help, entry limits, check box, default layout.
  StatusLine.hide();
  setBackgroundColor(IColor(IColor::dialogBackground));
  for (IGroupBox* group : {&OptionsGroup, &LayoutGroup}) {
    group->setColor(IGroupBox::foreground, Colors[COLOR_NAVY]);
    group->setColor(IGroupBox::border, Colors[COLOR_BLACK]);
  }
  for (IStaticText* label : {&FramesHighLabel, &FramesWideLabel, &TimesLabel, &ObjectDetectionLabel, &DropScanLinesLabel})
    label->setForegroundColor(Colors[COLOR_BLACK]);
  setupHelpHandler();
  Help.enableHelp();
  FramesHigh.setLimit(1);
  FramesWide.setLimit(1);
  SelectionList.setForegroundColor(Colors[COLOR_BLACK]);
  SelectionList.setBackgroundColor(Colors[COLOR_CREAM]);
  DropScanLines.select();
  SetDefaultLayout();

  // 6. The off-screen bitmap; without it files still load and nothing is shown.
  CreateCompatiblePresentationSpace();

  // 7. The mosaic's own slot record.
  SlotRecord = TelescopeInterface();
  SlotRecord.lResult = MOSAIC_FILE_NONE;
  SlotRecord.lSpare = 999;
  SlotRecord.hwndOwnerFrame = handle();
  SlotRecord.pOwner = mainWindow;
  SlotRecord.ulSpare308 = 0;
  SlotRecord.hpsTarget = hpsOverlay;
  SlotRecord.bRecordKind = 2;
  SlotRecord.pNotebook = nullptr;

  // 8. The worker; its object window exists before the first file can be posted to it.
  DosCreateEventSem(nullptr, &hevServiceReady, 0, FALSE);
  pThreadFn = new ImageMosaicThreadFn(this, &SlotRecord);
  pThread = new IThread(pThreadFn);
  DosWaitEventSem(hevServiceReady, kServiceStartWaitMs);
}

ImageMosaic::~ImageMosaic() {
  IFUNCTRACE_DEVELOP();
  // 1, 2. No more ticks; the worker finishes the file it holds, deletes its Telescope with the
  // image window and ends. The wait serves messages sent to this thread meanwhile.
  HaltTimer(habMain, handle(), MOSAIC_TIMER_ID);
  StopServiceThread();
  if (pThread) {
    TID tid = pThread->id();
    DosWaitThread(&tid, DCWW_WAIT);
  }
  // 3. Handlers.
  ICommandHandler::stopHandlingEventsFor(this);
  WindowEventHandler::stopHandlingEventsFor(this);
  TimerHandler::stopHandlingEventsFor(this);
  if (pHelpHandler) pHelpHandler->stopHandlingEventsFor(this);
  delete pHelpHandler;
  pHelpHandler = nullptr;
  // 5. The off-screen bitmap and its pool blocks.
  ReleaseOverlay();
  if (hpsMainWindow) pMainWindow->releasePresSpace(hpsMainWindow);
  // 6. The services; the controls' wrappers and the frame go with the object.
  delete pFileDialog;
  delete pFileSystem;
  delete pMouse;
  delete pKeyboard;
  delete pAudio;
  delete pThread;  // the thread has ended: only its record is left
  if (hevServiceReady) DosCloseEventSem(hevServiceReady);
}

void ImageMosaic::StopServiceThread() {
  fStopping = true;
  if (!pThread) return;
  // To the thread's queue, which exists from its start: also before its object window does.
  if (const HMQ queue = pThread->messageQueue()) WinPostQueueMsg(queue, WM_QUIT, 0, 0);
}

void ImageMosaic::InitiateServiceThread(void* record) {
  IFUNCTRACE_DEVELOP();
  auto* r = static_cast<TelescopeInterface*>(record);
  try {
    r->hmqThread = IThread::current().messageQueue();
    IThread::current().adjustPriority(-10);
    pServiceWindow = new IObjectWindow;
    r->pObjectWindow = pServiceWindow;
    WindowEventHandler::handleEventsFor(pServiceWindow);
    r->tidThread = IThread::current().id();
    pMainSlotRecord->tidThread = r->tidThread;
    DosPostEventSem(hevServiceReady);
    IApplication::current().run();
    // The windows this thread made go with it: the Telescope deletes its image window.
    WindowEventHandler::stopHandlingEventsFor(pServiceWindow);
    Telescope* telescope = pTelescope;
    pTelescope = nullptr;
    r->pTelescope = nullptr;
    delete telescope;
    r->pObjectWindow = nullptr;
    delete pServiceWindow;
    pServiceWindow = nullptr;
  } catch (IException& exception) {
    const IExceptionLocation* where = exception.locationAtIndex(0);
    IString location = IString::format("%s%s%lu", where ? where->fileName() : "", where ? where->functionName() : "",
                                       where ? where->lineNumber() : 0ul);
    ShowErrorBox(IString::format("%s\n\n%s\n%s\n\n%s\n%s", "TAVENO", "EXCEPTION AT: ", location.c_str(), "REASON: ",
                                 exception.text(0)));
    DosExit(EXIT_PROCESS, 1);  // a fatal failure is no success for whoever started the program
  }
}

IBase::Boolean ImageMosaic::callback(IEvent& event) {
  switch (event.eventId()) {
    case WM_USER_CLOSE_IMAGE:  // the mosaic's image window is never shown, so never closed
      return true;
    case WM_USER_REPAINT_MOSAIC:
      RePaintMosaic();
      return true;
    case WM_USER_START_PROCESSING:
      ProcessNextImageFile(static_cast<void*>(event.parameter2()));
      return true;
    case WM_USER_MOSAIC_TICK:
      TickMosaic();
      return true;
    case WM_USER_HOT_KEY:
      HotKeyResponse(static_cast<HOT_KEY>(event.parameter2().asUnsignedLong() & 0xFF));
      return true;
  }
  return false;
}

void ImageMosaic::HotKeyResponse(HOT_KEY) {}

IBase::Boolean ImageMosaic::TimeExpired(IEvent& event, IBase::Boolean*) {
  if (event.parameter1().asUnsignedLong() != MOSAIC_TIMER_ID) return false;
  postEvent(WM_USER_MOSAIC_TICK, 0, 0);  // the stop flag stays true: one tick per start
  return true;
}

void ImageMosaic::StartTick(ULONG ms) { StartTimer(this, MOSAIC_TIMER_ID, ms); }

// One WM_USER_MOSAIC_TICK: the decision is PlanMosaicTick's, carried out here.
void ImageMosaic::TickMosaic() {
  IFUNCTRACE_DEVELOP();
  if (fStopping) return;
  const LONG result = Progress().load();
  MutexTry outcome = MutexTry::Busy;
  HMTX mutex = 0;
  if (TickTriesMutex(bRunState, result))
    outcome = TimerSynchSemaphore(SEM_REQUEST, &mutex) == NO_ERROR ? MutexTry::Held : MutexTry::Busy;
  // The worker may have finished between the read and the try: with the mutex held, its final
  // word is the one to act on.
  const LONG settled = outcome == MutexTry::Held ? Progress().load() : result;
  const MosaicTickPlan plan = PlanMosaicTick(bRunState, settled, outcome);
  if (plan.restartMs) StartTick(plan.restartMs);
  if (outcome != MutexTry::Held) return;
  if (plan.repaint) RePaintMosaic();
  if (plan.advanceCell) lCurrentCell += 1;
  TimerSynchSemaphore(SEM_RELEASE, &mutex);
  if (plan.postPaused) pMainWindow->postEvent(WM_USER_MOSAIC_PAUSED, 0, 0);
  if (plan.buildNext) BuildNextMosaicFrame();
}
