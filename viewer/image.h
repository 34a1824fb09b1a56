// The window of one open image: its pixel buffer, the memory presentation spaces with their 8-bit
// bitmaps (the full image and a reduced copy for the notebook page or a mosaic cell), the
// transfer of pixels from the reader, painting, fitting the frame to the image, and closing.
// Everything runs on the thread of the image's slot.
#pragma once

#include <memory>
#include <vector>

#include "filters/filter_region.h"
#include "filters/filter_request.h"
#include "platform/iclui.h"
#include "platform/os2.h"
#include "shell/services/taveno.h"
#include "shell/services/window_event_handler.h"
#include "print/printer_device.h"
#include "viewer/image_file_source.h"

class Telescope;
class KeyboardManager;
class HelpEventHandler;
class OverlayEffects;
class MenuHandler;
class PopupMenu;
class PaletteSelector;
class FileWindow;
struct FILTER_THREAD_SLOT;
enum HOT_KEY : BYTE;

// In the window's request table the value of OPERATION_CONTRAST marks a print request.
inline constexpr BYTE PRINT_REQUEST_ELEMENT = OPERATION_CONTRAST;

// Where a bitmap is copied into a window: the target's left, bottom, right and top, 0, the shown
// height less twice the border, the shown width less twice the border, 0.
using BOX = LONG[8];

class ImageWindow : public IFrameWindow,
                    public ICommandHandler,
                    public WindowEventHandler,
                    public PrintSource,
                    public FilterRegionSource {
 public:
  ImageWindow(Telescope* telescope, IWindow* owner);
  ~ImageWindow() override;

  LONG AllocateBitmapSpace(long width, long rows);
  LONG NextImageSegment(ELEMENT* pixels, long count);
  void RealizeImage(long width, long rows, long recordBytes);
  void MapNewImageToExistingBitmap(long rows);
  void ReinitializeImageResources();
  HPS CreateReducedImage(long targetWidth, long targetHeight, IBase::Boolean reuse);
  void SetTitleAndInvertFlag(char* title, long invert);
  HPS ImagePresentationSpace() const { return hpsImage; }
  HPS ReducedImagePresentationSpace() const { return hpsReduced; }
  void FreeTemporaryImageResources();
  void FreePersistentImageResources();
  void ClearResidualObjects();
  void StoreNotationBoxesParameters(char* boxText);

  // The commands of the pop-up menu and the keys.
  void ProcessSelection(long item);
  IBase::Boolean ReserveNextAvailableFilter();
  // The filter dialog's tracking object for "Select Region": an overlay object of its own on
  // this window, drawing into the window's presentation space.
  std::unique_ptr<FilterRegionTracker> MakeFilterRegionTracker() override;
  void RenderFilteredImage();
  void HotKeyResponse(HOT_KEY key);
  void AcceleratorKeyResponse(char key);
  // The document fields of a print's record (MAIN_PARM): the pixel buffer is printed, so the
  // overlays and a filter that was not cumulative are not on the page.
  void LoadImageParametersForPrinting(void* record) override;

  // A close that arrives while the window runs a modal operation of its own (a dialog, the
  // tracking of a box) waits until that operation has ended: the slot object hands its
  // shutdown here, and the window posts it back once nothing modal runs.
  bool InModalOperation() const { return lModalDepth > 0; }
  void DeferShutdown(ULONG msg, MPARAM mp1, MPARAM mp2);
  void ClientRegion(LONG* box);
  void ResizeAndPaintImage();
  void RedrawImage();
  IBase::Boolean setupHelpHandler();

  // Read by the PNG writer, the filters and the tests.
  LONG ImageWidthOf() const { return cxImage; }
  LONG ImageHeightOf() const { return cyImage; }
  LONG RowStrideOf() const { return lStride; }
  const ELEMENT* PixelsOf() const { return pbPixels; }
  LONG InvertFlagOf() const { return fInvertRows; }
  const char* TitleOf() const { return pszTitle; }
  IMAGE_FILTER_REQUEST* ElementTableOf() { return ElementTable; }
  LONG LastElementIndexOf() const { return lElementIndex; }
  char NotationLetterOf() const { return chNotationLetter; }
  OverlayEffects* OverlayOf() const { return pOverlay; }
  HBITMAP ImageBitmapOf() const { return hbmImage; }
  LONG FilterActiveOf() const { return fFilterActive; }
  LONG PrintingOf() const { return fPrinting; }
  bool AnnotatingOf() const { return fAnnotating; }
  PopupMenu* PopupMenuOf() const { return pPopupMenu; }

 protected:
  Boolean command(ICommandEvent&) override { return false; }
  Boolean systemCommand(ICommandEvent& event) override;
  Boolean callback(IEvent& event) override;

 private:
  void FillHeader(BITMAPINFOHEADER2& header, HPS hps, long width, long rows);
  void FillInfo(BITMAPINFO2* info, const BITMAPINFOHEADER2& header);
  POINTL BorderSize() const;
  bool HandleCommandEvent(IEvent& event);
  void OpenPopupMenu(IPoint where);
  void MenuItemReport(long item);
  void EndPopupMenu();
  void SelectPalette();
  void StartFilterRequest();
  void StartPrintRequest();
  bool TakeOutputBuffer();
  void FillPoolRequest(BYTE operation);
  void FilterFinished();
  void PrintStep();
  void GiveBackTarget();
  void AttachNote();
  void CopyToClipboard();
  void SaveAsPng();
  bool ChooseSaveFile(char* proposed, IString& chosen);
  void ToggleGrid();
  LONG FirstFreeElement() const;
  IMAGE_FILTER_REQUEST& ResetElement(LONG index);
  IMAGE_FILTER_REQUEST& NewNotationEntry(LONG index);
  void EnsureOverlay();
  void GiveBackPixels(ELEMENT* pixels);
  void EnterModal() { ++lModalDepth; }
  void LeaveModal();
  class ModalScope;

  IWindow* pOwner;
  Telescope* pTelescope;
  ImageFileSource* pSource;  // the slot object, as the window asks things of it
  KeyboardManager* pKeyboard = nullptr;
  char* pszTitle = nullptr;
  char chNotationLetter = 0x40;
  FILTER_THREAD_SLOT* pFilterSlot = nullptr;
  LONG fInvertRows = 0;
  FileWindow* pSaveDialog = nullptr;
  void* pImgInfo = nullptr;  // the PNG interface record (IMG_INFO), a pool block
  char szNotationLine[100] = {};
  HelpEventHandler* pHelp = nullptr;
  LONG fFilterActive = 0;
  LONG fPrinting = 0;
  LONG fResourcesAllocated = 0;
  LONG fFirstReduction = 1;
  MenuHandler* pMenuHandler = nullptr;
  PaletteSelector* pPalette = nullptr;
  PaletteSelector* apPalettes[MAX_OPEN_PALETTES] = {};
  IMAGE_FILTER_REQUEST* pRequest = nullptr;
  IMAGE_FILTER_REQUEST ElementTable[MAX_OPEN_FILTERS];
  LONG lElementIndex = -1;
  OverlayEffects* pOverlay = nullptr;
  ImageExport* pImportExporter = nullptr;
  PrinterDevice* pPrinter = nullptr;
  PopupMenu* pPopupMenu = nullptr;
  HWND hwndFrame = 0;
  HDC hdcImage = 0;
  HDC hdcReduced = 0;
  HPS hpsImage = 0;
  HPS hpsReduced = 0;
  HPS hpsWindow = 0;
  HAB hab = 0;
  LONG fRealized = 0;
  LONG fFirstPaint = 1;
  ULONG ulMenuReports = 0;
  BITMAPINFOHEADER2 bmihImage{};
  BITMAPINFOHEADER2 bmihReduced{};
  BITMAPINFO2* pbmiImage = nullptr;
  BITMAPINFO2* pbmiReduced = nullptr;
  HBITMAP hbmImage = 0;
  HBITMAP hbmReduced = 0;
  LONG cyImage = 300;
  LONG cxImage = 450;
  LONG lStride = 452;  // bytes per row of the pixel buffer: the width padded to a multiple of 4
  ULONG cbPixels = 0;
  LONG cxMaxImage = 0;
  LONG cyMaxImage = 0;
  LONG alDeviceCaps[8] = {};
  IRectangle rclImage;
  IRectangle rclFrame;
  ELEMENT* pbPixels = nullptr;
  ELEMENT* pbCursor = nullptr;
  ULONG ulTransferred = 0;  // bytes of rows (width bytes each) handed in so far
  ELEMENT* pbReduced = nullptr;
  bool fCloseRequested = false;
  // A box is being tracked: apart from fFilterActive, which a filter's end may clear meanwhile.
  bool fAnnotating = false;
  // The thread of the window's last print, which reads the pixel buffer while it draws: a
  // buffer a cumulative filter replaces meanwhile is given back only with the window, and the
  // window's buffers only once that thread has ended.
  TID tidPrint = 0;
  std::vector<ELEMENT*> apRetiredPixels;
  bool PrintThreadRunning() const;
  LONG lModalDepth = 0;
  bool fShutdownDeferred = false;
  ULONG ulDeferredMsg = 0;
  MPARAM mpDeferred1 = 0, mpDeferred2 = 0;
};
