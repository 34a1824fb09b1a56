// PRTOBJ: the print thread, its object window and the job: the queued printer DC, one page with
// the image fitted into the drawing area, and the end (or abandonment) of the document.
#include <cstring>
#include <memory>

#include "print/print_text.h"
#include "print/prtdata.h"

namespace {

constexpr char kObjectClass[] = "PRTSAMP_OBJECTWINDOW";

// The driver name as the printer DC takes it: up to its first ".".
std::string DriverOnly(const std::string& driverName) { return driverName.substr(0, driverName.find('.')); }

// A job the spooler did not take is told, never closed as a success.
void ReportJobFailure(PMAIN_PARM pmp, ULONG textId, const char* what) {
  // Written before the message box, which holds this thread until the user answers it.
  WritePrintDiagnostic("TAVENO print: " + std::string(what) + " (queue \"" + pmp->szQueueName + "\", document \"" +
                       DocumentBaseName(pmp->szDocName) + "\")\n");
  // The description may be empty; the queue name then stands in for it.
  std::string printer = pmp->szPrinterDesc[0] ? pmp->szPrinterDesc : pmp->szQueueName;
  ShowPrintMessage(pmp, FormatPrintString(textId, printer));
}

// Undoes SetImageForPrinting at whatever point it stopped, since handles not made are 0 and
// skipped. The bitmap is deselected and the space destroyed before the device context is closed
// and the bitmap deleted.
void ReleasePageImage(PMAIN_PARM pmp) {
  if (pmp->hpsMemory) {
    GpiSetBitmap(pmp->hpsMemory, 0);
    GpiAssociate(pmp->hpsMemory, 0);
    GpiDestroyPS(pmp->hpsMemory);
  }
  if (pmp->hdcMemory) DevCloseDC(pmp->hdcMemory);
  if (pmp->hbmMemory) GpiDeleteBitmap(pmp->hbmMemory);
  pmp->hpsMemory = 0;
  pmp->hdcMemory = 0;
  pmp->hbmMemory = 0;
}

}  // namespace

// Runs on the hold that InitializePrint took for this thread. The release at the end may free the
// record, so nothing may use it afterwards.
void threadmain(void* arg) {
  auto* pmp = static_cast<PMAIN_PARM>(arg);
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  DosSetPriority(PRTYS_THREAD, PRTYC_IDLETIME, 15, 0);  // this thread: tidPrint
  // The window words have room for one pointer, which ObjectWinProc uses at offset 0 for the
  // record.
  WinRegisterClass(hab, kObjectClass, ObjectWinProc, 0, sizeof(void*));
  HWND hwnd = WinCreateWindow(HWND_OBJECT, kObjectClass, "", 0, 0, 0, 0, 0, HWND_OBJECT, HWND_BOTTOM, 0, pmp, nullptr);
  pmp->hwndObject = hwnd;
  // WM_CREATE has run inside WinCreateWindow, so the first queue and form queries are over. It is
  // posted even when the creation failed, or InitializePrint would wait for ever; that function
  // then closes the semaphore.
  DosPostEventSem(pmp->hevObjectReady);
  QMSG qmsg;
  while (hwnd && WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
  // The loop ends with the WM_QUIT that WM_USER_END_THREAD posts. The window goes before the queue
  // that serves it.
  if (hwnd) WinDestroyWindow(hwnd);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  ReleasePrintRecord(pmp);
}

MRESULT ObjectWinProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: {
      auto* pmp = static_cast<PMAIN_PARM>(PVOIDFROMMP(mp1));
      WinSetWindowPtr(hwnd, 0, pmp);
      // Set here as well as in threadmain, because the queries below run before WinCreateWindow
      // has returned the handle.
      pmp->hwndObject = hwnd;
      QueryPrintQueue(pmp, FALSE);
      QueryForm(pmp, FALSE);
      return 0;
    }
    case WM_USER_END_THREAD:
      WinPostMsg(hwnd, WM_QUIT, 0, 0);
      break;
    case WM_USER_PRINT: {
      auto* pmp = static_cast<PMAIN_PARM>(WinQueryWindowPtr(hwnd, 0));
      ProcessUserPrint(hwnd, pmp);
      // Sent whether the job was printed, failed or was cancelled. ProcessUserPrint has already
      // posted the end message, but this thread retrieves that only after returning from here.
      WinPostMsg(HWNDFROMMP(mp1), WM_USER_ACK, MPFROMLONG(WM_USER_PRINT), 0);
      return 0;
    }
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void ProcessUserPrint(HWND hwnd, PMAIN_PARM pmp) {
  HAB hab = WinQueryAnchorBlock(hwnd);
  // The structure below only points into these strings, so they must live until DevOpenDC has
  // returned. A driver name "DRV.Model" is passed as "DRV".
  std::string driver = DriverOnly(pmp->szDriverName);
  std::string copies = "COP=" + std::to_string(pmp->usCopies);
  std::string form = "FORM=" + pmp->szFormName;
  char dataType[] = "PM_Q_STD";
  DEVOPENSTRUC dop{};
  dop.pszLogAddress = pmp->szQueueName.data();
  dop.pszDriverName = driver.data();
  dop.pdriv = pmp->pJobProps;
  dop.pszDataType = dataType;
  dop.pszComment = pmp->pszTitle;
  dop.pszQueueProcName = nullptr;
  dop.pszQueueProcParams = copies.data();
  dop.pszSpoolerParams = form.data();
  dop.pszNetworkParams = nullptr;
  // The document type is a bitmap; its page is PrinterBitblt.
  pmp->hdcPrinter = DevOpenDC(hab, OD_QUEUED, "*", 9, reinterpret_cast<PDEVOPENDATA>(&dop), 0);
  if (!pmp->hdcPrinter) {
    ReportJobFailure(pmp, IDS_PRINTER_NOT_OPENED, "the printer device context could not be opened");
  } else {
    SIZEL page{0, 0};
    // The space works in twips, the unit CalculateDrawingArea gives its corners in.
    pmp->hpsPrinter = GpiCreatePS(hab, pmp->hdcPrinter, &page, PU_TWIPS | GPIA_ASSOC);
    if (!pmp->hpsPrinter) {
      ReportJobFailure(pmp, IDS_PRINTER_NOT_OPENED, "the printer presentation space could not be made");
    } else {
      static const LONG kItems[] = {23, 256, 34, 15, 16, 37, 38, 1, 64, 16, 3};
      LONG v[11];
      for (int i = 0; i < 11; ++i) DevQueryCaps(pmp->hdcPrinter, kItems[i], 1, &v[i]);
      // Eleven 32-bit numbers of at most 11 characters, with brackets, blanks and the newline,
      // come to 154 characters, so the line fits.
      char line[256];
      std::snprintf(line, sizeof line, "[%d] [%d] [%d] [%d] [%d] [%d] [%d] [%d] [%d] [%d] [%d]\n", v[0], v[1], v[2],
                    v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]);
      WritePrintDiagnostic(line);
      std::string docName = DocumentBaseName(pmp->szDocName);
      DevEscape(pmp->hdcPrinter, DEVESC_STARTDOC, LONG(docName.size()), reinterpret_cast<PBYTE>(docName.data()), nullptr,
                nullptr);
      PrinterBitblt(hwnd, pmp);
      // Read once, after the page is drawn: a Cancel during drawing discards the document here,
      // and one that comes after this test no longer stops it.
      if (pmp->fCancel.load()) {
        DevEscape(pmp->hdcPrinter, DEVESC_ABORTDOC, 0, nullptr, nullptr, nullptr);
      } else if (DevEscape(pmp->hdcPrinter, DEVESC_ENDDOC, 0, nullptr, nullptr, nullptr) != DEV_OK) {
        ReportJobFailure(pmp, IDS_JOB_NOT_SUBMITTED, "the queue did not take the document");
      }
      GpiAssociate(pmp->hpsPrinter, 0);
      GpiDestroyPS(pmp->hpsPrinter);
      pmp->hpsPrinter = 0;
    }
    DevCloseDC(pmp->hdcPrinter);
    pmp->hdcPrinter = 0;
  }
  // Posted on the failure paths too; without it the message loop would go on and the thread would
  // keep its hold on the record.
  WinPostMsg(pmp->hwndObject, WM_USER_END_THREAD, 0, 0);
}

void PrinterBitblt(HWND hwnd, PMAIN_PARM pmp) {
  // Sent, not posted, so the dialog has handled the page number before the drawing starts.
  WinSendMsg(pmp->hwndProgress, WM_USER_NEW_PAGE, MPFROMLONG(1), 0);
  PaintBitmap(pmp, 1);
}

void SetImageForPrinting(MAIN_PARM* pmp) {
  // The header and info are copied because they belong to the owner of the image; only the copies
  // get the grey palette.
  BITMAPINFOHEADER2 header = *pmp->pbmih2;
  auto info = std::make_unique<BITMAPINFO2>();
  std::memcpy(info.get(), pmp->pbmi2, sizeof(BITMAPINFO2));
  // The page gets grey levels whatever palette the window shows.
  for (int i = 0; i < 256; ++i) info->argbColor[i] = RGB2{BYTE(i), BYTE(i), BYTE(i), 0};
  header.cclrUsed = info->cclrUsed = 256;
  header.cclrImportant = info->cclrImportant = 0;
  HAB hab = pmp->hab;
  // Made compatible with the printer's device context, which must therefore be open already.
  pmp->hdcMemory = DevOpenDC(hab, OD_MEMORY, "*", 0, nullptr, pmp->hdcPrinter);
  SIZEL page{0, 0};
  pmp->hpsMemory = pmp->hdcMemory ? GpiCreatePS(hab, pmp->hdcMemory, &page, PU_TWIPS | GPIA_ASSOC) : 0;
  if (!pmp->hpsMemory) return;
  pmp->hbmMemory = GpiCreateBitmap(pmp->hpsMemory, &header, 0, nullptr, info.get());
  if (!pmp->hbmMemory) return;
  GpiSetBitmap(pmp->hpsMemory, pmp->hbmMemory);
  pmp->cxBitmap = info->cx;
  pmp->cyBitmap = info->cy;
  GpiSetBitmapBits(pmp->hpsMemory, 0, LONG(pmp->cyBitmap), pmp->pbBits, info.get());
}

void PaintBitmap(PMAIN_PARM pmp, ULONG ulPrinter) {
  POINTL lowerLeft, upperRight;
  CalculateDrawingArea(pmp, ulPrinter, &lowerLeft, &upperRight);
  // The page then stays blank, and ProcessUserPrint still ends the document.
  if (!pmp->pbmih2 || !pmp->pbmi2 || !pmp->pbBits) return;  // no image was handed over
  SetImageForPrinting(pmp);
  // cxResolution and cyResolution are 0: the image is fitted to the page.
  if (pmp->hbmMemory && pmp->cxBitmap > 0 && pmp->cyBitmap > 0 && pmp->lDrawWidth > 0 && pmp->lDrawHeight > 0) {
    // Two target corners, then two source corners. A 100 x 50 image on a 10000 x 8000 area has
    // factors 100 and 160; 100 wins, giving 10000 x 5000 at the top of the area.
    POINTL points[4];
    FitImageToArea(pmp, lowerLeft, upperRight, points);
    points[2] = {0, 0};
    points[3] = {LONG(pmp->cxBitmap), LONG(pmp->cyBitmap)};
    // Deselected first, as the copy names the bitmap by its handle instead of going through the
    // memory space.
    GpiSetBitmap(pmp->hpsMemory, 0);
    GpiWCBitBlt(pmp->hpsPrinter, pmp->hbmMemory, 4, points, ROP_SRCCOPY, BBO_IGNORE);
  }
  ReleasePageImage(pmp);
}
