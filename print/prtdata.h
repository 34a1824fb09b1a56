// The print parameter record that every print function works on, the print part's own message
// ids and its functions: set-up (PRTINIT), the print thread and its page (PRTOBJ), and queues,
// forms, dialogs and the job (PRTPRINT).
#pragma once

#include <atomic>
#include <string>

#include "platform/os2.h"
#include "platform/print/pmspl.h"

class OverlayEffects;

// The print part's messages reuse numbers of the shared event table; they reach only the print
// part's own windows.
inline constexpr ULONG WM_USER_END_THREAD = WM_USER;
inline constexpr ULONG WM_USER_ACK = WM_USER + 1;
inline constexpr ULONG WM_USER_PRINT = WM_USER + 12;
inline constexpr ULONG WM_USER_NEW_PAGE = WM_USER + 13;

enum DOCUMENT_TYPE : ULONG { DOC_BITMAP = 1, DOC_NONE = 3 };

// Resources of the print part.
inline constexpr ULONG IDD_PRINTER_DEVICE = 1000;
inline constexpr ULONG IDD_QUERY_PRINT = 2000;
inline constexpr ULONG IDD_PRINT = 2100;
inline constexpr ULONG IDD_PRINTING = 2200;
inline constexpr ULONG IDS_PRINT_TITLE = 3000;
inline constexpr ULONG IDS_ABORTING = 3002;
inline constexpr ULONG IDS_PRINTING_PAGE = 3003;
inline constexpr ULONG IDS_FORM_REPLACED = 3105;
inline constexpr ULONG IDS_NO_PRINTERS = 3111;
inline constexpr ULONG IDS_FORM_MISMATCH = 3113;
inline constexpr ULONG IDS_DRIVER_VERSION_CHANGED = 3114;
inline constexpr ULONG IDS_DEVICE_NAME_CHANGED = 3115;
// The texts of a job that the spooler did not take (the printer could not be opened, or the
// queue refused the document).
inline constexpr ULONG IDS_PRINTER_NOT_OPENED = 3116;
inline constexpr ULONG IDS_JOB_NOT_SUBMITTED = 3117;

// Dialog items.
inline constexpr ULONG IDC_SELECT_PRINTER = 2001;
inline constexpr ULONG IDC_QUEUE_LIST = 2002;
inline constexpr ULONG IDC_JOB_PROPERTIES = 2005;
inline constexpr ULONG IDC_COPIES = 2101;
inline constexpr ULONG IDC_ALL_PAGES = 2102;
inline constexpr ULONG IDC_SELECTIVE = 2103;
inline constexpr ULONG IDC_FROM_LABEL = 2104;
inline constexpr ULONG IDC_TO_LABEL = 2105;
inline constexpr ULONG IDC_FIRST_PAGE = 2106;
inline constexpr ULONG IDC_LAST_PAGE = 2107;
inline constexpr ULONG IDC_PAGE_SELECT = 2108;
inline constexpr ULONG IDC_PREVIEW = 2109;
inline constexpr ULONG IDC_DOCUMENT = 2110;
inline constexpr ULONG IDC_PRINTER = 2111;
inline constexpr ULONG IDC_PROGRESS_TEXT = 2201;
inline constexpr ULONG IDC_PROGRESS_DOCUMENT = 2202;
inline constexpr ULONG IDC_PROGRESS_PRINTER = 2203;

inline constexpr ULONG kMaxForms = 20;
inline constexpr FIXED kDefaultMargin = 0x8000;  // 0.5 inch

// One per print. The queue, driver and form names are held whole: a CUPS queue name runs to
// 127 characters and a make-and-model string is longer still. Only the description (63) and
// the document name (259) are cut.
//
// Who uses it when: the image window's thread until the progress dialog posts WM_USER_PRINT,
// the print thread after that, while the dialogs only set fCancel. It lives until the last of
// its holders lets it go (the PrinterDevice, the print thread, the progress dialog).
struct MAIN_PARM {
  HAB hab = 0;
  HWND hwndOwner = 0;
  HWND hwndClient = 0;
  HWND hwndObject = 0;
  OverlayEffects* pOverlayEffects = nullptr;
  HDC hdcMemory = 0;
  HPS hpsMemory = 0;
  HDC hdcPrinter = 0;
  HPS hpsPrinter = 0;
  HDC hdcInfo = 0;
  HPS hpsInfo = 0;
  HBITMAP hbmMemory = 0;
  BYTE* pbBits = nullptr;
  BITMAPINFOHEADER2* pbmih2 = nullptr;
  BITMAPINFO2* pbmi2 = nullptr;
  ULONG ulDocType = DOC_NONE;
  char szDocName[260] = {};
  char* pszTitle = nullptr;
  LONG lDrawWidth = 0;
  LONG lDrawHeight = 0;
  ULONG cxBitmap = 0;
  ULONG cyBitmap = 0;
  ULONG cxResolution = 0;
  ULONG cyResolution = 0;
  std::atomic<BOOL> fCancel{FALSE};
  PPRQINFO3 pQueues = nullptr;
  ULONG cQueues = 0;
  USHORT usCopies = 1;
  std::string szQueueName;
  char szPrinterDesc[64] = {};
  std::string szDriverName;
  ULONG cbJobProps = 0;
  PDRIVDATA pJobProps = nullptr;
  HWND hwndProgress = 0;
  std::string szFormName;
  FIXED fxPageWidth = 0;
  FIXED fxPageHeight = 0;
  FIXED fxLeftMargin = kDefaultMargin;
  FIXED fxRightMargin = kDefaultMargin;
  FIXED fxTopMargin = kDefaultMargin;
  FIXED fxBottomMargin = kDefaultMargin;
  ULONG cForms = 0;
  HCINFO ahcinfo[kMaxForms] = {};
  ULONG iForm = 0;
  BOOL fAllPages = TRUE;
  USHORT usFirstPage = 1;
  USHORT usLastPage = 1;
  TID tidPrint = 0;

  HEV hevObjectReady = 0;  // posted once the object window's creation has run
  std::atomic<int> holders{1};
  ~MAIN_PARM();
};
using PMAIN_PARM = MAIN_PARM*;

// The record's holders: each one that takes it lets it go once; the last frees it.
void HoldPrintRecord(PMAIN_PARM pmp);
void ReleasePrintRecord(PMAIN_PARM pmp);

// PRTINIT.
PMAIN_PARM InitializePrint(HWND hwndFrame);
MRESULT Menu(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// PRTOBJ (the print thread).
void threadmain(void* arg);
MRESULT ObjectWinProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void ProcessUserPrint(HWND hwnd, PMAIN_PARM pmp);
void PrinterBitblt(HWND hwnd, PMAIN_PARM pmp);
void PaintBitmap(PMAIN_PARM pmp, ULONG ulPrinter);
void SetImageForPrinting(MAIN_PARM* pmp);
void CalculateDrawingArea(PMAIN_PARM pmp, ULONG ulPrinter, PPOINTL pptlLowerLeft, PPOINTL pptlUpperRight);
LONG MMToTwips(long mm);

// PRTPRINT.
BOOL QueryPrintQueue(PMAIN_PARM pmp, BOOL fShowDialog);
MRESULT QueryPrintDlgProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);
BOOL QueryJobProperties(HAB hab, PPRQINFO3 pQueue);
long FindQueue(PSZ pszQueueName, PPRQINFO3 pQueues, long cQueues);
int SortQueues(const void* a, const void* b);
void ResetPrinterInfoDC(PMAIN_PARM pmp);
ULONG QueryForm(PMAIN_PARM pmp, BOOL fShowDialog);
ULONG QueryPrinterForms(PMAIN_PARM pmp, HCINFO* pForms, ULONG cMax);
long FindForm(PSZ pszFormName, PHCINFO pForms, long cForms);
FIXED MMtoFixedInch(long mm);
LONG FixedInchesToTwips(FIXED fx);
ULONG Print(HWND hwnd, PMAIN_PARM pmp);
MRESULT PrintDlgProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);
MRESULT PrintingDlgProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);

// The pure parts of the functions above, for their callers and the tests.
// The two forms a queue without an information presentation space offers.
ULONG BuiltInForms(HCINFO* pForms, ULONG cMax);
// QueryForm's margin rule for one form: each margin is raised to the form's clip limit, never
// lowered.
void RaiseMarginsToForm(PMAIN_PARM pmp, const HCINFO& form);
// The page size of form iForm and the drawing area within the margins.
void SetPageAndDrawingSize(PMAIN_PARM pmp);
// PaintBitmap's fit of a cx x cy image into the drawing area (x0, y0)-(x1, y1): the target
// lower-left and upper-right corners, the image in the area's top-left corner.
void FitImageToArea(PMAIN_PARM pmp, POINTL lowerLeft, POINTL upperRight, PPOINTL pptlTarget);
// The part of a document name after its last backslash (or slash); the whole name when there is
// none or nothing follows it.
std::string DocumentBaseName(const char* pszDocName);
// The copies and page fields' rule: empty, or an unsigned 16-bit number other than 0.
bool IsCountFieldTextValid(const char* pszText);
