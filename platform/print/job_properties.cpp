// The driver's job-properties dialog: the forms of the queue and the orientation, edited in the
// queue's driver data. Its template is the layer's own, under an id no program resource uses.
#include <cstring>

#include "platform/controls/pmcontrols.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/dialogs/pmdialog.h"
#include "platform/print/spooler.h"
#include "platform/win/pmwin.h"

namespace pl::print {

namespace {

constexpr ULONG kJobPropertiesDialog = 0xFFFF0001;
constexpr ULONG kFormList = 101;
constexpr ULONG kPortrait = 102;
constexpr ULONG kLandscape = 103;

struct Session {
  Queue queue;
  DRIVDATA* data;
};

pl::dialogs::DialogTemplate JobPropertiesTemplate(const std::string& queue) {
  using pl::dialogs::ControlTemplate;
  pl::dialogs::DialogTemplate t;
  t.title = "Job properties - " + queue;
  t.x = 40, t.y = 40, t.cx = 200, t.cy = 130;
  t.frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
  t.controls = {
      {WC_STATIC, 0xFFFF, "Form", 10, 105, 60, 8, SS_TEXT | DT_LEFT | DT_VCENTER},
      {WC_LISTBOX, kFormList, "", 10, 45, 120, 58, WS_TABSTOP},
      {WC_BUTTON, kPortrait, "Portrait", 138, 80, 55, 10, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP},
      {WC_BUTTON, kLandscape, "Landscape", 138, 66, 55, 10, BS_AUTORADIOBUTTON},
  };
  ControlTemplate ok{WC_BUTTON, DID_OK, "OK", 10, 10, 38, 13, BS_PUSHBUTTON | WS_TABSTOP};
  ok.isDefault = true;
  ControlTemplate cancel{WC_BUTTON, DID_CANCEL, "Cancel", 59, 10, 38, 13, BS_PUSHBUTTON | WS_TABSTOP};
  cancel.isCancel = true;
  t.controls.push_back(ok);
  t.controls.push_back(cancel);
  return t;
}

MRESULT JobPropertiesProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto* s = static_cast<Session*>(WinQueryWindowPtr(hwnd, QWL_USER));
  switch (msg) {
    case WM_INITDLG: {
      s = static_cast<Session*>(PVOIDFROMMP(mp2));
      WinSetWindowPtr(hwnd, QWL_USER, s);
      for (const Form& f : s->queue.forms)
        WinSendDlgItemMsg(hwnd, kFormList, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP(f.info.szFormname));
      int current = CurrentFormIndex(s->queue, s->data);
      if (current >= 0) WinSendDlgItemMsg(hwnd, kFormList, LM_SELECTITEM, MPFROMLONG(current), MPFROMLONG(TRUE));
      ULONG orientation = s->data->lOrientation == DRIVDATA_LANDSCAPE ? kLandscape : kPortrait;
      WinSendDlgItemMsg(hwnd, orientation, BM_SETCHECK, MPFROMSHORT(1), 0);
      return FALSE;
    }
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == DID_OK && s) {
        LONG sel = LONGFROMMP(WinSendDlgItemMsg(hwnd, kFormList, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), 0));
        if (sel >= 0 && size_t(sel) < s->queue.forms.size())
          std::snprintf(s->data->szMedia, sizeof s->data->szMedia, "%s", s->queue.forms[size_t(sel)].media.c_str());
        bool landscape = WinSendDlgItemMsg(hwnd, kLandscape, BM_QUERYCHECK, 0, 0) != 0;
        s->data->lOrientation = landscape ? DRIVDATA_LANDSCAPE : DRIVDATA_PORTRAIT;
        WinDismissDlg(hwnd, DID_OK);
        return 0;
      }
      if (SHORT1FROMMP(mp1) == DID_CANCEL) {
        WinDismissDlg(hwnd, DID_CANCEL);
        return 0;
      }
      return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

}  // namespace

}  // namespace pl::print

using namespace pl::print;

LONG DevPostDeviceModes(HAB hab, PDRIVDATA pDriv, PCSZ pszDriverName, PCSZ pszDeviceName, PCSZ pszName,
                        ULONG flOptions) {
  if (!pDriv) return LONG(sizeof(DRIVDATA));
  if (pDriv->cb != LONG(sizeof(DRIVDATA)) || !pszName) return DPDM_ERROR;
  std::string name = pszName;
  std::optional<Queue> queue;
  for (Queue& q : CurrentQueues())
    if (q.printers == name || q.name == name) {
      queue = std::move(q);
      break;
    }
  if (!queue) return DPDM_ERROR;
  EnsureForms(*queue);
  if (flOptions == DPDM_QUERYJOBPROP) return DEV_OK;
  Session session{std::move(*queue), pDriv};
  pl::dialogs::RegisterDialogTemplate(kJobPropertiesDialog, JobPropertiesTemplate(session.queue.name));
  ULONG result = WinDlgBox(HWND_DESKTOP, 0, JobPropertiesProc, 0, kJobPropertiesDialog, &session);
  return result == DID_OK ? DEV_OK : DPDM_NONE;
}
