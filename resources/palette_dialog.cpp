// The template of the "Palette File Selection" dialog (1026), in dialog units with the origin at
// the frame's lower-left corner. The palette dialog places its controls and the frame again
// when it is made, by the screen's height and the image window's position.
#include "platform/dialogs/dialog_template.h"
#include "platform/os2.h"
#include "resources/resource_sets.h"

namespace {

using pl::dialogs::ControlTemplate;
using pl::dialogs::DialogTemplate;

DialogTemplate PaletteFileSelection() {
  DialogTemplate t;
  t.title = "Palette File Selection";
  t.x = 5;
  t.y = 5;
  t.cx = 130;
  t.cy = 80;
  t.frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
  ControlTemplate select{WC_BUTTON, 2243, "Select", 15, 5, 40, 13, BS_PUSHBUTTON | WS_TABSTOP};
  select.isDefault = true;
  // Esc and the close control press Cancel.
  ControlTemplate cancel{WC_BUTTON, 2244, "Cancel", 62, 5, 40, 13, BS_PUSHBUTTON | WS_TABSTOP};
  cancel.isCancel = true;
  t.controls = {
      {WC_STATIC, 2248, "Palette File Selection", 3, 2, 125, 76, SS_GROUPBOX},
      {WC_LISTBOX, 2242, "", 8, 25, 100, 50, WS_TABSTOP},
      select,
      cancel,
  };
  return t;
}

}  // namespace

void RegisterPaletteDialogTemplate() { pl::dialogs::RegisterDialogTemplate(1026, PaletteFileSelection()); }
