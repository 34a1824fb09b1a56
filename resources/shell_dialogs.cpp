// The templates of the shell's own dialogs, in dialog units with the origin at the frame's
// lower-left corner: 1004 (configuration) and 780 (product information).
#include "platform/os2.h"
#include "platform/dialogs/dialog_template.h"
#include "resources/resource_sets.h"

namespace {

using pl::dialogs::ControlTemplate;
using pl::dialogs::DialogTemplate;

constexpr ULONG kNoId = 0xFFFF;  // labels nobody asks for
constexpr ULONG kLabel = SS_TEXT | DT_LEFT | DT_VCENTER;
constexpr ULONG kCentredLabel = SS_TEXT | DT_CENTER | DT_VCENTER;
constexpr ULONG kDirectoryField = ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP;

ControlTemplate Button(ULONG id, const char* text, int32_t x, int32_t y, int32_t cx, int32_t cy, bool isDefault,
                       bool isCancel) {
  ControlTemplate b{WC_BUTTON, id, text, x, y, cx, cy, BS_PUSHBUTTON | WS_TABSTOP};
  b.isDefault = isDefault;
  b.isCancel = isCancel;
  return b;
}

DialogTemplate Configuration() {
  DialogTemplate t;
  t.title = "Configuration Dialog";
  t.cx = 280;
  t.cy = 190;
  t.frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
  t.controls = {
      // The heading sits clear of the title bar, which covers the top 12 units of the frame,
      // and inside the 4-pel border (units 4 to 276 are pels 7 to 483 of 490).
      {WC_STATIC, kNoId, "Configuration Setup", 4, 165, 272, 8, kCentredLabel},
      {WC_STATIC, kNoId, "Initial Image File Location", 10, 125, 130, 8, kLabel},
      {WC_ENTRYFIELD, 2200, "", 145, 125, 120, 8, kDirectoryField},
      {WC_STATIC, kNoId, "Temporary Work File Location", 10, 110, 130, 8, kLabel},
      {WC_ENTRYFIELD, 2204, "", 145, 110, 120, 8, kDirectoryField},
      {WC_STATIC, kNoId, "Saved Output File Location", 10, 95, 130, 8, kLabel},
      {WC_ENTRYFIELD, 2208, "", 145, 95, 120, 8, kDirectoryField},
      {WC_STATIC, kNoId, "Palette File Location", 10, 80, 130, 8, kLabel},
      {WC_ENTRYFIELD, 2210, "", 145, 80, 120, 8, kDirectoryField},
      // The check box follows the fields in the tab order, so the dialog opens with the focus
      // in the first field and takes typing at once.
      {WC_STATIC, kNoId, "Check to INVERT all images", 155, 145, 120, 8, kLabel},
      {WC_BUTTON, 2226, "", 145, 144, 10, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
      {WC_STATIC, kNoId, "- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -", 12, 35, 255,
       8, kLabel},
  };
  // Esc and the close control press Cancel, so every way out tells the owner; while Cancel is
  // disabled (a first run) they do nothing.
  t.controls.push_back(Button(2212, "Continue", 40, 10, 45, 13, true, false));
  t.controls.push_back(Button(2216, "Cancel", 150, 10, 45, 13, false, true));
  return t;
}

DialogTemplate ProductInformation() {
  DialogTemplate t;
  t.title = "Product information";
  t.cx = 260;
  t.cy = 200;
  t.frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
  t.controls = {
      // The picture is 200 x 200 pels. At unit 82 (pel 164) its top stays 11 pels below the
      // title bar (pel 375 of 400), and lowered by 33 pels on small screens it still clears
      // the version line below it; the line keeps inside the 4-pel border.
      {WC_STATIC, 750, "#700", 84, 82, 21, 21, SS_BITMAP},
      {WC_STATIC, kNoId, "TAVENO Ver 2.04", 4, 50, 252, 8, kCentredLabel},
  };
  // Esc and the close control press OK: its command hides the dialog and tells the main window.
  t.controls.push_back(Button(760, "OK", 104, 4, 45, 15, true, true));
  return t;
}

}  // namespace

void RegisterShellDialogTemplates() {
  pl::dialogs::RegisterDialogTemplate(1004, Configuration());
  pl::dialogs::RegisterDialogTemplate(780, ProductInformation());
}
