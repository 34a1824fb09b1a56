// The print part's resources: its texts (3000 to 3117) and the templates of dialogs 2000
// "Printing Options", 2100 "Print" and 2200, the progress dialog, in dialog units with the
// origin at the frame's lower-left corner.
#include "platform/dialogs/dialog_template.h"
#include "platform/resources/resources.h"
#include "platform/os2.h"
#include "resources/resource_sets.h"

namespace {

using pl::dialogs::ControlTemplate;
using pl::dialogs::DialogTemplate;

constexpr ULONG kNoId = 0xFFFF;
constexpr ULONG kLabel = SS_TEXT | DT_LEFT | DT_VCENTER;
constexpr ULONG kField = ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP;

ControlTemplate Button(ULONG id, const char* text, int32_t x, int32_t y, int32_t cx, int32_t cy, bool isDefault) {
  ControlTemplate b{WC_BUTTON, id, text, x, y, cx, cy, BS_PUSHBUTTON | WS_TABSTOP};
  b.isDefault = isDefault;
  b.isCancel = id == DID_CANCEL;
  return b;
}

DialogTemplate PrintingOptions() {
  DialogTemplate t;
  t.title = "Printing Options";
  // 7 units taller than the controls need, so the title bar (25 pels, 12.5 units) covers none
  // of the label at the top.
  t.x = 9, t.y = 36, t.cx = 257, t.cy = 134;
  t.frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
  t.controls = {
      {WC_STATIC, 2001, "Select printer", 12, 112, 65, 8, kLabel},
      {WC_LISTBOX, 2002, "", 10, 35, 232, 73, WS_TABSTOP},
  };
  t.controls.push_back(Button(DID_OK, "OK", 10, 10, 38, 13, true));
  t.controls.push_back(Button(DID_CANCEL, "Cancel", 59, 10, 38, 13, false));
  t.controls.push_back(Button(2005, "Job properties...", 109, 10, 86, 13, false));
  return t;
}

DialogTemplate PrintDialog() {
  DialogTemplate t;
  t.title = "Print";
  // 7 units taller than the controls need, so the title bar covers none of the top row.
  t.x = 21, t.y = 54, t.cx = 204, t.cy = 145;
  t.frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
  t.controls = {
      {WC_STATIC, kNoId, "Printer", 10, 120, 48, 8, kLabel},
      {WC_ENTRYFIELD, 2111, "", 62, 120, 131, 8, kField},
      {WC_STATIC, kNoId, "Document", 10, 100, 48, 8, kLabel},
      {WC_ENTRYFIELD, 2110, "", 62, 100, 131, 8, kField},
      {WC_STATIC, kNoId, "Copies", 145, 66, 30, 8, kLabel},
      {WC_ENTRYFIELD, 2101, "1", 177, 66, 16, 8, kField},
      {WC_STATIC, 2108, "Page select", 8, 30, 128, 60, SS_GROUPBOX},
      {WC_BUTTON, 2102, "All", 14, 66, 40, 10, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP},
      {WC_BUTTON, 2103, "Selective", 14, 52, 50, 10, BS_AUTORADIOBUTTON},
      {WC_STATIC, 2104, "From", 70, 66, 24, 8, kLabel},
      {WC_ENTRYFIELD, 2106, "", 98, 66, 24, 8, kField},
      {WC_STATIC, 2105, "To", 70, 52, 24, 8, kLabel},
      {WC_ENTRYFIELD, 2107, "", 98, 52, 24, 8, kField},
      {WC_BUTTON, 2109, "Preview", 145, 50, 50, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
  };
  t.controls.push_back(Button(DID_OK, "Print", 11, 10, 38, 13, true));
  t.controls.push_back(Button(DID_CANCEL, "Cancel", 82, 10, 38, 13, false));
  return t;
}

DialogTemplate ProgressDialog() {
  DialogTemplate t;
  t.title = "TAVENO print function";
  t.x = 8, t.y = 21, t.cx = 205, t.cy = 84;  // 4 units above the top row: clear of the title bar
  t.frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
  t.style = WS_VISIBLE;  // modeless: shown as it is loaded
  t.controls = {
      {WC_STATIC, kNoId, "Printer", 10, 62, 45, 8, kLabel},
      {WC_ENTRYFIELD, 2203, "", 59, 62, 131, 8, kField | ES_READONLY},
      {WC_STATIC, kNoId, "Document", 10, 47, 45, 8, kLabel},
      {WC_ENTRYFIELD, 2202, "", 59, 47, 131, 8, kField | ES_READONLY},
      {WC_STATIC, 2201, "Processing...", 10, 28, 180, 10, kLabel},
  };
  t.controls.push_back(Button(DID_CANCEL, "Cancel", 79, 5, 42, 16, true));
  return t;
}

}  // namespace

void RegisterPrintResources() {
  static const struct {
    ULONG id;
    const char* text;
  } kStrings[] = {
      {3000, "TAVENO print function"},
      {3002, "Aborting..."},
      {3003, "Printing image %d..."},
      {3105, "Form %s that you previously chose is no longer available. A new form %s has been used to replace it."},
      {3111, "There are no printers defined."},
      {3113, "You have chosen to print on the form named %s. It does not match the form selected in the printer job "
             "properties."},
      {3114, "The printer driver version has changed. The job properties will default to those from the printer "
             "object."},
      {3115, "The printer device name has changed. The job properties will default to those from the printer object."},
      // A job the spooler did not take is told (the print part's own wording).
      {3116, "The printer %s could not be opened. The image has not been printed."},
      {3117, "The print job could not be handed to the printer %s. The image has not been printed."},
  };
  for (const auto& s : kStrings) pl::res::RegisterString(s.id, s.text);
  pl::dialogs::RegisterDialogTemplate(2000, PrintingOptions());
  pl::dialogs::RegisterDialogTemplate(2100, PrintDialog());
  pl::dialogs::RegisterDialogTemplate(2200, ProgressDialog());
}
