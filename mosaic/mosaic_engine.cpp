// The mosaic's frame engine: the grid, the hand-over of the next file to the worker, the
// load of one file on the worker through the mosaic's own Telescope, its copy into its cell of
// the off-screen bitmap, that bitmap and its repaint onto the main window, and the mutex.
#include <cstdio>
#include <cstring>

#include "formats/telescop.h"
#include "mosaic/image_mosaic.h"
#include "mosaic/mosaic_geometry.h"
#include "shell/services/error_box.h"
#include "shell/services/main_window.h"
#include "shell/services/audio_effects.h"
#include "shell/services/file_window.h"
#include "shell/services/memmgr.h"
#include "shell/services/taveno_configuration.h"
#include "viewer/mouse_operations.h"

namespace {

struct LoadFailure {
  LONG result;
  ULONG event;
};

// What a failed identification posts to the main window. A decode that fails inside
// the archive decoder has its own message, as for View Port.
constexpr LoadFailure kAcquireFailures[] = {
    {RC_FILE_IO_ERROR, WM_USER_IMAGE_FILE_ERROR},
    {RC_INVALID_FORMAT, WM_USER_INVALID_IMAGE_FORMAT},
    {RC_VARIABLE_BLOCK_ERROR, WM_USER_VARIABLE_BLOCK_ERROR},
    {RC_DECODER_NO_MEMORY, WM_USER_NO_IMAGE_MEMORY},
    {RC_NO_MEMORY, WM_USER_BUFFER_ALLOCATION_ERROR},
    {RC_OUTPUT_FILE_OPEN_ERROR, WM_USER_WORK_FILE_ERROR},
    {RC_WORK_FILE_WRITE_ERROR, WM_USER_WORK_FILE_WRITE_ERROR},
    {RC_HUFFMAN_DECODE_FAILED, WM_USER_HUFFMAN_DECODE_FAILED},
};

// What a failed transfer of the pixels posts.
constexpr LoadFailure kRetrieveFailures[] = {
    {RC_NO_MEMORY, WM_USER_BUFFER_ALLOCATION_ERROR},
    {RC_FILE_IO_ERROR, WM_USER_INVALID_IMAGE_FORMAT},
    {RC_BITMAP_SIZE_MISMATCH, WM_USER_MOSAIC_SIZE_MISMATCH},
};

// The event of a failure: its row, else an invalid format (a load that failed in a way no row
// names has still not produced a picture).
ULONG FailureEventOf(const LoadFailure* rows, size_t count, LONG result) {
  for (size_t i = 0; i < count; ++i)
    if (rows[i].result == result) return rows[i].event;
  return WM_USER_INVALID_IMAGE_FORMAT;
}

}  // namespace

LONG ImageMosaic::PartitionIntoFrames() {
  IFUNCTRACE_DEVELOP();
  const MOSAIC_CELLS cells = PartitionCells(boxClient[2] - boxClient[0], boxClient[3] - boxClient[1], lFramesWide,
                                            lFramesHigh);
  lCellCount = cells.lCellCount;
  lCellHeight = cells.lCellHeight;
  lCellWidth = cells.lCellWidth;
  SlotRecord.cyCell = static_cast<ULONG>(lCellHeight);
  SlotRecord.cxCell = static_cast<ULONG>(lCellWidth);
  SlotRecord.ulFramesWide = static_cast<ULONG>(lFramesWide);
  return 0;
}

void ImageMosaic::BuildNextMosaicFrame() {
  IFUNCTRACE_DEVELOP();
  const LONG files = pFileDialog ? static_cast<LONG>(pFileDialog->selectedFileCount()) : 0;
  lFileIndex += 1;
  if (lFileIndex < files) {
    // Files in the order the dialog gives them, each once.
    strPreviousFile = strCurrentFile;
    strCurrentFile = pFileDialog->fileName(static_cast<unsigned long>(lFileIndex));
    if (lCurrentCell >= lCellCount) lCurrentCell = 0;  // the grid again from its first cell
    SlotRecord.ulCell = static_cast<ULONG>(lCurrentCell);
    SlotRecord.szFileName = strCurrentFile.str();
    std::snprintf(SlotRecord.szName, sizeof SlotRecord.szName, "T%04d", static_cast<int>(lSlotNumber));
    fReduceNextFile = DropScanLines.isSelected();
    StartTick(MOSAIC_POSTED_INTERVAL_MS);
    Progress().store(MOSAIC_FILE_POSTED);
    SlotRecord.pObjectWindow->postEvent(WM_USER_START_PROCESSING, 0, MPFROMP(&SlotRecord));
    return;
  }
  strPreviousFile = strCurrentFile;
  bRunState = MOSAIC_COMPLETE;
  pMainWindow->postEvent(WM_USER_MOSAIC_COMPLETE, 0, 0);
  StartTick(MOSAIC_COMPLETE_INTERVAL_MS);  // that tick finds the run complete and does nothing
}

void ImageMosaic::ProcessNextImageFile(void* record) {
  IFUNCTRACE_DEVELOP();
  auto* r = static_cast<TelescopeInterface*>(record);
  // 1. Held from the start of the load to the end of the copy.
  HMTX mutex = pTavenoConfiguration->MosaicSemaphoreOf();
  if (DosRequestMutexSem(mutex, SEM_INDEFINITE_WAIT) != NO_ERROR)
    ITHROW(IInvalidRequest("Unable to acquire TIMER THREAD SYNCH SEMAPHORE within thread"));
  Progress().store(MOSAIC_FILE_LOADING);
  pMainWindow->postEvent(WM_USER_PROCESSING, 0, 0);

  // 3. The mosaic's own Telescope, made on this thread at the first load.
  if (!pTelescope) {
    pTelescope = new Telescope(this, r, true);
    r->pTelescope = pTelescope;
  }

  // 4, 5. Identification (no window title, no notebook pages).
  DosSleep(0);
  pMouse->EnableClockPointer(hwndMainFrame);
  LONG rc = pTelescope->AcquireObject(r->szFileName.data(), false);
  pMouse->RestoreDefaultPointer();
  bool failed = rc != 0;
  ULONG failure = failed ? FailureEventOf(kAcquireFailures, std::size(kAcquireFailures), rc) : 0;

  // 6. The pixels, reduced to the cell when "Drop scan lines" was selected as the file was posted.
  if (!failed) {
    DosSleep(0);
    pMouse->EnableClockPointer(hwndMainFrame);
    rc = pTelescope->RetrieveImage(false, fReduceNextFile, static_cast<long>(r->cxCell), static_cast<long>(r->cyCell));
    if (rc == 0) {
      r->hpsImage = hpsLoadedImage = pTelescope->AssociatedImageHPS();
      pTelescope->ReleaseObject();
      r->pTelescope = pTelescope;
      MapImageToNextClientFrame(r);
      Progress().store(MOSAIC_FILE_MAPPED);
    } else {
      failed = true;
      failure = FailureEventOf(kRetrieveFailures, std::size(kRetrieveFailures), rc);
    }
    pMouse->RestoreDefaultPointer();
  }

  // 7. A failed file keeps its cell for the next one.
  if (failed) {
    pMainWindow->postEvent(failure, 0, 0);
    pTelescope->ReleaseObject();
    pAudio->DefaultWarning();
    Progress().store(MOSAIC_FILE_FAILED);
  }
  // 8.
  TimerSynchSemaphore(SEM_RELEASE, &mutex);
  // The main thread hears at once that the worker is idle, so the run moves on at the pace of
  // the loads; the timer's ticks remain for what the protocol polls.
  postEvent(WM_USER_MOSAIC_TICK, 0, 0);
}

LONG ImageMosaic::MapImageToNextClientFrame(TelescopeInterface* record) {
  IFUNCTRACE_DEVELOP();
  DosSleep(0);
  // The client region cached at construction: the worker never queries the main window.
  auto placement = PlaceCell(record->ulCell, record->ulFramesWide, static_cast<LONG>(record->cxCell),
                             static_cast<LONG>(record->cyCell), boxClient[0], boxClient[1]);
  if (!placement || !record->hpsImage || !record->hpsTarget) return 0;  // a cell too small holds nothing
  GpiBitBlt(record->hpsTarget, record->hpsImage, 3, placement->aptl, ROP_SRCCOPY, BBO_IGNORE);
  return 0;
}

LONG ImageMosaic::CreateCompatiblePresentationSpace() {
  IFUNCTRACE_DEVELOP();
  // 1. The pixels, black.
  lOverlayWidth = boxClient[2] - boxClient[0] - MOSAIC_OVERLAY_MARGIN;
  lOverlayHeight = boxClient[3] - boxClient[1];
  if (lOverlayWidth <= 0 || lOverlayHeight <= 0) return RC_NO_MEMORY;
  ulOverlayBytes = static_cast<ULONG>(lOverlayWidth) * static_cast<ULONG>(lOverlayHeight);
  pbOverlayPixels = static_cast<BYTE*>(pMemoryManager->AllocateMemoryBlock(ALLOC_MOSAIC_BITMAP, ulOverlayBytes));
  if (!pbOverlayPixels) return RC_NO_MEMORY;
  std::memset(pbOverlayPixels, 0, ulOverlayBytes);

  // 2. A memory context and its presentation space.
  dopOverlay = DEVOPENSTRUC{};
  dopOverlay.pszLogAddress = const_cast<PSZ>("Display");
  hdcOverlay = DevOpenDC(habMain, OD_MEMORY, "*", 4, reinterpret_cast<PDEVOPENDATA>(&dopOverlay), 0);
  SIZEL page{0, 0};
  hpsOverlay = GpiCreatePS(habMain, hdcOverlay, &page, PU_PELS | GPIA_ASSOC);
  if (!hpsOverlay) ITHROW(IOutOfMemory("Unable to create Presentation Space for MOSAIC OVERLAY"));

  // 3. The header: the device's first bitmap format, at most 8 bits per pel.
  LONG formats[2] = {1, 8};
  GpiQueryDeviceBitmapFormats(hpsOverlay, 2, formats);
  DevQueryCaps(hdcOverlay, CAPS_HORIZONTAL_FONT_RES, 1, &lResolutionX);
  DevQueryCaps(hdcOverlay, CAPS_VERTICAL_FONT_RES, 1, &lResolutionY);
  bmihOverlay = BITMAPINFOHEADER2{};
  bmihOverlay.cbFix = sizeof(BITMAPINFOHEADER2);
  bmihOverlay.cx = static_cast<ULONG>(lOverlayWidth);
  bmihOverlay.cy = static_cast<ULONG>(lOverlayHeight);
  bmihOverlay.cPlanes = static_cast<USHORT>(formats[0]);
  bmihOverlay.cBitCount = static_cast<USHORT>(formats[1] > 8 ? 8 : formats[1]);
  bmihOverlay.ulCompression = BCA_UNCOMP;
  bmihOverlay.cxResolution = static_cast<ULONG>(lResolutionX);
  bmihOverlay.cyResolution = static_cast<ULONG>(lResolutionY);
  pbmiOverlay = static_cast<BITMAPINFO2*>(pMemoryManager->AllocateMemoryBlock(ALLOC_BITMAP_INFO, sizeof(BITMAPINFO2)));
  if (!pbmiOverlay) return RC_NO_MEMORY;
  std::memset(pbmiOverlay, 0, sizeof(BITMAPINFO2));  // a colour table of zeros
  std::memcpy(pbmiOverlay, &bmihOverlay, sizeof bmihOverlay);

  // 4. The bitmap, selected into the presentation space.
  hbmOverlay = GpiCreateBitmap(hpsOverlay, &bmihOverlay, CBM_INIT, pbOverlayPixels, pbmiOverlay);
  GpiSetBitmap(hpsOverlay, hbmOverlay);
  return 0;
}

void ImageMosaic::ReleaseOverlay() {
  if (hpsOverlay) {
    GpiSetBitmap(hpsOverlay, 0);
    if (hbmOverlay) GpiDeleteBitmap(hbmOverlay);
    GpiDestroyPS(hpsOverlay);
  }
  if (hdcOverlay) DevCloseDC(hdcOverlay);
  hbmOverlay = 0;
  hpsOverlay = 0;
  hdcOverlay = 0;
  if (pbmiOverlay) pMemoryManager->DeallocateMemoryBlock(pbmiOverlay);
  if (pbOverlayPixels) pMemoryManager->DeallocateMemoryBlock(pbOverlayPixels);
  pbmiOverlay = nullptr;
  pbOverlayPixels = nullptr;
}

void ImageMosaic::RePaintMosaic() {
  IFUNCTRACE_DEVELOP();
  if (!hpsOverlay) return;
  const POINTL points[3] = {{boxClient[0], boxClient[1]}, {boxClient[2], boxClient[3]}, {boxClient[4], boxClient[5]}};
  GpiBitBlt(hpsMainWindow, hpsOverlay, 3, points, ROP_SRCCOPY, BBO_IGNORE);
  // The copy is as wide as the client region, the bitmap 12 pels narrower: those columns have no
  // source pels and are painted black, never left with what was there before.
  const RECTL margin{boxClient[0] + lOverlayWidth, boxClient[1], boxClient[2], boxClient[3]};
  WinFillRect(hpsMainWindow, &margin, CLR_BLACK);
}

APIRET ImageMosaic::TimerSynchSemaphore(SEM_OP operation, HMTX* mutex) {
  if (operation == SEM_RELEASE) return DosReleaseMutexSem(*mutex);
  *mutex = pTavenoConfiguration->MosaicSemaphoreOf();
  const APIRET rc = DosRequestMutexSem(*mutex, SEM_IMMEDIATE_RETURN);
  if (rc != NO_ERROR && rc != ERROR_TIMEOUT) ITHROW(IInvalidRequest("Unable to acquire TIMER THREAD SYNCH SEMAPHORE"));
  return rc;
}
