// The PM dialog calls over the templates: a dialog is a template frame whose window procedure is
// the program's dialog procedure, with WinDefDlgProc and then the frame's own processing behind.
#include <map>
#include <mutex>

#include "platform/controls/pmcontrols.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/dialogs/file_dialog_internal.h"
#include "platform/dialogs/modal.h"
#include "platform/dialogs/pmdialog.h"
#include "platform/dialogs/iframe.h"
#include "platform/win/window_table.h"

namespace pl::dialogs {

namespace {

struct DialogState {
  bool modal = false;
  bool dismissed = false;
  ULONG result = 0;
  bool setFocus = false;  // WM_INITDLG answered FALSE: the first tab stop takes the focus at show
};

struct Dialogs {
  std::mutex mutex;
  std::map<HWND, DialogState> states;
};

Dialogs& D() {
  static auto* d = new Dialogs;
  return *d;
}

// Runs `fn` on the state of a dialog made by WinLoadDlg; false when there is none.
template <class Fn>
bool WithState(HWND hwnd, Fn fn) {
  std::lock_guard<std::mutex> lock(D().mutex);
  auto it = D().states.find(hwnd);
  if (it == D().states.end()) return false;
  fn(it->second);
  return true;
}

}  // namespace

void ResetForSession() {
  ResetTemplates();
  filedlg::ResetForSession();
  std::lock_guard<std::mutex> lock(D().mutex);
  D().states.clear();
}

}  // namespace pl::dialogs

using namespace pl::dialogs;

HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, ULONG, ULONG idDlg, PVOID pCreateParams) {
  auto t = FindDialogTemplate(idDlg);
  HWND hwnd = t ? CreateDialogFrame(hwndParent, hwndOwner, idDlg) : 0;
  if (!hwnd) return 0;
  {
    // Without a procedure of its own the dialog still ends on its buttons' commands.
    pl::desktop::Locked lock;
    if (auto w = pl::win::Find(hwnd)) w->proc = pfnDlgProc ? pfnDlgProc : WinDefDlgProc;
  }
  {
    std::lock_guard<std::mutex> lock(D().mutex);
    // Dialogs destroyed by their callers leave their entries; a stale handle never comes back
    // with the same generation, so they can go now.
    for (auto it = D().states.begin(); it != D().states.end();)
      it = WinIsWindow(0, it->first) ? std::next(it) : D().states.erase(it);
    D().states[hwnd] = {};
  }
  HWND focus = FirstTabStop(hwnd);
  MRESULT focusTaken = WinSendMsg(hwnd, WM_INITDLG, MPFROMHWND(focus), MPFROMP(pCreateParams));
  if (!WinIsWindow(0, hwnd)) return 0;  // the procedure destroyed its own dialog
  if (!focusTaken) WithState(hwnd, [&](DialogState& s) { s.setFocus = true; });
  if (t->style & WS_VISIBLE) {
    WinShowWindow(hwnd, TRUE);
    if (!focusTaken)
      if (HWND first = FirstTabStop(hwnd)) WinSetFocus(HWND_DESKTOP, first);
  }
  return hwnd;
}

ULONG WinProcessDlg(HWND hwndDlg) {
  bool setFocus = false;
  bool known = WithState(hwndDlg, [&](DialogState& s) {
    s.modal = true;
    s.dismissed = false;
    setFocus = s.setFocus;
  });
  if (!known || !WinIsWindow(0, hwndDlg)) return DID_ERROR;
  HWND owner = WinQueryWindow(hwndDlg, QW_OWNER);
  WinShowWindow(hwndDlg, TRUE);
  bool ended = RunModalFor(hwndDlg, owner, [hwndDlg, setFocus, first = true]() mutable {
    if (first) {  // after the loop has activated the dialog
      first = false;
      if (HWND focus = setFocus ? FirstTabStop(hwndDlg) : 0) WinSetFocus(HWND_DESKTOP, focus);
    }
    bool done = true;
    WithState(hwndDlg, [&](DialogState& s) { done = s.dismissed; });
    return done || !WinIsWindow(0, hwndDlg);
  });
  ULONG result = DID_ERROR;
  WithState(hwndDlg, [&](DialogState& s) {
    s.modal = false;
    if (ended && s.dismissed) result = s.result;
  });
  return result;
}

ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, ULONG hmod, ULONG idDlg, PVOID pCreateParams) {
  HWND hwnd = WinLoadDlg(hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams);
  if (!hwnd) return DID_ERROR;
  ULONG result = WinProcessDlg(hwnd);
  WinDestroyWindow(hwnd);
  std::lock_guard<std::mutex> lock(D().mutex);
  D().states.erase(hwnd);
  return result;
}

BOOL WinDismissDlg(HWND hwndDlg, ULONG ulResult) {
  if (!WinIsWindow(0, hwndDlg)) return FALSE;
  bool pmDialog = WithState(hwndDlg, [&](DialogState& s) {
    s.dismissed = true;
    s.result = ulResult;
  });
  // A class-library frame shown modally ends its own loop the same way.
  if (auto* frame = dynamic_cast<IFrameWindow*>(IWindow::windowWithHandle(hwndDlg)); !pmDialog && frame && frame->isModal())
    frame->dismiss(ulResult);
  WinShowWindow(hwndDlg, FALSE);
  return TRUE;
}

MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      return FALSE;
    case WM_COMMAND:
      WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
      return 0;
  }
  return pl::dialogs::DialogFrameProc(hwndDlg, msg, mp1, mp2);
}

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  return item ? WinSendMsg(item, msg, mp1, mp2) : 0;
}

BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  return item ? WinSetWindowText(item, pszText) : FALSE;
}

ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  if (!item) {
    if (pchBuffer && cchBufferMax > 0) pchBuffer[0] = 0;
    return 0;
  }
  return static_cast<ULONG>(WinQueryWindowText(item, cchBufferMax, pchBuffer));
}

BOOL WinEnableControl(HWND hwndDlg, ULONG idItem, BOOL fEnable) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  return item ? WinEnableWindow(item, fEnable) : FALSE;
}

BOOL WinIsControlEnabled(HWND hwndDlg, ULONG idItem) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  return item ? WinIsWindowEnabled(item) : FALSE;
}
