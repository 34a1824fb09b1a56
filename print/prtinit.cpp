// PRTINIT: the print record with its defaults, the start of the print thread, and the command
// that chooses the queue and the form.
#include <cstring>

#include "print/print_text.h"
#include "print/prtdata.h"

PMAIN_PARM InitializePrint(HWND hwndFrame) {
  auto* pmp = new MAIN_PARM;  // the defaults are the record's initialisers
  WinSetWindowPtr(hwndFrame, QWL_USER, pmp);
  pmp->hab = WinQueryAnchorBlock(hwndFrame);
  pmp->hwndClient = hwndFrame;
  pmp->hwndOwner = WinQueryWindow(hwndFrame, QW_PARENT);
  pmp->pszTitle = strdup(LoadPrintString(IDS_PRINT_TITLE).c_str());

  // The set-up below must not overlap the queries the object window's creation runs on the
  // print thread; the wait serves the messages they send to this thread's windows (WM_SIZE to
  // the frame, a message box).
  DosCreateEventSem(nullptr, &pmp->hevObjectReady, 0, FALSE);
  HoldPrintRecord(pmp);  // the print thread's hold
  TID tid = 0;
  // The default stack: the layer's formatting and the spooler need more than a few KB.
  if (DosCreateThread(&tid, [](uintptr_t arg) { threadmain(reinterpret_cast<void*>(arg)); },
                      reinterpret_cast<uintptr_t>(pmp), CREATE_READY, 0) != NO_ERROR) {
    ReleasePrintRecord(pmp);
  } else {
    pmp->tidPrint = tid;
    DosWaitEventSem(pmp->hevObjectReady, SEM_INDEFINITE_WAIT);
  }
  DosCloseEventSem(pmp->hevObjectReady);
  pmp->hevObjectReady = 0;
  return pmp;
}

MRESULT Menu(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto* pmp = static_cast<PMAIN_PARM>(WinQueryWindowPtr(hwnd, QWL_USER));
  if (pmp && msg == WM_COMMAND && SHORT1FROMMP(mp1) == 12) {
    if (QueryPrintQueue(pmp, TRUE)) QueryForm(pmp, FALSE);
  }
  return 0;
}
