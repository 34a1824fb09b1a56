// The PM dialog calls: dialogs from templates with a dialog procedure, modal (WinDlgBox) or
// modeless (WinLoadDlg), and the calls on their controls by id.
#pragma once

#include "platform/base/types.h"

// Makes the dialog of template idDlg (hmod is ignored: templates are registered in-process)
// with dlgProc (WinDefDlgProc when null) as its window procedure, sends it WM_INITDLG (mp2 =
// pCreateParams) and shows it when the template says WS_VISIBLE. 0 when the template or a
// control cannot be made.
HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, ULONG hmod, ULONG idDlg, PVOID pCreateParams);
// Shows a loaded dialog and runs it modally on the calling thread until WinDismissDlg; the
// result given there. DID_ERROR when WM_QUIT ended the loop or the handle is stale.
ULONG WinProcessDlg(HWND hwndDlg);
// WinLoadDlg, WinProcessDlg and WinDestroyWindow; DID_ERROR when the dialog cannot be made.
ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, ULONG hmod, ULONG idDlg, PVOID pCreateParams);
// Hides the dialog and, when it runs modally, ends its loop with `ulResult` once the current
// dispatch has returned.
BOOL WinDismissDlg(HWND hwndDlg, ULONG ulResult);
// What a dialog procedure leaves to the system: WM_COMMAND dismisses the dialog with the command
// id as result; WM_INITDLG answers FALSE; the rest is the frame's own processing (Enter, Esc,
// the close control and the cancel rule).
MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
// Copies the item's text (cut to cchBufferMax - 1, always terminated); its length, 0 on failure.
ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer);
BOOL WinEnableControl(HWND hwndDlg, ULONG idItem, BOOL fEnable);
BOOL WinIsControlEnabled(HWND hwndDlg, ULONG idItem);
