// PRTPRINT: the queue choice with dialog 2000, the job properties, the information DC, the
// forms and margins, the Print dialog 2100 and the progress dialog 2200.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "print/print_text.h"
#include "print/prtdata.h"

namespace {

constexpr ULONG kAbortPauseMs = 1500;

// An enumeration of the queues, in a buffer of its own.
struct QueueList {
  // Owns the memory that the entries in queues lie in, together with the strings and driver data
  // they point to, so a PPRQINFO3 taken from the list is good only while the QueueList lives.
  std::unique_ptr<char[]> buffer;
  PPRQINFO3 queues = nullptr;
  ULONG count = 0;
};

// Each attempt asks for the size with no buffer, then fetches into one of that size; a failed
// fetch starts again with a fresh size. After four failures the result is an empty list, which
// QueryPrintQueue treats just like having no queues.
QueueList EnumerateQueues() {
  QueueList list;
  for (int attempt = 0; attempt < 4; ++attempt) {  // the set may grow between the two calls
    ULONG returned = 0, total = 0, needed = 0;
    SplEnumQueue(nullptr, 3, nullptr, 0, &returned, &total, &needed, nullptr);
    if (total == 0) return list;
    list.buffer = std::make_unique<char[]>(needed);
    if (SplEnumQueue(nullptr, 3, list.buffer.get(), needed, &returned, &total, &needed, nullptr) == NO_ERROR_SPL) {
      list.queues = reinterpret_cast<PPRQINFO3>(list.buffer.get());
      list.count = returned;
      return list;
    }
  }
  return QueueList{};
}

// DRIVDATA has a variable tail, so the length is taken from cb and not from sizeof. The result
// belongs to the caller and is released with std::free; it is null for no data, a cb of zero or
// less, or a failed allocation.
PDRIVDATA CopyDriverData(const DRIVDATA* data) {
  if (!data || data->cb <= 0) return nullptr;
  auto* copy = static_cast<PDRIVDATA>(std::malloc(size_t(data->cb)));
  if (copy) std::memcpy(copy, data, size_t(data->cb));
  return copy;
}

// The order matters: the presentation space is detached and destroyed first, because a device
// context cannot be closed while one is still associated with it. Zeroing both handles makes a
// second call harmless and tells QueryPrinterForms that there is no device to ask.
void ReleaseInfoDC(PMAIN_PARM pmp) {
  if (pmp->hpsInfo) {
    GpiAssociate(pmp->hpsInfo, 0);
    GpiDestroyPS(pmp->hpsInfo);
  }
  if (pmp->hdcInfo) DevCloseDC(pmp->hdcInfo);
  pmp->hpsInfo = 0;
  pmp->hdcInfo = 0;
}

// Held job properties against the chosen queue's own driver data (QueryPrintQueue step 4).
void ReconcileJobProperties(PMAIN_PARM pmp, PRQINFO3& queue) {
  // Nothing is held before the first TakeQueue or after a queue without driver data; the queue's
  // own properties then stand without a message.
  if (pmp->cbJobProps == 0 || !pmp->pJobProps || !queue.pDriverData) return;
  DRIVDATA& own = *queue.pDriverData;
  if (std::strncmp(own.szDeviceName, pmp->pJobProps->szDeviceName, sizeof own.szDeviceName) != 0) {
    ShowPrintMessage(pmp, LoadPrintString(IDS_DEVICE_NAME_CHANGED));
  } else if (ULONG(own.cb) == pmp->cbJobProps && own.lVersion == pmp->pJobProps->lVersion) {
    // The held settings go into the enumeration buffer, and TakeQueue later copies them back out
    // as the new pJobProps. Equal cb guarantees that they fit exactly. In the two message branches
    // the buffer stays as it was, so the queue's own properties are adopted.
    std::memcpy(&own, pmp->pJobProps, pmp->cbJobProps);
  } else {
    ShowPrintMessage(pmp, LoadPrintString(IDS_DRIVER_VERSION_CHANGED));
  }
}

// Takes queue `queue` as the chosen one (QueryPrintQueue step 6).
void TakeQueue(PMAIN_PARM pmp, const PRQINFO3& queue) {
  std::free(pmp->pJobProps);
  pmp->szDriverName = queue.pszDriverName ? queue.pszDriverName : "";
  // A copy is needed because the queue's data lies in a buffer that is freed when QueryPrintQueue
  // returns.
  pmp->pJobProps = CopyDriverData(queue.pDriverData);
  // Pointer and length change together: null always goes with 0, also when the copy could not be
  // allocated.
  pmp->cbJobProps = pmp->pJobProps ? ULONG(pmp->pJobProps->cb) : 0;
  std::snprintf(pmp->szPrinterDesc, sizeof pmp->szPrinterDesc, "%s", queue.pszComment ? queue.pszComment : "");
  // Comes last, since it opens the DC from the driver name and job properties just stored.
  ResetPrinterInfoDC(pmp);
}

MRESULT DialogThunk(MRESULT (*proc)(HWND, USHORT, MPARAM, MPARAM), HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // The dialog procedures take a 16-bit message. Without this test 0x10020 would be cut to 0x0020
  // and could run the wrong case.
  if (msg > 0xFFFF) return WinDefDlgProc(hwnd, msg, mp1, mp2);
  return proc(hwnd, USHORT(msg), mp1, mp2);
}
MRESULT QueryPrintThunk(HWND h, ULONG m, MPARAM a, MPARAM b) { return DialogThunk(QueryPrintDlgProc, h, m, a, b); }
MRESULT PrintThunk(HWND h, ULONG m, MPARAM a, MPARAM b) { return DialogThunk(PrintDlgProc, h, m, a, b); }
MRESULT PrintingThunk(HWND h, ULONG m, MPARAM a, MPARAM b) { return DialogThunk(PrintingDlgProc, h, m, a, b); }

// Null until the dialog's WM_INITDLG has stored the record, so handlers that may run earlier must
// test it.
PMAIN_PARM RecordOf(HWND hwnd) { return static_cast<PMAIN_PARM>(WinQueryWindowPtr(hwnd, QWL_USER)); }

// Cancel in any of the three dialogs: "Aborting..." for a moment, then the dialog goes.
void ShowAborting(HWND hwnd, PMAIN_PARM pmp, ULONG item) {
  // Set before the pause, so code that polls the flag on another thread sees the cancel at once
  // and not 1.5 seconds later.
  pmp->fCancel = TRUE;
  // Keeps a second press from queuing another cancel during the sleep, which blocks this thread.
  WinEnableControl(hwnd, DID_CANCEL, FALSE);
  WinSetDlgItemText(hwnd, item, LoadPrintString(IDS_ABORTING).c_str());
  DosSleep(kAbortPauseMs);
}

}  // namespace

// Works on one enumeration from start to end: settle the queue name, merge the held job
// properties, optionally let the user choose, then take the queue. With queues present it returns
// TRUE even after Cancel; a caller learns of that from fCancel.
BOOL QueryPrintQueue(PMAIN_PARM pmp, BOOL fShowDialog) {
  QueueList list = EnumerateQueues();
  if (list.count == 0) {
    ShowPrintMessage(pmp, LoadPrintString(IDS_NO_PRINTERS));
    // Read before the release, which zeroes hpsInfo. Without queues the return value tells whether
    // there was an information presentation space to lose.
    BOOL hadInfo = pmp->hpsInfo != 0;
    ReleaseInfoDC(pmp);
    pmp->hdcPrinter = 0;
    pmp->hpsPrinter = 0;
    pmp->szQueueName.clear();
    pmp->szPrinterDesc[0] = 0;
    std::free(pmp->pJobProps);
    pmp->pJobProps = nullptr;
    pmp->cbJobProps = 0;
    return hadInfo;
  }
  PPRQINFO3 queues = list.queues;
  long count = long(list.count);
  // A remembered queue that has since been removed is forgotten here, so the default choice below
  // applies.
  if (!pmp->szQueueName.empty() && FindQueue(pmp->szQueueName.data(), queues, count) < 0) pmp->szQueueName.clear();
  if (pmp->szQueueName.empty()) {
    // The first queue marked as application default wins; index 0 stands in when none is marked.
    long chosen = 0;
    for (long i = 0; i < count; ++i)
      if (queues[i].fsType & PRQ3_TYPE_APPDEFAULT) {
        chosen = i;
        break;
      }
    pmp->szQueueName = queues[chosen].pszName;
  }
  // The index needs no test: the name was either found in this list or just taken from it.
  ReconcileJobProperties(pmp, queues[FindQueue(pmp->szQueueName.data(), queues, count)]);
  if (fShowDialog) {
    // Sorting moves the entries, so earlier indices no longer hold. The strings and driver data
    // stay where they are, and the merged job properties travel with their entry.
    std::stable_sort(queues, queues + count, [](const PRQINFO3& a, const PRQINFO3& b) { return SortQueues(&a, &b) < 0; });
    // Lent to the dialog for the modal call only; the buffer belongs to the local list, so both
    // fields are cleared afterwards.
    pmp->pQueues = queues;
    pmp->cQueues = ULONG(count);
    WinDlgBox(HWND_DESKTOP, pmp->hwndOwner, QueryPrintThunk, 0, IDD_QUERY_PRINT, pmp);
    pmp->pQueues = nullptr;
    pmp->cQueues = 0;
  }
  // Looked up afresh, because the sort has moved the entries and OK may have stored another name.
  long index = FindQueue(pmp->szQueueName.data(), queues, count);
  if (index >= 0) TakeQueue(pmp, queues[index]);
  return TRUE;
}

MRESULT QueryPrintDlgProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
  PMAIN_PARM pmp = RecordOf(hwnd);
  switch (msg) {
    case WM_INITDLG: {
      pmp = static_cast<PMAIN_PARM>(PVOIDFROMMP(mp2));
      WinSetWindowPtr(hwnd, QWL_USER, pmp);
      // Lines are appended in array order, so list line i is pQueues[i]; the WM_COMMAND code
      // relies on this when it uses the selection as an index.
      for (ULONG i = 0; i < pmp->cQueues; ++i) {
        const PRQINFO3& q = pmp->pQueues[i];
        // A queue with a missing or empty comment is listed by its name. The selection below
        // compares names, whichever text is shown.
        const char* line = q.pszComment && *q.pszComment ? q.pszComment : q.pszName;
        WinSendDlgItemMsg(hwnd, IDC_QUEUE_LIST, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP(line));
        if (pmp->szQueueName == q.pszName)
          WinSendDlgItemMsg(hwnd, IDC_QUEUE_LIST, LM_SELECTITEM, MPFROMLONG(LONG(i)), MPFROMLONG(TRUE));
      }
      return FALSE;
    }
    case WM_BUTTON1DBLCLK:
      WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_OK), 0);
      return 0;
    case WM_COMMAND: {
      if (!pmp) break;
      LONG selected = LONGFROMMP(WinSendDlgItemMsg(hwnd, IDC_QUEUE_LIST, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), 0));
      // No selection comes back as a negative number. With 3 queues only 0 to 2 pass, so the
      // unsigned comparison never sees a negative value.
      bool hasSelection = selected >= 0 && ULONG(selected) < pmp->cQueues;
      switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
          // Without a selection the earlier name stays, and QueryPrintQueue takes that queue
          // again.
          if (hasSelection) pmp->szQueueName = pmp->pQueues[selected].pszName;
          WinDismissDlg(hwnd, 1);
          return 0;
        case IDC_JOB_PROPERTIES:
          // The driver's dialog edits the driver data inside the enumeration buffer; TakeQueue
          // picks up the changes if this queue is the one finally chosen.
          if (hasSelection) QueryJobProperties(pmp->hab, &pmp->pQueues[selected]);  // nothing without a line
          return 0;
        case DID_CANCEL:
          ShowAborting(hwnd, pmp, IDC_SELECT_PRINTER);
          WinDismissDlg(hwnd, 0);
          WinSendMsg(pmp->hwndObject, WM_USER_END_THREAD, 0, 0);
          return 0;
      }
      return 0;
    }
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Splits the driver name at its first dot: "PSCRIPT.Model A" gives driver "PSCRIPT" and device
// "Model A", while a name without a dot gives an empty device. Of a printer list such as "P1,P2"
// the first, "P1", is used. pDriverData is changed in place, and TRUE means the driver reported
// DEV_OK.
BOOL QueryJobProperties(HAB hab, PPRQINFO3 pQueue) {
  std::string driverName = pQueue->pszDriverName ? pQueue->pszDriverName : "";
  size_t dot = driverName.find('.');
  std::string driver = driverName.substr(0, dot);
  std::string device = dot == std::string::npos ? std::string() : driverName.substr(dot + 1);
  std::string printers = pQueue->pszPrinters ? pQueue->pszPrinters : "";
  std::string printer = printers.substr(0, printers.find(','));
  return DevPostDeviceModes(hab, pQueue->pDriverData, driver.c_str(), device.c_str(), printer.c_str(),
                            DPDM_POSTJOBPROP) == DEV_OK;
}

// Must run again whenever the queue, driver or job properties change, as the DC reflects those it
// was opened with.
void ResetPrinterInfoDC(PMAIN_PARM pmp) {
  ReleaseInfoDC(pmp);
  std::string driver = pmp->szDriverName.substr(0, pmp->szDriverName.find('.'));
  DEVOPENSTRUC dop{};
  dop.pszLogAddress = pmp->szQueueName.data();
  dop.pszDriverName = driver.data();
  dop.pdriv = pmp->pJobProps;
  // The 3 is the number of leading DEVOPENSTRUC fields that are filled: address, driver name and
  // driver data.
  pmp->hdcInfo = DevOpenDC(pmp->hab, OD_INFO, "*", 3, reinterpret_cast<PDEVOPENDATA>(&dop), 0);
  // A page size of zero by zero makes GPI use the device's own page size, here in twips (1/1440
  // inch).
  SIZEL page{0, 0};
  // If the DC did not open, hpsInfo stays 0 and the forms come from the built-in list. GPIA_ASSOC
  // ties the two together, which ReleaseInfoDC undoes.
  if (pmp->hdcInfo) pmp->hpsInfo = GpiCreatePS(pmp->hab, pmp->hdcInfo, &page, PU_TWIPS | GPIA_ASSOC);
}

ULONG QueryPrinterForms(PMAIN_PARM pmp, HCINFO* pForms, ULONG cMax) {
  if (pmp->hpsInfo) {
    LONG n = DevQueryHardcopyCaps(pmp->hdcInfo, 0, LONG(cMax), pForms);
    // Zero forms and a negative error code both fall through to the built-in list.
    if (n > 0) return ULONG(n);
  }
  // Without an information DC (or when it lists no form): the built-in forms.
  return BuiltInForms(pForms, cMax);
}

// Keeps the form chosen by name if the printer still offers it; otherwise takes the one the driver
// marks as current and tells the user of the replacement.
ULONG QueryForm(PMAIN_PARM pmp, BOOL fShowDialog) {
  // Copied because the loop overwrites szFormName, while the message needs the old name.
  std::string oldName = pmp->szFormName;
  pmp->cForms = QueryPrinterForms(pmp, pmp->ahcinfo, kMaxForms);
  long k = FindForm(oldName.data(), pmp->ahcinfo, long(pmp->cForms));
  for (ULONG i = 0; i < pmp->cForms; ++i) {
    // A name match excludes the other forms, whatever their attributes; HC_CURRENT counts only
    // when the old name is not found.
    bool chosen = k >= 0 ? long(i) == k : (pmp->ahcinfo[i].flAttributes & HC_CURRENT) != 0;
    if (!chosen) continue;
    pmp->iForm = i;
    pmp->szFormName = pmp->ahcinfo[i].szFormname;
    RaiseMarginsToForm(pmp, pmp->ahcinfo[i]);  // the last qualifying form wins
  }
  // With no earlier form name nothing was replaced, so a first choice passes silently.
  if (k < 0 && !oldName.empty())
    ShowPrintMessage(pmp, FormatPrintString(IDS_FORM_REPLACED, oldName, pmp->szFormName));
  SetPageAndDrawingSize(pmp);
  WinSendMsg(pmp->hwndClient, WM_SIZE, 0, 0);
  return 1;
}

// Refreshes the queue and forms, settles a form mismatch, then runs the modal Print dialog and
// loads the modeless progress dialog. It returns as soon as that is loaded; the job goes on
// afterwards through messages between hwndObject and the dialog.
ULONG Print(HWND hwnd, PMAIN_PARM pmp) {
  QueryPrintQueue(pmp, FALSE);
  if (pmp->fCancel.load()) return 0;
  pmp->cForms = QueryPrinterForms(pmp, pmp->ahcinfo, kMaxForms);
  long k = FindForm(pmp->szFormName.data(), pmp->ahcinfo, long(pmp->cForms));
  if (k >= 0 && !(pmp->ahcinfo[k].flAttributes & HC_CURRENT)) {
    // The form chosen is not the one of the queue's job properties: the driver's dialog again.
    ShowPrintMessage(pmp, FormatPrintString(IDS_FORM_MISMATCH, pmp->szFormName));
    ULONG needed = 0;
    // This call has no buffer and only obtains the size; the second one fetches the data.
    SplQueryQueue(nullptr, pmp->szQueueName.data(), 3, nullptr, 0, &needed);
    auto buffer = std::make_unique<char[]>(needed ? needed : 1);
    if (needed && SplQueryQueue(nullptr, pmp->szQueueName.data(), 3, buffer.get(), needed, &needed) == NO_ERROR_SPL) {
      auto* queue = reinterpret_cast<PPRQINFO3>(buffer.get());
      // Starts the driver's dialog from the settings in use instead of the queue's defaults.
      // Unequal lengths mean another data layout, so the queue's own data is then left in place.
      if (queue->pDriverData && pmp->pJobProps && pmp->cbJobProps == ULONG(queue->pDriverData->cb))
        std::memcpy(queue->pDriverData, pmp->pJobProps, pmp->cbJobProps);
      QueryJobProperties(pmp->hab, queue);
      // Freed only now, since the copy above still reads it. The new copy is needed because the
      // queue's buffer ends with this block.
      std::free(pmp->pJobProps);
      pmp->pJobProps = CopyDriverData(queue->pDriverData);
      pmp->cbJobProps = pmp->pJobProps ? ULONG(pmp->pJobProps->cb) : 0;
      // The open information DC still reflects the former properties.
      ResetPrinterInfoDC(pmp);
    }
  }
  // The progress dialog records itself in hwndProgress as it opens (it asks for the job then).
  ULONG result = WinDlgBox(HWND_DESKTOP, hwnd, PrintThunk, 0, IDD_PRINT, pmp);
  // The progress dialog is loaded only when the Print dialog ended with OK, which dismisses with
  // 1.
  bool asked = result == 1 && WinLoadDlg(HWND_DESKTOP, hwnd, PrintingThunk, 0, IDD_PRINTING, pmp) != 0;
  // A dialog ended some other way (the program's end, or no dialog at all): no job will end the
  // print thread, so it is ended here; Cancel has ended it already.
  if (!asked && !pmp->fCancel.load()) WinSendMsg(pmp->hwndObject, WM_USER_END_THREAD, 0, 0);
  return 0;
}

MRESULT PrintDlgProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
  PMAIN_PARM pmp = RecordOf(hwnd);
  switch (msg) {
    case WM_INITDLG: {
      pmp = static_cast<PMAIN_PARM>(PVOIDFROMMP(mp2));
      WinSetWindowPtr(hwnd, QWL_USER, pmp);
      WinSendDlgItemMsg(hwnd, IDC_PRINTER, EM_SETTEXTLIMIT, MPFROMSHORT(sizeof pmp->szPrinterDesc), 0);
      WinSendDlgItemMsg(hwnd, IDC_DOCUMENT, EM_SETTEXTLIMIT, MPFROMSHORT(sizeof pmp->szDocName), 0);
      WinSetDlgItemText(hwnd, IDC_PRINTER, pmp->szPrinterDesc);
      WinSetDlgItemText(hwnd, IDC_DOCUMENT, DocumentBaseName(pmp->szDocName).c_str());
      WinSendDlgItemMsg(hwnd, IDC_PRINTER, EM_SETREADONLY, MPFROMLONG(TRUE), 0);
      WinSendDlgItemMsg(hwnd, IDC_DOCUMENT, EM_SETREADONLY, MPFROMLONG(TRUE), 0);
      WinSetDlgItemText(hwnd, IDC_COPIES, std::to_string(pmp->usCopies).c_str());
      // A bitmap is a single page, so the range is fixed at 1 to 1 and its controls are disabled.
      if (pmp->ulDocType == DOC_BITMAP) {
        WinSetDlgItemText(hwnd, IDC_FIRST_PAGE, "1");
        WinSetDlgItemText(hwnd, IDC_LAST_PAGE, "1");
        for (ULONG id : {IDC_ALL_PAGES, IDC_SELECTIVE, IDC_FIRST_PAGE, IDC_LAST_PAGE}) WinEnableControl(hwnd, id, FALSE);
      }
      WinSendDlgItemMsg(hwnd, pmp->fAllPages ? IDC_ALL_PAGES : IDC_SELECTIVE, BM_SETCHECK, MPFROMSHORT(1), 0);
      WinShowWindow(WinWindowFromID(hwnd, IDC_PREVIEW), FALSE);
      return FALSE;
    }
    case WM_CONTROL: {
      USHORT id = SHORT1FROMMP(mp1);
      if (SHORT2FROMMP(mp1) == EN_CHANGE && (id == IDC_COPIES || id == IDC_FIRST_PAGE || id == IDC_LAST_PAGE)) {
        char text[32];
        WinQueryDlgItemText(hwnd, id, sizeof text, text);
        // One bad character empties the whole field. If OK is pressed then, an emptied copies
        // field leaves usCopies unchanged.
        if (!IsCountFieldTextValid(text)) {
          WinSetDlgItemText(hwnd, id, "");
          DosBeep(600, 5);
        }
      }
      return 0;
    }
    case WM_COMMAND:
      if (!pmp) break;
      switch (SHORT1FROMMP(mp1)) {
        case DID_OK: {
          char text[32];
          WinQueryDlgItemText(hwnd, IDC_COPIES, sizeof text, text);
          if (text[0]) pmp->usCopies = USHORT(std::strtoul(text, nullptr, 10));  // empty: as it was
          pmp->fAllPages = WinSendDlgItemMsg(hwnd, IDC_ALL_PAGES, BM_QUERYCHECK, 0, 0) != 0;
          WinDismissDlg(hwnd, 1);
          return 0;
        }
        case DID_CANCEL:
          ShowAborting(hwnd, pmp, IDC_DOCUMENT);
          WinDismissDlg(hwnd, 0);
          WinSendMsg(pmp->hwndObject, WM_USER_END_THREAD, 0, 0);
          return 0;
      }
      return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Modeless, so it manages its own end: WM_INITDLG takes a hold on the record and starts the job,
// WM_USER_ACK or Cancel destroys the window, and WM_DESTROY gives the hold back.
MRESULT PrintingDlgProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
  PMAIN_PARM pmp = RecordOf(hwnd);
  switch (msg) {
    case WM_INITDLG: {
      pmp = static_cast<PMAIN_PARM>(PVOIDFROMMP(mp2));
      HoldPrintRecord(pmp);  // the dialog may outlive the PrinterDevice and the print thread
      WinSetWindowPtr(hwnd, QWL_USER, pmp);
      WinSendDlgItemMsg(hwnd, IDC_PROGRESS_PRINTER, EM_SETTEXTLIMIT, MPFROMSHORT(sizeof pmp->szPrinterDesc), 0);
      WinSendDlgItemMsg(hwnd, IDC_PROGRESS_DOCUMENT, EM_SETTEXTLIMIT, MPFROMSHORT(sizeof pmp->szDocName), 0);
      WinSetDlgItemText(hwnd, IDC_PROGRESS_PRINTER, pmp->szPrinterDesc);
      WinSetDlgItemText(hwnd, IDC_PROGRESS_DOCUMENT, DocumentBaseName(pmp->szDocName).c_str());
      WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, DID_CANCEL));
      // Cleared before the request is posted, so a cancel left from earlier cannot stop the new
      // job, and a cancel made from now on is not wiped out.
      pmp->fCancel = FALSE;
      pmp->hwndProgress = hwnd;  // before the print thread is asked, so its page reaches this dialog
      // Posted, not sent, so the dialog finishes opening and can take Cancel while the job runs.
      WinPostMsg(pmp->hwndObject, WM_USER_PRINT, MPFROMHWND(hwnd), 0);
      // TRUE tells the dialog manager that the focus has been set here; FALSE would let it move
      // the focus off Cancel.
      return TRUE;
    }
    case WM_USER_NEW_PAGE: {
      std::string text = FormatPrintString(IDS_PRINTING_PAGE, std::to_string(LONGFROMMP(mp1)));
      WinSetDlgItemText(hwnd, IDC_PROGRESS_TEXT, text.c_str());
      WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, DID_CANCEL));
      return 0;
    }
    case WM_USER_ACK:
      // Dismissing a dialog made by WinLoadDlg only hides it; destroying it is what leads to
      // WM_DESTROY and the release of the record.
      WinDismissDlg(hwnd, TRUE);
      WinDestroyWindow(hwnd);
      return 0;
    case WM_COMMAND:
      if (pmp && SHORT1FROMMP(mp1) == DID_CANCEL) {
        // A page being drawn is finished; the job then abandons the document.
        ShowAborting(hwnd, pmp, IDC_PROGRESS_TEXT);
        WinDismissDlg(hwnd, FALSE);
        // Posted, so this window does not wait for the page in progress; fCancel is already set by
        // then.
        WinPostMsg(pmp->hwndObject, WM_USER_END_THREAD, 0, 0);
        WinDestroyWindow(hwnd);
      }
      return 0;
    case WM_DESTROY:
      if (pmp) {
        // The pointer is cleared before the release, so a later message finds null and not a
        // record that may be gone, and the hold is given back just once.
        WinSetWindowPtr(hwnd, QWL_USER, nullptr);
        ReleasePrintRecord(pmp);
      }
      break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
