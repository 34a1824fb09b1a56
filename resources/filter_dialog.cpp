// The template of the "Digital Filter Options" dialog (1700), in dialog units with the origin at
// the frame's lower-left corner. The frame's own size is replaced when the dialog is made: it is
// fitted round group box 2800, and the radio buttons are made at run time inside their groups.
#include "platform/dialogs/dialog_template.h"
#include "platform/os2.h"
#include "resources/resource_sets.h"

namespace {

using pl::dialogs::ControlTemplate;
using pl::dialogs::DialogTemplate;

ControlTemplate GroupBox(ULONG id, const char* text, int32_t x, int32_t y, int32_t cx, int32_t cy) {
  return {WC_STATIC, id, text, x, y, cx, cy, SS_GROUPBOX};
}

// Horizontal, the shaft offset to the bottom, the arm snapping to its 10 increments, the arrow
// buttons at the right end and a ribbon strip.
ControlTemplate Slider(ULONG id, const char* text) {
  ControlTemplate s{WC_SLIDER, id, text, 16, 60, 180, 24,
                    SLS_HORIZONTAL | SLS_BOTTOM | SLS_SNAPTOINCREMENT | SLS_BUTTONSRIGHT | SLS_RIBBONSTRIP | WS_TABSTOP};
  s.controlData = pl::dialogs::ControlData(SLDCDATA{sizeof(SLDCDATA), 10, 0, 0, 0});
  return s;
}

ControlTemplate Button(ULONG id, const char* text, int32_t x, ULONG style, bool isDefault, bool isCancel) {
  ControlTemplate b{WC_BUTTON, id, text, x, 7, 40, 13, BS_PUSHBUTTON | WS_TABSTOP | style};
  b.isDefault = isDefault;
  b.isCancel = isCancel;
  return b;
}

DialogTemplate FilterOptions() {
  DialogTemplate t;
  t.title = "Digital Filter Options";
  t.x = 5;
  t.y = 15;
  t.cx = 120;
  t.cy = 145;
  t.frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
  t.controls = {
      // Group boxes first, so the controls inside them lie on top.
      GroupBox(2800, "Digital Filter Options", 5, 3, 205, 172),
      GroupBox(2820, "Filter Operation", 10, 95, 100, 67),
      GroupBox(2830, "Apply Filter To", 120, 127, 80, 35),
      GroupBox(2810, "Conv Kernel Size", 120, 95, 80, 25),
      // The Sobel and Contrast options share one place; only the chosen filter's show.
      GroupBox(2837, "Sobel Threshold Value", 10, 55, 190, 35),
      GroupBox(2839, "Relative Contrast", 10, 55, 190, 35),
      GroupBox(2840, "User Defined Filter: Path\\Name", 10, 60, 180, 30),
      Slider(2836, "Threshold"),
      Slider(2838, "Contrast"),
      {WC_COMBOBOX, 2844, "", 15, 38, 170, 40, CBS_DROPDOWNLIST | WS_TABSTOP},
      {WC_BUTTON, 2876, "Apply filters cumulatively", 20, 40, 140, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
      {WC_BUTTON, 2875, "Check to save preferences", 20, 24, 140, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
  };
  // Esc and the close control press Cancel, so the image window always hears of the end.
  t.controls.push_back(Button(2880, "Apply", 30, 0, true, false));
  t.controls.push_back(Button(2882, "Cancel", 90, 0, false, true));
  t.controls.push_back(Button(2884, "Help", 145, BS_HELP, false, false));
  return t;
}

}  // namespace

void RegisterFilterDialogTemplate() { pl::dialogs::RegisterDialogTemplate(1700, FilterOptions()); }
