// The mosaic: the "Mosaic Options" dialog and the frame engine behind it. A run
// loads the chosen files one after another on the mosaic's worker thread, each reduced into its
// cell of a grid held in an off-screen bitmap that is copied onto the main window; the user
// pauses, resumes and cancels the run, and saves the frames picked by clicks as a selection list.
//
// Threads: the object, its dialog, the tick timer and every tick live on the main thread; the
// worker owns its object window, the mosaic's Telescope and that Telescope's image window (never
// shown). The named mutex "\SEM32\MOSAIC" guards the record's progress, the loaded image's
// presentation space and the off-screen bitmap while a file is loaded and copied.
#pragma once

#include <atomic>
#include <string>

#include "mosaic/mosaic_tick.h"
#include "platform/iclui.h"
#include "platform/os2.h"
#include "shell/services/taveno.h"
#include "shell/services/telescope_interface.h"
#include "shell/services/timer_handler.h"
#include "shell/services/window_event_handler.h"
#include "viewer/keyboard_manager.h"

class AudioEffects;
class FileSystem;
class FileWindow;
class HelpEventHandler;
class ImageMosaicThreadFn;
class MouseOperations;
class Telescope;
class MainWindow;

class ImageMosaic : public IFrameWindow, public ICommandHandler, public WindowEventHandler, public TimerHandler {
 public:
  ImageMosaic(MainWindow* mainWindow, TelescopeInterface* mainSlotRecord);
  ~ImageMosaic() override;

  // The dialog, main thread.
  void BringToForeground();
  LONG ParseOptions();
  LONG SelectImageFiles();
  void AddFrameImageToSelectedList(IEvent& event);
  void CreateFileFromSelectedList();
  void SetDefaultLayout();
  IBase::Boolean setupHelpHandler();
  void HotKeyResponse(HOT_KEY key);

  // The engine.
  LONG PartitionIntoFrames();
  void BuildNextMosaicFrame();                                // main thread
  void InitiateServiceThread(void* record);                   // worker thread
  void ProcessNextImageFile(void* record);                    // worker thread
  LONG MapImageToNextClientFrame(TelescopeInterface* record);  // worker thread, mutex held
  LONG CreateCompatiblePresentationSpace();                   // main thread
  void RePaintMosaic();                                       // main thread
  APIRET TimerSynchSemaphore(SEM_OP operation, HMTX* mutex);
  // Exit: tells the worker to end once it has finished the file it holds; returns at once.
  void StopServiceThread();

  // Read by the tests.
  BYTE RunStateOf() const { return bRunState; }
  LONG CurrentCellOf() const { return lCurrentCell; }
  LONG CellWidthOf() const { return lCellWidth; }
  LONG CellHeightOf() const { return lCellHeight; }
  LONG FramesWideOf() const { return lFramesWide; }
  LONG FramesHighOf() const { return lFramesHigh; }
  const LONG* ClientBoxOf() const { return boxClient; }
  LONG FileProgressOf() const { return Progress().load(); }
  HPS OverlayPresentationSpaceOf() const { return hpsOverlay; }
  TID WorkerThreadOf() const { return SlotRecord.tidThread; }

 protected:
  Boolean command(ICommandEvent& event) override;
  Boolean callback(IEvent& event) override;
  Boolean TimeExpired(IEvent& event, IBase::Boolean* stop) override;

 private:
  void TickMosaic();
  void StartTick(ULONG ms);
  void SetButtonStates();
  void ShowStatus(COLOR_ID colour, const IString& text);
  void ReleaseOverlay();
  // The record's progress of the file posted last: written by the main thread before a post and
  // by the worker under the mutex, read by ticks without it.
  std::atomic_ref<LONG> Progress() const { return std::atomic_ref<LONG>(const_cast<LONG&>(SlotRecord.lResult)); }

  MainWindow* pMainWindow;
  BYTE bRunState = MOSAIC_IDLE;
  LONG lFramesHigh = 3;
  LONG lFramesWide = 4;
  LONG lCurrentCell = 0;
  LONG lCellCount = 0;
  LONG lFileIndex = -1;
  LONG lSlotNumber = 0;
  TelescopeInterface SlotRecord;
  TelescopeInterface* pMainSlotRecord;
  Telescope* pTelescope = nullptr;  // made and deleted by the worker
  FileSystem* pFileSystem = nullptr;
  FileWindow* pFileDialog = nullptr;
  MouseOperations* pMouse = nullptr;
  AudioEffects* pAudio = nullptr;
  KeyboardManager* pKeyboard = nullptr;
  IString strImageDirectory, strImageDirectoryCopy;
  HPS hpsLoadedImage = 0;
  HPS hpsMainWindow = 0;
  HWND hwndMainFrame = 0;
  LONG boxClient[8] = {};
  LONG lCellHeight = 0, lCellWidth = 0;
  IString strCurrentFile, strPreviousFile, strLastSelected;
  // "Drop scan lines for size reduction", read on the main thread when a file is posted: the
  // worker never queries a main-thread window.
  bool fReduceNextFile = true;
  // Set once the worker has been told to end (Exit, or the mosaic's deletion): a tick still in
  // the queue then hands it nothing more.
  bool fStopping = false;
  HelpEventHandler* pHelpHandler = nullptr;

  IPushButton Continue, Pause, SaveList, Cancel, Help;
  IGroupBox OptionsGroup, LayoutGroup;
  ICheckBox DropScanLines, ObjectDetection;
  IEntryField FramesWide, FramesHigh;
  IStaticText FramesHighLabel, FramesWideLabel, TimesLabel, ObjectDetectionLabel, DropScanLinesLabel, StatusLine;
  IListBox SelectionList;

  IObjectWindow* pServiceWindow = nullptr;  // made and deleted by the worker
  HEV hevServiceReady = 0;                  // posted once the worker's object window exists
  HDC hdcOverlay = 0;
  DEVOPENSTRUC dopOverlay{};
  HPS hpsOverlay = 0;
  HAB habMain = 0;
  BITMAPINFOHEADER2 bmihOverlay{};
  BITMAPINFO2* pbmiOverlay = nullptr;
  HBITMAP hbmOverlay = 0;
  LONG lOverlayHeight = 0, lOverlayWidth = 0;
  ULONG ulOverlayBytes = 0;
  BYTE* pbOverlayPixels = nullptr;
  LONG lResolutionX = 0, lResolutionY = 0;
  ImageMosaicThreadFn* pThreadFn = nullptr;
  IThread* pThread = nullptr;
};
