#include "shell/process.h"

#include "mosaic/image_mosaic.h"

#include <cstdio>
#include <cstring>

#include "shell/services/load_stop.h"
#include "shell/services/audio_effects.h"
#include "shell/services/display.h"
#include "shell/services/error_box.h"
#include "shell/services/help_event_handler.h"
#include "shell/services/memmgr.h"
#include "shell/product_information.h"
#include "shell/services/taveno.h"
#include "shell/services/taveno_configuration.h"
#include "viewer/notebook.h"

// The filter-thread pool: one table per process. Hand-out (on image threads) and give-back (on
// the main thread) pass through its lock (slots.cpp).
FILTER_THREAD_SLOT FilterPool[MAX_FILTER_THREADS];

namespace {

const IFrameWindow::Style kMainStyle = IFrameWindow::titleBar | IFrameWindow::systemMenu |
                                           IFrameWindow::minimizeButton | IFrameWindow::maximizeButton |
                                           IFrameWindow::sizingBorder | IFrameWindow::menuBar;

struct NotebookBand {
  LONG upToHeight;
  LONG notebookWidth, notebookHeight, frameWidth, frameHeight;
};

// Notebook sizes by screen height. Screens taller than 1024 take the last band.
constexpr NotebookBand kNotebookBands[] = {
    {480, 580, 350, 580, 346},
    {600, 690, 365, 690, 361},
    {1024, 800, 365, 800, 365},
};

POINTL BorderSizeOf(HWND frame) {
  POINTL b{0, 0};
  WinSendMsg(frame, WM_QUERYBORDERSIZE, MPFROMP(&b), 0);
  return b;
}

}  // namespace

uiApplicationWindow::uiApplicationWindow(unsigned long id)
    : MainWindow(IResourceId(id), nullptr, nullptr, IRectangle(), kMainStyle),
      WindowEventHandler(this),
      MenuBar(this),
      InformationArea(INFORMATION_AREA_ID, this, this) {
  IFUNCTRACE_DEVELOP();
  // 2. The main thread runs 15 levels above normal.
  IThread::current().adjustPriority(15);

  // 3. The buffer pool (reserved whole here), the tones and the display.
  pMemoryManager = new MemoryManager(this);
  pAudio = std::make_unique<AudioEffects>(this);
  hpsMain = presSpace();
  pDisplay = new Display(IThread::current().anchorBlock(), handle(), hpsMain);

  // 4. Colours and layout.
  lMenuHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
  lFullScreenHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYFULLSCREEN) + WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
  lFullScreenWidth = WinQuerySysValue(HWND_DESKTOP, SV_CXFULLSCREEN);
  InformationArea.setForegroundColor(IColor(0, 0, 255));
  InformationArea.setBackgroundColor(IColor(IColor::dialogBackground));
  addExtension(&InformationArea, IFrameWindow::belowClient, static_cast<unsigned long>(lMenuHeight),
               IFrameWindow::thinLine);
  ICommandHandler::handleEventsFor(this);
  const LONG H = pDisplay->ScreenHeightOf();
  const LONG m = H > 480 ? 100 : 40;
  moveSizeTo(IRectangle(IPoint(0, m), ISize(lFullScreenWidth, lFullScreenHeight - m)));
  bOperatingMode = OPERATING_MODE_IDLE;
  pDisplay->InitializeWindow(handle(), hpsMain);
  setBackgroundColor(IColor(0, 0, 0));

  // 5. The part of the client area the mosaic uses.
  const POINTL border = BorderSizeOf(handle());
  const IRectangle frame = rect();
  const LONG px = border.x + frame.left(), py = border.y + frame.bottom() + 5;
  rectMosaicArea = {px, py, px + (pDisplay->ScreenWidthOf() - px + 8),
                    py + (H - py - 3 * pDisplay->TitleBarHeightOf() + 5)};

  // 6. Help, the minimise control, showing; Mosaic stays off until construction ends.
  setupHelpHandler();
  hwndMinMax = WinWindowFromID(handle(), FID_MINMAX);
  WinSetWindowPos(handle(), HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
  InformationArea.show();
  MenuBar.disableItem(MENU_MOSAIC);

  // 7. The notebook's band, the file dialog's first pattern.
  const NotebookBand* band = &kNotebookBands[2];
  for (const NotebookBand& b : kNotebookBands)
    if (H <= b.upToHeight) {
      band = &b;
      break;
    }
  lNotebookWidth = band->notebookWidth;
  lNotebookHeight = band->notebookHeight;
  lNotebookFrameWidth = band->frameWidth;
  lNotebookFrameHeight = band->frameHeight;
  pFileDialog = nullptr;
  pMosaic = nullptr;
  std::strcpy(szFilePattern, "*.IMQ");
  lSlotIndex = 0;

  // 8. Function keys; the product information, hidden.
  pKeyboard = std::make_unique<KeyboardManager>(this, CONTROL_PANEL_TYPE);
  pProductInformation = std::make_unique<ProductInformation>(this);

  // 9. The notebook's frame, hidden until the first View Port.
  fNotebookShown = 0;
  const LONG bw = border.x, bh = border.y;
  pNotebookFrame = std::make_unique<IFrameWindow>(IResourceId(NOTEBOOK_FRAME_ID), nullptr, nullptr,
                                    IRectangle(bw, bh, 2 * bw + lNotebookFrameWidth + 4, 2 * bh + lNotebookFrameHeight + 26),
                                    IFrameWindow::titleBar | IFrameWindow::systemMenu | IFrameWindow::minimizeButton |
                                        IFrameWindow::dialogBorder,
                                    MessageTable[MSG_CONTROL_PANEL_TITLE]);
  IRectangle notebookRect(bw, bh, bw + lNotebookWidth, bh + lNotebookHeight);
  pNotebook = std::make_unique<Notebook>(pNotebookFrame.get(), this, notebookRect, NOTEBOOK_ID);
  setupChildHelpHandler(pNotebookFrame.get());

  // 10. A display that does not show exactly 256 colours is warned about.
  if (pDisplay->DeviceColorCountOf() != 256) {
    SetInformationAreaText(
        IString::format("TAVENO is not optimized to work in [%d] color video mode \n", pDisplay->DeviceColorCountOf()));
    pAudio->ShortWarning();
  }

  // 11. Where the first file dialog starts.
  RefreshPreferredFileLocation();

  // 12. The mosaic mutex. Its name is system-wide, so a second instance stops here.
  HMTX hmtx = 0;
  if (DosCreateMutexSem("\\SEM32\\MOSAIC", &hmtx, 0, FALSE) != NO_ERROR)
    ITHROW(IInvalidRequest("Unable to create MOSAIC THREAD SEMAPHORE"));
  pTavenoConfiguration->SetMosaicSemaphore(hmtx);

  // 13. The empty filter pool, then the slot table.
  SetUpFilterPool();
  SetUpSlotTable();

  // 14. The menu.
  for (USHORT item : {MENU_MOSAIC, MENU_VIEW_PORT, MENU_CONFIGURATION, MENU_PRODUCT_INFORMATION, MENU_EXIT})
    MenuBar.enableItem(item);
}

// Runs only after Exit has seen every other thread end (the object otherwise lives until the
// process ends): nothing can use the shell's services any more.
uiApplicationWindow::~uiApplicationWindow() {
  IFUNCTRACE_DEVELOP();
  if (pHelpHandler) pHelpHandler->stopHandlingEventsFor(this);
  delete pMosaic;  // its worker has ended: what is left is the frame and the off-screen bitmap
  pMosaic = nullptr;
  for (TelescopeInterface& t : SlotTable) {
    delete t.pThread;  // the slot threads have ended; their thread objects are only records now
    t.pThread = nullptr;
  }
  if (HMTX hmtx = pTavenoConfiguration ? pTavenoConfiguration->MosaicSemaphoreOf() : 0) {
    DosCloseMutexSem(hmtx);
    pTavenoConfiguration->SetMosaicSemaphore(0);
  }
  delete pDisplay;
  pDisplay = nullptr;
  delete pMemoryManager;
  pMemoryManager = nullptr;
}

void uiApplicationWindow::SetUpFilterPool() {
  IFUNCTRACE_DEVELOP();
  for (ULONG i = 0; i < MAX_FILTER_THREADS; ++i) {
    FILTER_THREAD_SLOT& slot = FilterPool[i];
    slot.bSlotState = FILTER_SLOT_UNUSED;
    IMAGE_FILTER_REQUEST& r = slot.Request;
    r.ulSlot = i;
    r.pMainWindow = this;
    r.fCumulative = 1;
    r.bState = REQUEST_IDLE;
  }
}

void uiApplicationWindow::SetUpSlotTable() {
  IFUNCTRACE_DEVELOP();
  for (TelescopeInterface& t : SlotTable) {
    t = TelescopeInterface();
    t.hwndOwnerFrame = handle();
    t.pOwner = this;
    t.pNotebook = pNotebook.get();
  }
}

void uiApplicationWindow::ClientRegion(LONG* box) {
  IFUNCTRACE_DEVELOP();
  const POINTL border = BorderSizeOf(handle());
  const LONG width = rectMosaicArea.xRight - rectMosaicArea.xLeft;
  const LONG height = rectMosaicArea.yTop - rectMosaicArea.yBottom;
  box[0] = border.x;
  box[1] = border.y + lMenuHeight;
  box[2] = box[0] + width;
  box[3] = box[1] + height;
  box[4] = 0;
  box[5] = height - 2 * border.y;
  box[6] = width - 2 * border.x;
  box[7] = 0;
}

void uiApplicationWindow::SetState(RunState state) {
  IFUNCTRACE_DEVELOP();
  switch (state) {
    case RUNSTATE_SELECTING_FILE:
      MenuBar.disableItem(MENU_VIEW_PORT);
      MenuBar.enableItem(MENU_EXIT);
      SetInformationAreaText(" ");
      break;
    case RUNSTATE_EXITING:
      fExiting = true;
      MenuBar.disableItem(MENU_VIEW_PORT);
      MenuBar.disableItem(MENU_EXIT);
      SetInformationAreaText(MessageTable[MSG_EXIT_CLEANUP]);
      break;
  }
}

void uiApplicationWindow::SetInformationAreaText(const IString text) {
  IFUNCTRACE_DEVELOP();
  InformationArea.setText(text);
}

void uiApplicationWindow::RefreshPreferredFileLocation() {
  IFUNCTRACE_DEVELOP();
  strPreferredLocation = pTavenoConfiguration->PreferredFileLocationOf();
  strImageDirectory = strPreferredLocation;
}

IBase::Boolean uiApplicationWindow::setupHelpHandler() {
  IFUNCTRACE_DEVELOP();
  pHelpHandler = std::make_unique<HelpEventHandler>(this, true);
  pHelpHandler->handleEventsFor(this);
  pHelpHandler->RegisterWithHelpHandler(this);
  return true;
}

IBase::Boolean uiApplicationWindow::setupChildHelpHandler(IFrameWindow*) { return true; }

void uiApplicationWindow::Shutdown() {
  IFUNCTRACE_DEVELOP();
  for (USHORT item : {MENU_EXIT, MENU_CONFIGURATION, MENU_PRODUCT_INFORMATION, MENU_MOSAIC, MENU_VIEW_PORT})
    MenuBar.disableItem(item);
  SetState(RUNSTATE_EXITING);
  // Loads in progress end between their chunks and records, within Exit's bound.
  load_stop::Request();
  // Image slots and filter threads may be open beside the mosaic (View Port comes back between
  // runs): every worker is told to stop. The mosaic's finishes the file it holds and ends.
  if (pMosaic) pMosaic->StopServiceThread();
  ShutdownFilterThreads();
  ForceSecondaryThreadsShutdown();
  WaitForOtherThreads();
  fWorkersEnded = true;
  postEvent(WM_QUIT);
}

void uiApplicationWindow::ForceSecondaryThreadsShutdown() {
  IFUNCTRACE_DEVELOP();
  // Every started slot thread is told, also one still starting (its Telescope not made yet) or
  // one inside a dialog: the quit goes to its queue, which exists from the thread's start.
  for (TelescopeInterface& t : SlotTable) {
    if (!t.pThread) continue;
    WinPostQueueMsg(t.pThread->messageQueue(), WM_QUIT, 0, 0);
  }
}

void uiApplicationWindow::WaitForOtherThreads() {
  IFUNCTRACE_DEVELOP();
  // Until no other thread is left; the wait serves messages sent to this thread's windows.
  for (;;) {
    TID tid = 0;
    APIRET rc = DosWaitThread(&tid, DCWW_WAIT);
    if (rc != NO_ERROR) break;
  }
}

void CentreOnDesktop(IWindow& frame) {
  const ISize desktop = IWindow::desktopWindow()->size();
  const ISize size = frame.size();
  frame.moveTo(IPoint((desktop.width() - size.width()) / 2, (desktop.height() - size.height()) / 2));
}
