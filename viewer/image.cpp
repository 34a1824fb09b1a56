#include "viewer/image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "print/printer_device.h"
#include "shell/services/display.h"
#include "shell/services/file_window.h"
#include "shell/services/help_event_handler.h"
#include "shell/services/memmgr.h"
#include "viewer/keyboard_manager.h"
#include "viewer/menu_handler.h"
#include "viewer/overlay_effects.h"
#include "viewer/popup_menu.h"

namespace {

constexpr unsigned long kImageWindowId = 1002;
constexpr LONG kDefaultWidth = 450;
constexpr LONG kDefaultHeight = 300;
constexpr LONG kSlack = 6;  // pels a frame may pass the maximum image size before it is shrunk

LONG Mod4(LONG n) { return (n + 3) & ~3; }

}  // namespace

ImageWindow::ImageWindow(Telescope* telescope, IWindow* owner)
    : IFrameWindow(IResourceId(kImageWindowId), owner, owner, IRectangle(), IFrameWindow::defaultStyle()),
      WindowEventHandler(this),
      pOwner(owner),
      pTelescope(telescope),
      pSource(telescope ? ImageFileSourceOf(telescope) : nullptr) {
  IFUNCTRACE_DEVELOP();
  ICommandHandler::handleEventsFor(this);
  hab = IThread::current().anchorBlock();
  hwndFrame = handle();
  hpsWindow = presSpace();
  cxMaxImage = pDisplay->MaxImageWidthOf();
  cyMaxImage = pDisplay->MaxImageHeightOf();
  pKeyboard = new KeyboardManager(this, IMAGE_WINDOW_TYPE);
  pDisplay->InitializeWindow(hwndFrame, hpsWindow);
  const POINTL border = BorderSize();
  const LONG T = pDisplay->TitleBarHeightOf();
  moveSizeTo(IRectangle(IPoint(border.x + 3, T + 4), ISize(kDefaultWidth + 2 * border.x, T + kDefaultHeight)));
  setupHelpHandler();
}

ImageWindow::~ImageWindow() {
  IFUNCTRACE_DEVELOP();
  ICommandHandler::stopHandlingEventsFor(this);
  WindowEventHandler::stopHandlingEventsFor(this);
  // The palette and filter dialogs registered with the window's help handler: they go first.
  ClearResidualObjects();
  if (pHelp) {
    pHelp->stopHandlingEventsFor(this);
    delete pHelp;
    pHelp = nullptr;
  }
  delete pKeyboard;
  pKeyboard = nullptr;
  delete pMenuHandler;
  pMenuHandler = nullptr;
  delete pPopupMenu;
  pPopupMenu = nullptr;
  if (pSaveDialog) WinPostMsg(pSaveDialog->handle(), WM_CLOSE, 0, 0);
  delete pSaveDialog;
  pSaveDialog = nullptr;
  if (pImgInfo) pMemoryManager->DeallocateMemoryBlock(pImgInfo);
  pImgInfo = nullptr;
  delete pPrinter;
  pPrinter = nullptr;
  delete pImportExporter;
  pImportExporter = nullptr;
  // A filter's output still held (its run ended without a report reaching the window).
  if (pRequest && pRequest->pImageWindow == this && pRequest->pbTarget && !fFilterActive) {
    pMemoryManager->DeallocateMemoryBlock(pRequest->pbTarget);
    pRequest->pbTarget = nullptr;
  }
  // A print thread of this image still drawing its page reads the pixels: they go back once
  // it has ended (the wait serves what it sends meanwhile).
  if (PrintThreadRunning()) {
    TID tid = tidPrint;
    DosWaitThread(&tid, DCWW_WAIT);
  }
  for (ELEMENT* retired : apRetiredPixels) pMemoryManager->DeallocateMemoryBlock(retired);
  apRetiredPixels.clear();
  if (fResourcesAllocated) {
    FreeTemporaryImageResources();
    FreePersistentImageResources();
  }
}

IBase::Boolean ImageWindow::setupHelpHandler() {
  pHelp = new HelpEventHandler(this, true);
  pHelp->handleEventsFor(this);
  pHelp->RegisterWithHelpHandler(this);
  return true;
}

POINTL ImageWindow::BorderSize() const {
  POINTL b{0, 0};
  WinSendMsg(handle(), WM_QUERYBORDERSIZE, MPFROMP(&b), 0);
  return b;
}

void ImageWindow::FillHeader(BITMAPINFOHEADER2& h, HPS hps, long width, long rows) {
  LONG formats[2] = {1, 8};
  GpiQueryDeviceBitmapFormats(hps, 2, formats);
  std::memset(&h, 0, sizeof h);
  h.cbFix = sizeof(BITMAPINFOHEADER2);
  h.cx = static_cast<ULONG>(width);
  h.cy = static_cast<ULONG>(rows);
  h.cPlanes = static_cast<USHORT>(formats[0]);
  h.cBitCount = static_cast<USHORT>(std::min<LONG>(formats[1], 8));  // both bitmaps stay 8-bit
  h.ulCompression = 0;
  h.cbImage = static_cast<ULONG>(((h.cBitCount * h.cPlanes * width + 31) / 32) * 4 * rows);
  h.cxResolution = static_cast<ULONG>(alDeviceCaps[5]);
  h.cyResolution = static_cast<ULONG>(alDeviceCaps[6]);
  h.cclrUsed = 256;
}

void ImageWindow::FillInfo(BITMAPINFO2* info, const BITMAPINFOHEADER2& h) {
  std::memset(info, 0, sizeof(BITMAPINFO2));
  std::memcpy(info, &h, sizeof h);
  for (int i = 0; i < 256; ++i) {
    info->argbColor[i].bBlue = info->argbColor[i].bGreen = info->argbColor[i].bRed = static_cast<BYTE>(i);
    info->argbColor[i].fcOptions = 0;
  }
}

LONG ImageWindow::AllocateBitmapSpace(long width, long rows) {
  IFUNCTRACE_DEVELOP();
  // A window that already holds buffers (a retry after a failure) gives them back first, so
  // that no retry leaks pool blocks or presentation spaces.
  if (fResourcesAllocated) {
    FreeTemporaryImageResources();
    FreePersistentImageResources();
  }
  if (width <= 0 || rows <= 0) return RC_NO_MEMORY;
  const int64_t stride = Mod4(static_cast<LONG>(width));
  const int64_t bytes = stride * rows;
  if (bytes > 0xFFFFFFFFll) return RC_NO_MEMORY;
  cxImage = static_cast<LONG>(width);
  cyImage = static_cast<LONG>(rows);
  lStride = static_cast<LONG>(stride);
  cbPixels = static_cast<ULONG>(bytes);
  fResourcesAllocated = 1;
  pbPixels = static_cast<ELEMENT*>(pMemoryManager->AllocateMemoryBlock(ALLOC_IMAGE_BITMAP, cbPixels));
  if (!pbPixels) return RC_NO_MEMORY;
  pbCursor = pbPixels;
  ulTransferred = 0;
  std::memset(pbPixels, 0, cbPixels);
  DEVOPENSTRUC dop{};
  dop.pszLogAddress = const_cast<PSZ>("Display");
  hdcImage = DevOpenDC(hab, OD_MEMORY, "*", 4, reinterpret_cast<PDEVOPENDATA>(&dop), 0);
  SIZEL page{0, 0};
  hpsImage = GpiCreatePS(hab, hdcImage, &page, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  if (!hpsImage) ITHROW(IOutOfMemory("Unable to create Presentation Space for image"));
  static constexpr LONG kItems[8] = {CAPS_BITMAP_FORMATS, 0, CAPS_COLOR_INDEX, CAPS_COLOR_PLANES, CAPS_COLOR_BITCOUNT,
                                     CAPS_HORIZONTAL_FONT_RES, CAPS_VERTICAL_FONT_RES, CAPS_IO_CAPS};
  for (int i = 0; i < 8; ++i) {
    alDeviceCaps[i] = 0;
    DevQueryCaps(hdcImage, kItems[i], 1, &alDeviceCaps[i]);
  }
  char line[160];
  std::snprintf(line, sizeof line, "[%d] [%d] [%d] [%d] [%d] [%d] [%d] [%d]\n", alDeviceCaps[0], alDeviceCaps[1],
                alDeviceCaps[2], alDeviceCaps[3], alDeviceCaps[4], alDeviceCaps[5], alDeviceCaps[6], alDeviceCaps[7]);
  std::fputs(line, stderr);
  FillHeader(bmihImage, hpsImage, width, rows);
  pbmiImage = static_cast<BITMAPINFO2*>(pMemoryManager->AllocateMemoryBlock(ALLOC_BITMAP_INFO, sizeof(BITMAPINFO2)));
  if (!pbmiImage) return RC_NO_MEMORY;
  FillInfo(pbmiImage, bmihImage);
  return 0;
}

LONG ImageWindow::NextImageSegment(ELEMENT* pixels, long count) {
  // Pixels arrive as rows of the image's width; in the buffer each row is padded to a multiple
  // of 4 bytes, as the bitmap reads it.
  if (!pbPixels || count < 0) return RC_SEGMENT_OVERFLOW;
  const uint64_t capacity = uint64_t(cxImage) * uint64_t(cyImage);
  if (ulTransferred + uint64_t(count) > capacity) return RC_SEGMENT_OVERFLOW;
  long done = 0;
  while (done < count) {
    const ULONG column = ulTransferred % static_cast<ULONG>(cxImage);
    const ULONG row = ulTransferred / static_cast<ULONG>(cxImage);
    const long take = std::min<long>(count - done, cxImage - static_cast<LONG>(column));
    std::memcpy(pbPixels + size_t(row) * lStride + column, pixels + done, static_cast<size_t>(take));
    done += take;
    ulTransferred += static_cast<ULONG>(take);
  }
  pbCursor = pbPixels + size_t(ulTransferred / cxImage) * lStride + ulTransferred % cxImage;
  return 0;
}

void ImageWindow::RealizeImage(long width, long rows, long) {
  IFUNCTRACE_DEVELOP();
  hbmImage = GpiCreateBitmap(hpsImage, &bmihImage, CBM_INIT, pbPixels, pbmiImage);
  cxImage = static_cast<LONG>(width);
  cyImage = static_cast<LONG>(rows);
  GpiSetBitmap(hpsImage, hbmImage);
  fRealized = 1;
}

void ImageWindow::MapNewImageToExistingBitmap(long rows) {
  IFUNCTRACE_DEVELOP();
  GpiSetBitmapBits(hpsImage, 0, static_cast<LONG>(rows), pbPixels, pbmiImage);
}

void ImageWindow::ReinitializeImageResources() {
  IFUNCTRACE_DEVELOP();
  fFirstPaint = 1;
  fRealized = 0;
  pbCursor = pbPixels;
  ulTransferred = 0;
  if (pbPixels) std::memset(pbPixels, 255, cbPixels);
}

HPS ImageWindow::CreateReducedImage(long tw, long th, IBase::Boolean reuse) {
  IFUNCTRACE_DEVELOP();
  if (tw <= 0 || th <= 0 || !pbPixels) return 0;  // no target, no copy (never a division by 0)
  // The notebook's copy (reuse false) rounds its steps up, so that it fits the page's box; a
  // mosaic cell (reuse true) keeps the steps rounded down.
  const long roundUpX = reuse ? 0 : tw - 1, roundUpY = reuse ? 0 : th - 1;
  LONG dx = static_cast<LONG>((cxImage + roundUpX) / tw), dy = static_cast<LONG>((cyImage + roundUpY) / th);
  if (dx < 2) dx = 1;
  if (dy < 2) dy = 1;
  LONG rw = cxImage / dx, rh = cyImage / dy;
  rw -= rw % 4;
  rh -= rh % 4;
  if (rw <= 0 || rh <= 0) return 0;
  fResourcesAllocated = 1;
  if (pbReduced) {  // a reduced copy held from before goes back first
    pMemoryManager->DeallocateMemoryBlock(pbReduced);
    pbReduced = nullptr;
  }
  pbReduced = static_cast<ELEMENT*>(pMemoryManager->AllocateMemoryBlock(ALLOC_IMAGE_BITMAP, size_t(rw) * rh));
  if (!pbReduced) return 0;
  std::memset(pbReduced, 0, size_t(rw) * rh);
  for (LONG r = 0; r < rh; ++r)
    for (LONG c = 0; c < rw; ++c) pbReduced[size_t(r) * rw + c] = pbPixels[size_t(r) * dy * lStride + size_t(c) * dx];
  const bool fresh = !reuse || fFirstReduction;
  if (fresh) {
    if (hpsReduced) {
      GpiSetBitmap(hpsReduced, 0);
      if (hbmReduced) GpiDeleteBitmap(hbmReduced);
      GpiDestroyPS(hpsReduced);
      DevCloseDC(hdcReduced);
      hpsReduced = 0;
      hbmReduced = 0;
      hdcReduced = 0;
    }
    DEVOPENSTRUC dop{};
    dop.pszLogAddress = const_cast<PSZ>("Display");
    hdcReduced = DevOpenDC(hab, OD_MEMORY, "*", 4, reinterpret_cast<PDEVOPENDATA>(&dop), 0);
    SIZEL page{0, 0};
    hpsReduced = GpiCreatePS(hab, hdcReduced, &page, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    if (!hpsReduced) return 0;
  }
  FillHeader(bmihReduced, hpsReduced, rw, rh);
  bmihReduced.cxResolution = bmihImage.cxResolution;
  bmihReduced.cyResolution = bmihImage.cyResolution;
  if (fresh) {
    if (!pbmiReduced)
      pbmiReduced = static_cast<BITMAPINFO2*>(pMemoryManager->AllocateMemoryBlock(ALLOC_BITMAP_INFO, sizeof(BITMAPINFO2)));
    if (!pbmiReduced) return 0;
    FillInfo(pbmiReduced, bmihReduced);
    hbmReduced = GpiCreateBitmap(hpsReduced, &bmihReduced, CBM_INIT, pbReduced, pbmiReduced);
    GpiSetBitmap(hpsReduced, hbmReduced);
  } else {
    GpiSetBitmapBits(hpsReduced, 0, rh, pbReduced, pbmiReduced);
  }
  fFirstReduction = 0;
  return hpsReduced;
}

void ImageWindow::SetTitleAndInvertFlag(char* title, long invert) {
  pszTitle = title;
  fInvertRows = static_cast<LONG>(invert);
}

void ImageWindow::FreeTemporaryImageResources() {
  IFUNCTRACE_DEVELOP();
  if (pbReduced) {
    pMemoryManager->DeallocateMemoryBlock(pbReduced);
    pbReduced = nullptr;
  }
  ClearResidualObjects();
}

void ImageWindow::FreePersistentImageResources() {
  IFUNCTRACE_DEVELOP();
  fResourcesAllocated = 0;
  for (void** block : {reinterpret_cast<void**>(&pbReduced), reinterpret_cast<void**>(&pbPixels),
                       reinterpret_cast<void**>(&pbmiImage), reinterpret_cast<void**>(&pbmiReduced)}) {
    if (*block) pMemoryManager->DeallocateMemoryBlock(*block);
    *block = nullptr;
  }
  pbCursor = nullptr;
  if (hpsImage) {
    GpiSetBitmap(hpsImage, 0);
    if (hbmImage) GpiDeleteBitmap(hbmImage);
    GpiDestroyPS(hpsImage);
    hpsImage = 0;
    hbmImage = 0;
  }
  if (hdcImage) DevCloseDC(hdcImage);
  hdcImage = 0;
  if (hpsReduced) {
    GpiSetBitmap(hpsReduced, 0);
    if (hbmReduced) GpiDeleteBitmap(hbmReduced);
    GpiDestroyPS(hpsReduced);
    hpsReduced = 0;
    hbmReduced = 0;
  }
  if (hdcReduced) DevCloseDC(hdcReduced);
  hdcReduced = 0;
  fRealized = 0;
}

// The annotation boxes of a PNG file: records of 21 characters, "%c %04d %04d %04d %04d" (the
// stored letter, width, height, x, y), each into the first free entry of the table.
void ImageWindow::StoreNotationBoxesParameters(char* boxText) {
  IFUNCTRACE_DEVELOP();
  if (!boxText) return;
  constexpr size_t kRecordLength = 21;
  const size_t records = std::strlen(boxText) / kRecordLength;
  EnsureOverlay();
  for (size_t r = 0; r < records; ++r) {
    const LONG free = FirstFreeElement();
    if (free < 0) {
      pOwner->postEvent(WM_USER_MAX_FILTERS, 0, 0);
      return;
    }
    lElementIndex = free;
    IMAGE_FILTER_REQUEST& entry = NewNotationEntry(free);
    char record[kRecordLength + 1];
    std::memcpy(record, boxText + r * kRecordLength, kRecordLength);
    record[kRecordLength] = 0;
    char letter = 0;
    int width = 0, height = 0, x = 0, y = 0;
    std::sscanf(record, "%c %04d %04d %04d %04d", &letter, &width, &height, &x, &y);
    entry.chNotation = letter;
    entry.ulRegionWidth = static_cast<ULONG>(width);
    entry.ulRegionHeight = static_cast<ULONG>(height);
    entry.ulRegionX = static_cast<ULONG>(x);
    entry.ulRegionY = static_cast<ULONG>(y);
    chNotationLetter = static_cast<char>(letter + 1);
    // A 27th box is not drawn but keeps its entry.
    pOverlay->ReconstructAnnotationBox(hpsImage, TARGET_IMAGE_BITMAP, &entry);
  }
  // No line goes to the notes page: the notes come from the file's own notes text.
}

void ImageWindow::ClientRegion(LONG* box) {
  const POINTL b = BorderSize();
  const LONG W = static_cast<LONG>(rclImage.width()), H = static_cast<LONG>(rclImage.height());
  box[0] = b.x;
  box[1] = b.y;
  box[2] = b.x + W;
  box[3] = b.y + H;
  box[4] = 0;
  box[5] = H - 2 * b.y;
  box[6] = W - 2 * b.x;
  box[7] = 0;
}

void ImageWindow::ResizeAndPaintImage() {
  IFUNCTRACE_DEVELOP();
  const POINTL b = BorderSize();
  const LONG T = pDisplay->TitleBarHeightOf();
  rclFrame = rect();
  // The client starts above the bottom border; the title bar is at the top, so it does not lift
  // the origin (counting it here raised every new window by its height, under the main
  // window's menu bar).
  const IPoint origin(rclFrame.left() + b.x, rclFrame.bottom() + b.y);
  if (fFirstPaint) {
    rclImage = IRectangle(origin, ISize(cxImage, cyImage));
  } else {
    if (rclFrame.width() > 2 * b.x + kSlack + cxMaxImage || rclFrame.height() > b.y + kSlack + cyMaxImage + T) {
      // Too large for the screen: the size goes back to the image, at most the maximum size.
      sizeTo(ISize(std::min(cxImage, cxMaxImage) + 2 * b.x, std::min(cyImage, cyMaxImage) + b.y + T));
      rclFrame = rect();
    }
    rclImage = IRectangle(origin, ISize(rclFrame.width() - 2 * b.x, rclFrame.height() - b.y - T));
  }
  if (fRealized) {
    if (pOverlay) pOverlay->RefreshOverlayEffects(hpsImage, TARGET_IMAGE_BITMAP);
    RedrawImage();
  }
  show();
}

void ImageWindow::RedrawImage() {
  IFUNCTRACE_DEVELOP();
  BOX box;
  ClientRegion(box);
  box[4] = box[5] = box[6] = box[7] = 0;
  if (fFirstPaint) {
    moveSizeToClient(rclImage);
    fFirstPaint = 0;
  }
  POINTL points[3] = {{box[0], box[1]}, {box[2], box[3]}, {box[4], box[5]}};
  GpiBitBlt(hpsWindow, hpsImage, 3, points, ROP_SRCCOPY, BBO_IGNORE);
}

IBase::Boolean ImageWindow::systemCommand(ICommandEvent& event) {
  if (event.commandId() != SC_CLOSE) return false;
  // The frame does not close itself: the main window starts the image's shutdown, in which the
  // Telescope deletes the window. A second Close on its way would release the slot twice.
  if (!fCloseRequested) {
    fCloseRequested = true;
    pOwner->postEvent(WM_USER_CLOSE_IMAGE, 0, MPFROMP(pTelescope));
  }
  return true;
}

IBase::Boolean ImageWindow::callback(IEvent& event) {
  if (HandleCommandEvent(event)) return true;
  switch (event.eventId()) {
    case WM_PAINT:
      pOwner->postEvent(WM_USER_CLEAR_STATUS, 0, 0);
      postEvent(WM_USER_REPAINT_IMAGE, 0, 0);
      return false;  // the frame's own painting runs
    case WM_USER_REPAINT_IMAGE:
      ResizeAndPaintImage();
      return true;
    case WM_REALIZEPALETTE: {
      ULONG changed = 0;
      WinRealizePalette(hwndFrame, hpsWindow, &changed);
      return true;
    }
    case WM_FOCUSCHANGE:
    case WM_BUTTON1UP:
    case WM_BUTTON2UP:
      return true;
    case WM_BUTTON1DOWN:
      postEvent(WM_ACTIVATE, 0, 0);
      return false;
    case WM_USER_FIND_IMAGE:
      if (isMinimized()) maximize();
      WinSetWindowPos(hwndFrame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
      beginFlashing();
      return true;
    case WM_USER_END_FLASH:
      endFlashing();
      return true;
  }
  return false;
}
