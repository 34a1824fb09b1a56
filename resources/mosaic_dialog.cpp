// The template of the mosaic's dialog, 1044 "Mosaic Options", in dialog units with the origin at
// the frame's lower-left corner. The frame's own size is only a start: the mosaic's default
// layout sizes it round its controls.
#include "platform/dialogs/dialog_template.h"
#include "platform/os2.h"
#include "resources/resource_sets.h"

namespace {

using pl::dialogs::ControlTemplate;
using pl::dialogs::DialogTemplate;

constexpr ULONG kLabel = SS_TEXT | DT_LEFT | DT_VCENTER;
constexpr ULONG kFrameCountField = ES_MARGIN | ES_AUTOSCROLL | ES_AUTOTAB | WS_TABSTOP;

ControlTemplate Button(ULONG id, const char* text, int32_t x, ULONG extraStyle = 0) {
  ControlTemplate b{WC_BUTTON, id, text, x, 7, 50, 13, BS_PUSHBUTTON | WS_TABSTOP | extraStyle};
  return b;
}

DialogTemplate MosaicOptions() {
  DialogTemplate t;
  t.title = "Mosaic Options";
  t.x = 5;
  t.y = 15;
  t.cx = 126;
  t.cy = 140;
  t.frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
  t.controls = {
      {WC_STATIC, 2280, "Mosaic Options", 6, 105, 270, 96, SS_GROUPBOX},
      {WC_LISTBOX, 2344, "", 6, 44, 219, 55, LS_MULTIPLESEL | LS_HORZSCROLL | WS_TABSTOP},
      {WC_STATIC, 2346, "Saved to:", 10, 30, 220, 8, kLabel},
      {WC_BUTTON, 2282, "", 18, 179, 30, 12, BS_AUTOCHECKBOX | WS_TABSTOP},
      {WC_STATIC, 2286, "Drop scan lines for size reduction", 32, 181, 160, 8, kLabel},
      {WC_BUTTON, 2290, "", 18, 165, 30, 12, BS_AUTOCHECKBOX | WS_TABSTOP},
      {WC_STATIC, 2294, "Enable object detection/centering", 32, 167, 160, 8, kLabel},
      {WC_STATIC, 2300, "Mosaic Frame Layout", 18, 110, 100, 50, SS_GROUPBOX},
      {WC_STATIC, 2310, "Frames Wide", 36, 138, 60, 8, kLabel},
      // 10 units rather than 6: a field 6 units wide leaves its digit no room inside the margin.
      {WC_ENTRYFIELD, 2304, "", 25, 138, 10, 8, kFrameCountField},
      {WC_STATIC, 2316, "X", 25, 128, 10, 8, kLabel},
      {WC_STATIC, 2314, "Frames High", 36, 117, 60, 8, kLabel},
      {WC_ENTRYFIELD, 2306, "", 25, 117, 10, 8, kFrameCountField},
  };
  ControlTemplate continueButton = Button(2320, "Continue", 5);
  continueButton.isDefault = true;
  t.controls.push_back(continueButton);
  t.controls.push_back(Button(2330, "Pause", 60));
  t.controls.push_back(Button(2334, "Save List", 115));
  // Esc and the close control press Cancel; while it is disabled (a running run) they do nothing.
  ControlTemplate cancelButton = Button(2340, "Cancel", 170);
  cancelButton.isCancel = true;
  t.controls.push_back(cancelButton);
  t.controls.push_back(Button(2342, "Help", 225, BS_HELP));
  return t;
}

}  // namespace

void RegisterMosaicDialogTemplate() { pl::dialogs::RegisterDialogTemplate(1044, MosaicOptions()); }
