// The image window's commands: the pop-up menu and its reports, the accelerator letters and
// function keys, the request table, and each item's work (who-am-I, palettes, filters, print,
// annotation boxes, clipboard, PNG save, grid), with the events by which the filter threads, the
// filter dialog, the palette dialog and the print object report back. All on the slot's thread.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "filters/filter_thread_slot.h"
#include "filters/filters.h"
#include "print/printer_device.h"
#include "shell/services/display.h"
#include "shell/services/error_box.h"
#include "shell/services/file_window.h"
#include "shell/services/main_window.h"
#include "shell/services/memmgr.h"
#include "shell/services/taveno_configuration.h"
#include "viewer/image.h"
#include "viewer/keyboard_manager.h"
#include "viewer/menu_handler.h"
#include "viewer/overlay_effects.h"
#include "viewer/palette_selector.h"
#include "viewer/popup_menu.h"

namespace {

constexpr size_t kPngTextBytes = 16384;  // each text block of a save

}  // namespace

class ImageWindow::ModalScope {
 public:
  explicit ModalScope(ImageWindow& w) : w_(w) { w_.EnterModal(); }
  ~ModalScope() { w_.LeaveModal(); }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  ImageWindow& w_;
};

void ImageWindow::LeaveModal() {
  if (--lModalDepth > 0 || !fShutdownDeferred) return;
  fShutdownDeferred = false;
  pSource->SourceWindow()->postEvent(ulDeferredMsg, mpDeferred1, mpDeferred2);
}

void ImageWindow::DeferShutdown(ULONG msg, MPARAM mp1, MPARAM mp2) {
  fShutdownDeferred = true;
  ulDeferredMsg = msg;
  mpDeferred1 = mp1;
  mpDeferred2 = mp2;
}

// The command-level events of the window's callback; false for every other event.
bool ImageWindow::HandleCommandEvent(IEvent& event) {
  switch (event.eventId()) {
    case WM_BUTTON2DBLCLK:
      OpenPopupMenu(IPoint(static_cast<SHORT>(event.parameter1().number1()),
                           static_cast<SHORT>(event.parameter1().number2())));
      return true;
    case WM_USER_MENU_ITEM_SELECTED:
      MenuItemReport(static_cast<long>(event.parameter1().number1()));
      return true;
    case WM_MENUEND:
      EndPopupMenu();
      return true;
    case WM_USER_PALETTE_SELECTED:
      if (pPalette && pPalette->LoadPalette(pPalette->ReturnSelection()) == 0) postEvent(WM_USER_REPAINT_IMAGE, 0, 0);
      return true;
    case WM_USER_HOT_KEY:
      HotKeyResponse(static_cast<HOT_KEY>(event.parameter2().asUnsignedLong() & 0xFF));
      return true;
    case WM_USER_ACCELERATOR_KEY:
      AcceleratorKeyResponse(static_cast<char>(event.parameter2().asUnsignedLong() & 0xFF));
      return true;
    case WM_USER_FILTER_DONE:
      if (fPrinting) PrintStep();
      else FilterFinished();
      return true;
    case WM_USER_PRINT_FINISHED:
      delete pPrinter;
      pPrinter = nullptr;
      fPrinting = 0;
      return true;
    case WM_USER_FILTER_CANCELLED:
    case WM_USER_FILTER_FAILED:
      // The dialog's Cancel, or a run that failed: the output goes back and the slot with it
      // (once: a report for a request already ended changes nothing).
      if (pRequest && (fFilterActive || fPrinting)) {
        pOwner->postEvent(event.eventId(), 0, pRequest->ulSlot);
        GiveBackTarget();
      }
      fFilterActive = 0;
      fPrinting = 0;
      return true;
  }
  return false;
}

// --- Pop-up menu -------------------------------------------------------------------------

void ImageWindow::OpenPopupMenu(IPoint where) {
  pOwner->postEvent(WM_USER_CLEAR_STATUS, 0, 0);
  ulMenuReports = 0;
  if (!pPopupMenu) {
    pMenuHandler = new MenuHandler(this);
    pPopupMenu = new PopupMenu(this);
    for (long item : {MENU_NNT_TRAINING, MENU_CALIBRATION, MENU_ZOOM}) pPopupMenu->disableItem(item);
  }
  pPopupMenu->PositionWindow(where);
}

// The menu reports once when it opens (ignored) and once for the item chosen. Attach a Note
// starts after the menu has gone, through the posted letter; the rest run at once.
void ImageWindow::MenuItemReport(long item) {
  if (++ulMenuReports == 1) return;
  postEvent(WM_MENUEND, 0, 0);
  if (item == MENU_ATTACH_NOTE) postEvent(WM_USER_ACCELERATOR_KEY, 0, 'N');
  else ProcessSelection(item);
}

void ImageWindow::EndPopupMenu() {
  if (!pPopupMenu) return;
  delete pMenuHandler;
  pMenuHandler = nullptr;
  delete pPopupMenu;
  pPopupMenu = nullptr;
}

// --- Keys --------------------------------------------------------------------------------

void ImageWindow::AcceleratorKeyResponse(char key) {
  static constexpr struct {
    char key;
    long item;
  } kAccelerators[] = {{'W', MENU_WHO_AM_I},      {'P', MENU_SELECT_PALETTE},    {'F', MENU_SELECT_FILTER},
                       {'N', MENU_ATTACH_NOTE},   {'B', MENU_COPY_TO_CLIPBOARD}, {'R', MENU_PRINT_IMAGE},
                       {'S', MENU_SAVE_TO_FILE},  {'G', MENU_TOGGLE_GRID}};
  for (const auto& a : kAccelerators)
    if (a.key == key) ProcessSelection(a.item);
}

void ImageWindow::HotKeyResponse(HOT_KEY key) {
  if (key == HOT_KEY_F3) pOwner->postEvent(WM_USER_HOT_KEY, 0, HOT_KEY_F3);
}

void ImageWindow::ProcessSelection(long item) {
  IFUNCTRACE_DEVELOP();
  switch (item) {
    case MENU_WHO_AM_I: pSource->SourceWindow()->postEvent(WM_USER_WHO_AM_I, 0, 0); break;
    case MENU_SELECT_PALETTE: SelectPalette(); break;
    case MENU_SELECT_FILTER: StartFilterRequest(); break;
    case MENU_ATTACH_NOTE: AttachNote(); break;
    case MENU_COPY_TO_CLIPBOARD: CopyToClipboard(); break;
    case MENU_PRINT_IMAGE: StartPrintRequest(); break;
    case MENU_SAVE_TO_FILE: SaveAsPng(); break;
    case MENU_TOGGLE_GRID: ToggleGrid(); break;
  }
}

// --- Request table -----------------------------------------------------------------------

LONG ImageWindow::FirstFreeElement() const {
  for (ULONG i = 0; i < MAX_OPEN_FILTERS; ++i)
    if (ElementTable[i].bOperation == OPERATION_NONE) return static_cast<LONG>(i);
  return -1;
}

// A taken entry starts empty; an options dialog an earlier filter request left there is
// deleted first, so each dialog is deleted exactly once.
IMAGE_FILTER_REQUEST& ImageWindow::ResetElement(LONG index) {
  IMAGE_FILTER_REQUEST& entry = ElementTable[index];
  delete entry.pFilters;
  entry.~IMAGE_FILTER_REQUEST();
  new (&entry) IMAGE_FILTER_REQUEST();
  return entry;
}

// An annotation box's entry: the window, its help, its pixels and the image's size; the box
// and the letter are the caller's to set.
IMAGE_FILTER_REQUEST& ImageWindow::NewNotationEntry(LONG index) {
  IMAGE_FILTER_REQUEST& entry = ResetElement(index);
  entry.bOperation = NOTATION_BOX_ELEMENT;
  entry.pImageWindow = this;
  entry.pHelpWindow = pHelp;
  entry.hwndImage = hwndFrame;
  entry.pbSource = pbPixels;
  entry.ulWidth = static_cast<ULONG>(cxImage);
  entry.ulHeight = static_cast<ULONG>(cyImage);
  return entry;
}

void ImageWindow::EnsureOverlay() {
  if (!pOverlay) pOverlay = new OverlayEffects(this, pOwner, hpsImage);
}

void ImageWindow::ClearResidualObjects() {
  for (PaletteSelector*& palette : apPalettes) {
    delete palette;
    palette = nullptr;
  }
  pPalette = nullptr;
  for (IMAGE_FILTER_REQUEST& entry : ElementTable) {
    delete entry.pFilters;
    entry.pFilters = nullptr;
    entry.bOperation = OPERATION_NONE;
  }
  delete pOverlay;
  pOverlay = nullptr;
}

// --- Palettes ----------------------------------------------------------------------------

void ImageWindow::SelectPalette() {
  if (pDisplay->DeviceColorCountOf() != 256) {
    pOwner->postEvent(WM_USER_PALETTE_NEEDS_256_COLORS, 0, 0);
    return;
  }
  for (PaletteSelector*& slot : apPalettes) {
    if (slot) continue;
    // Slots are not freed when a dialog is dismissed: the eleventh use is refused.
    slot = pPalette = new PaletteSelector(this, pOwner);
    ModalScope modal(*this);
    pPalette->DisplaySelection();
    pPalette->BringToForeground();
    return;
  }
  pOwner->postEvent(WM_USER_MAX_PALETTES, 0, 0);
}

// --- Filters and print -------------------------------------------------------------------

IBase::Boolean ImageWindow::ReserveNextAvailableFilter() {
  if (fFilterActive || fAnnotating) {
    pOwner->postEvent(WM_USER_FILTER_ACTIVE, 0, 0);
    return false;
  }
  if (fPrinting) {
    pOwner->postEvent(WM_USER_IMAGE_PRINTING, 0, 0);
    return false;
  }
  lElementIndex = FirstFreeElement();
  if (lElementIndex < 0) {
    pOwner->postEvent(WM_USER_MAX_FILTERS, 0, 0);
    return false;
  }
  auto* main = dynamic_cast<MainWindow*>(pOwner);
  pFilterSlot = main ? main->AvailableFilterThread() : nullptr;
  if (!pFilterSlot) {
    pOwner->postEvent(WM_USER_FILTER_THREADS_BUSY, 0, 0);
    return false;
  }
  return true;
}

// The output buffer of a filter or print; none: the slot goes back and the failure is shown.
bool ImageWindow::TakeOutputBuffer() {
  auto* target = static_cast<ELEMENT*>(
      pMemoryManager->AllocateMemoryBlock(ALLOC_IMAGE_BITMAP, size_t(lStride) * size_t(cyImage)));
  if (!target) {
    pOwner->postEvent(WM_USER_FILTER_FAILED, 0, pFilterSlot->Request.ulSlot);
    pOwner->postEvent(WM_USER_IMAGE_BUFFER_ERROR, 0, 0);
    return false;
  }
  pFilterSlot->Request.pbTarget = target;
  return true;
}

void ImageWindow::FillPoolRequest(BYTE operation) {
  pRequest = &pFilterSlot->Request;
  pRequest->pImageWindow = this;
  pRequest->pHelpWindow = pHelp;
  pRequest->bOperation = operation;
  pRequest->hwndImage = hwndFrame;
  pRequest->pbSource = pbPixels;
  pRequest->ulWidth = static_cast<ULONG>(cxImage);
  pRequest->ulHeight = static_cast<ULONG>(cyImage);
  const bool whole = operation == PRINT_REQUEST_ELEMENT;
  pRequest->ulRegionWidth = whole ? static_cast<ULONG>(cxImage) : 0;
  pRequest->ulRegionHeight = whole ? static_cast<ULONG>(cyImage) : 0;
  pRequest->ulRegionX = pRequest->ulRegionY = 0;
}

// Copies the pool's request into the table entry; the atomic state byte is copied as a value.
static void CopyRequest(IMAGE_FILTER_REQUEST& to, const IMAGE_FILTER_REQUEST& from) {
  Filters* const keep = to.pFilters == from.pFilters ? nullptr : to.pFilters;
  delete keep;
  to.~IMAGE_FILTER_REQUEST();
  new (&to) IMAGE_FILTER_REQUEST();
  to.ulSlot = from.ulSlot;
  to.pFilters = from.pFilters;
  to.bState = from.bState.load();
  to.tidService = from.tidService;
  to.hmqService = from.hmqService;
  to.pServiceWindow = from.pServiceWindow;
  to.pServiceThread = from.pServiceThread;
  to.hwndImage = from.hwndImage;
  to.pImageWindow = from.pImageWindow;
  to.pMainWindow = from.pMainWindow;
  to.pHelpWindow = from.pHelpWindow;
  to.bOperation = from.bOperation;
  to.pbSource = from.pbSource;
  to.pbTarget = from.pbTarget;
  to.ulWidth = from.ulWidth;
  to.ulHeight = from.ulHeight;
  to.ulRegionWidth = from.ulRegionWidth;
  to.ulRegionHeight = from.ulRegionHeight;
  to.ulRegionX = from.ulRegionX;
  to.ulRegionY = from.ulRegionY;
  to.fCumulative = from.fCumulative;
  to.ulThreshold = from.ulThreshold;
  to.fKeepSource = from.fKeepSource;
  to.ulContrast = from.ulContrast;
  to.plKernel = from.plKernel;
  to.ulKernelWidth = from.ulKernelWidth;
  to.ulKernelHeight = from.ulKernelHeight;
  to.ulShift = from.ulShift;
  to.fAbsolute = from.fAbsolute;
  to.chNotation = from.chNotation;
}

namespace {

// The filter dialog's region: both tracking steps of an overlay object kept for the dialog.
class OverlayRegionTracker : public FilterRegionTracker {
 public:
  explicit OverlayRegionTracker(std::unique_ptr<OverlayEffects> overlay) : overlay_(std::move(overlay)) {}
  IBase::Boolean DefineTrackingRegion(TRACKINFO* info) override { return overlay_->DefineTrackingRegion(info); }

 private:
  std::unique_ptr<OverlayEffects> overlay_;
};

}  // namespace

std::unique_ptr<FilterRegionTracker> ImageWindow::MakeFilterRegionTracker() {
  return std::make_unique<OverlayRegionTracker>(std::make_unique<OverlayEffects>(this, this, presSpace()));
}

void ImageWindow::StartFilterRequest() {
  if (!ReserveNextAvailableFilter() || !TakeOutputBuffer()) return;
  fFilterActive = 1;
  FillPoolRequest(OPERATION_NONE);
  // An entry a filter request keeps is still free (OPERATION_NONE): the dialog it held from
  // an earlier request is deleted when the entry takes the new one.
  Filters* dialog = new Filters(pRequest);
  pRequest->pFilters = dialog;
  CopyRequest(ElementTable[lElementIndex], *pRequest);
  ModalScope modal(*this);
  dialog->BringToForeground();
}

void ImageWindow::StartPrintRequest() {
  if (!ReserveNextAvailableFilter() || !TakeOutputBuffer()) return;
  fPrinting = 1;
  FillPoolRequest(PRINT_REQUEST_ELEMENT);
  pRequest->pFilters = new Filters(pRequest);  // never shown
  CopyRequest(ElementTable[lElementIndex], *pRequest);
  postEvent(WM_USER_FILTER_DONE, 0, 0);
}

void ImageWindow::GiveBackTarget() {
  if (pRequest && pRequest->pbTarget) {
    pMemoryManager->DeallocateMemoryBlock(pRequest->pbTarget);
    pRequest->pbTarget = nullptr;
  }
}

// A pixel buffer a cumulative filter has replaced: given back at once unless a print of this
// window may still be reading it, then with the window.
void ImageWindow::GiveBackPixels(ELEMENT* pixels) {
  if (!pixels) return;
  if (PrintThreadRunning()) apRetiredPixels.push_back(pixels);
  else pMemoryManager->DeallocateMemoryBlock(pixels);
}

bool ImageWindow::PrintThreadRunning() const {
  if (!tidPrint) return false;
  TID tid = tidPrint;
  const APIRET rc = DosWaitThread(&tid, DCWW_NOWAIT);
  return rc != NO_ERROR && rc != ERROR_INVALID_THREADID;
}

void ImageWindow::LoadImageParametersForPrinting(void* record) {
  auto* pmp = static_cast<PMAIN_PARM>(record);
  const char* title = pszTitle ? pszTitle : "";
  std::free(pmp->pszTitle);
  pmp->pszTitle = strdup(title);
  std::snprintf(pmp->szDocName, sizeof pmp->szDocName, "%s", title);
  pmp->hwndClient = hwndFrame;
  pmp->ulDocType = DOC_BITMAP;
  pmp->pbBits = pbPixels;
  pmp->pbmih2 = &bmihImage;
  pmp->pbmi2 = pbmiImage;
  pmp->cxBitmap = pbmiImage ? pbmiImage->cx : 0;
  pmp->cyBitmap = pbmiImage ? pbmiImage->cy : 0;
  pmp->cxResolution = pmp->cyResolution = 0;  // fit to the page
  pmp->pOverlayEffects = pOverlay;
  tidPrint = pmp->tidPrint;
}

void ImageWindow::RenderFilteredImage() {
  IFUNCTRACE_DEVELOP();
  GpiSetBitmapBits(hpsImage, 0, static_cast<LONG>(pRequest->ulHeight), pRequest->pbTarget, pbmiImage);
  ResizeAndPaintImage();
  if (pRequest->fCumulative) {
    GiveBackPixels(pbPixels);
    pbPixels = pRequest->pbTarget;
  } else {
    pMemoryManager->DeallocateMemoryBlock(pRequest->pbTarget);
  }
  pRequest->pbTarget = nullptr;
}

void ImageWindow::FilterFinished() {
  if (!pRequest || !pRequest->pbTarget) return;  // a late report of a request already ended
  RenderFilteredImage();
  fFilterActive = 0;
  pOwner->postEvent(WM_USER_FILTER_DONE, 0, pRequest->ulSlot);
}

void ImageWindow::PrintStep() {
  {
    ModalScope modal(*this);
    pPrinter = new PrinterDevice(this);
  }
  GiveBackTarget();
  postEvent(WM_USER_PRINT_FINISHED, 0, 0);
  pOwner->postEvent(WM_USER_FILTER_DONE, 0, pRequest->ulSlot);
}

// --- Annotation boxes --------------------------------------------------------------------

void ImageWindow::AttachNote() {
  if (fAnnotating || !fRealized) return;  // one box at a time, on a shown image
  lElementIndex = FirstFreeElement();
  if (lElementIndex < 0) {
    pOwner->postEvent(WM_USER_MAX_FILTERS, 0, 0);
    return;
  }
  IMAGE_FILTER_REQUEST& entry = NewNotationEntry(lElementIndex);
  entry.chNotation = chNotationLetter;
  EnsureOverlay();
  LONG rc;
  {
    fAnnotating = true;
    ModalScope modal(*this);
    rc = pOverlay->ConstructAnnotationBox(hpsImage, TARGET_IMAGE_BITMAP, &entry);
    fAnnotating = false;
  }
  if (rc != 0) {
    // The entry is free again and the letter not used up.
    entry.bOperation = OPERATION_NONE;
    pOwner->postEvent(rc == RC_MAX_OVERLAYS ? WM_USER_MAX_OVERLAYS : WM_USER_ANNOTATION_CANCELLED, 0, 0);
    return;
  }
  RedrawImage();
  ++chNotationLetter;
  std::snprintf(szNotationLine, sizeof szNotationLine, "\r\nNotation [%c] : \r\n", chNotationLetter);
  pSource->SourceWindow()->postEvent(WM_USER_ADD_NOTATION_TEXT, 0, MPFROMP(szNotationLine));
}

// --- Clipboard, save, grid ---------------------------------------------------------------

void ImageWindow::CopyToClipboard() {
  if (!hbmImage) return;
  if (!pImportExporter) pImportExporter = pSource->NewImageExport(this);
  pImportExporter->CopyToClipboard(hbmImage, hwndFrame);
}

// The save dialog, modal while it is made. False when it was not ended with OK; a dialog that
// cannot be made shows View Port's message and ends nothing.
bool ImageWindow::ChooseSaveFile(char* proposed, IString& chosen) {
  IFileDialog::Settings settings;
  settings.setTitle("Save Modified Image File");
  settings.setSaveAsDialog();
  const IString directory = pTavenoConfiguration->SavedFileLocationOf();
  settings.setInitialDrive(directory);
  settings.setFileName(proposed);
  settings.setInitialFileType("*.PNG");
  delete pSaveDialog;  // a dialog held from a cancelled save
  pSaveDialog = nullptr;
  try {
    ModalScope modal(*this);
    pSaveDialog = new FileWindow(pOwner, pOwner, settings, IFileDialog::defaultStyle());
  } catch (IException&) {
    ShowFileSelectionErrorBox();
    return false;
  }
  if (!pSaveDialog->pressedOK()) return false;
  chosen = pSaveDialog->fileName();
  delete pSaveDialog;
  pSaveDialog = nullptr;
  return true;
}

void ImageWindow::SaveAsPng() {
  IFUNCTRACE_DEVELOP();
  auto* prolog = static_cast<char*>(pMemoryManager->AllocateMemoryBlock(ALLOC_PNG_TEXT, kPngTextBytes));
  if (!prolog) {
    std::fputs(" Failed to allocate PNG Prolog buffer", stderr);
    pOwner->postEvent(WM_USER_IMAGE_BUFFER_ERROR, 0, 0);
    return;
  }
  auto* notes = static_cast<char*>(pMemoryManager->AllocateMemoryBlock(ALLOC_PNG_TEXT, kPngTextBytes));
  if (!notes) {
    std::fputs(" Failed to allocate PNG Notes buffer", stderr);
    pOwner->postEvent(WM_USER_IMAGE_BUFFER_ERROR, 0, 0);
    pMemoryManager->DeallocateMemoryBlock(prolog);
    return;
  }
  const auto giveBack = [&] {
    pMemoryManager->DeallocateMemoryBlock(prolog);
    pMemoryManager->DeallocateMemoryBlock(notes);
  };
  if (!pImportExporter) pImportExporter = pSource->NewImageExport(this);
  if (!pImgInfo) pImgInfo = pMemoryManager->AllocateMemoryBlock(ALLOC_PNG_INTERFACE, pImportExporter->SaveRecordSize());
  if (!pImgInfo) {
    std::fputs(" Failed to allocate PNG interface buffer", stderr);
    giveBack();
    return;
  }

  // The image's name without its directory and its last extension, with ".PNG".
  std::string name = pSource->ExternalFileNameOfImage();
  if (size_t sep = name.find_last_of("/\\"); sep != std::string::npos) name.erase(0, sep + 1);
  if (size_t dot = name.find_last_of('.'); dot != std::string::npos) name.erase(dot);
  name += ".PNG";
  IString chosen;
  if (!ChooseSaveFile(name.data(), chosen)) {
    giveBack();
    return;
  }
  prolog[0] = notes[0] = 0;
  std::string fileName = chosen.str();
  pSource->LoadImageNotesTo(notes);
  pSource->LoadImagePrologTo(prolog);
  const ImageSaveRequest request{this,     fileName.data(), pbPixels, pbmiImage, prolog,         notes,
                                 cxImage * cyImage, static_cast<LONG>(sizeof(BITMAPINFO2)), cxImage, cyImage,
                                 fInvertRows ? 'Y' : 'N'};
  if (pImportExporter->SaveImage(pImgInfo, request) != 0) {
    // The status text, cut to the information area's 255 characters, travels with the event.
    char status[256];
    std::snprintf(status, sizeof status, "%s%s%s", "Write error while creating IMAGE File:", fileName.c_str(),
                  " [check for exhausted disk space]");
    WinPostMsgText(pOwner->handle(), WM_USER_STATUS_TEXT, 0, status);
  }
  giveBack();
}

void ImageWindow::ToggleGrid() {
  if (!fRealized) return;
  EnsureOverlay();
  pOverlay->RefreshGrid();
  RedrawImage();
}
