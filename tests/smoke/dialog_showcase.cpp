// A dialog from a template holding every kind of control the layer has, shown on the display
// for the dialog smoke test's screenshot. It stays up until the process is ended.
//
// The frame sits at (140, 100) pels, 490 x 380 (280 x 190 dialog units); check_dialog_shot
// knows these places. Controls of the controls module are added when their classes exist.
#include "platform/controls/pmcontrols.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/entry/program_entry.h"
#include "platform/iclui.h"
#include "platform/os2.h"
#include "platform/win/window_table.h"

namespace {

using pl::dialogs::ControlTemplate;

constexpr ULONG kDialogId = 4100;

// The classes of the controls module by their PM names; present once that module is in.
constexpr char kEntryField[] = "#6";
constexpr char kListBox[] = "#7";
constexpr char kComboBox[] = "#2";
constexpr char kMultiLineEdit[] = "#10";
constexpr char kSlider[] = "#38";
constexpr ULONG kInsertItem = 0x0161;  // LM_INSERTITEM
constexpr MPARAM kAtEnd = static_cast<MPARAM>(static_cast<uint16_t>(-1));

bool Has(const char* cls) { return pl::win::FindClass(cls) != nullptr; }

pl::dialogs::DialogTemplate Showcase() {
  pl::dialogs::DialogTemplate t;
  t.title = "Every Kind of Control";
  t.x = 80;  // 140 pels
  t.y = 50;  // 100 pels
  t.cx = 280;
  t.cy = 190;
  t.frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
  auto add = [&](ControlTemplate c) { t.controls.push_back(std::move(c)); };
  add({WC_STATIC, 10, "Controls of the TAVENO platform layer", 4, 165, 272, 8, SS_TEXT | DT_CENTER});
  add({WC_STATIC, 11, "Static text, left", 10, 148, 120, 8, SS_TEXT | DT_LEFT});
  add({WC_STATIC, 12, "Static text, right", 150, 148, 120, 8, SS_TEXT | DT_RIGHT});
  ControlTemplate navy{WC_STATIC, 13, "Coloured by presentation parameters", 10, 134, 260, 8, SS_TEXT | DT_LEFT};
  navy.presParams = {{PP_FOREGROUNDCOLOR, 0x000080}};
  add(navy);
  const bool controls = Has(kEntryField);  // the controls module is in
  if (controls) {
    add({WC_STATIC, 20, "Name:", 10, 116, 40, 8, SS_TEXT | DT_LEFT});
    add({kEntryField, 21, "c4369805.imq", 52, 115, 90, 10, WS_TABSTOP});
    add({WC_BUTTON, 22, "Check box", 150, 114, 70, 12, BS_AUTOCHECKBOX | WS_TABSTOP});
    add({WC_STATIC, 23, "Filter", 150, 60, 120, 50, SS_GROUPBOX});
    add({WC_BUTTON, 24, "Sobel", 158, 88, 60, 12, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP});
    add({WC_BUTTON, 25, "Mexican Hat", 158, 74, 80, 12, BS_AUTORADIOBUTTON});
  }
  if (Has(kListBox)) add({kListBox, 30, "", 10, 60, 60, 50, WS_TABSTOP});
  if (Has(kMultiLineEdit)) add({kMultiLineEdit, 31, "Notes\nspan lines", 76, 60, 66, 50, WS_TABSTOP});
  if (Has(kComboBox)) add({kComboBox, 32, "", 150, 40, 120, 14, WS_TABSTOP});
  if (Has(kSlider)) add({kSlider, 33, "", 10, 36, 132, 20, WS_TABSTOP});
  ControlTemplate ok{WC_BUTTON, DID_OK, "OK", 10, 8, 45, 14, BS_PUSHBUTTON | WS_TABSTOP};
  ok.isDefault = true;
  add(ok);
  ControlTemplate cancel{WC_BUTTON, DID_CANCEL, "Cancel", 62, 8, 45, 14, BS_PUSHBUTTON | WS_TABSTOP};
  cancel.isCancel = true;
  add(cancel);
  add({WC_BUTTON, 40, "Disabled", 114, 8, 45, 14, BS_PUSHBUTTON | WS_DISABLED});
  add({WC_BUTTON, 41, "Help", 166, 8, 45, 14, BS_PUSHBUTTON | BS_HELP});
  return t;
}

}  // namespace

int TavenoMain(int, char**) {
  pl::dialogs::RegisterDialogTemplate(kDialogId, Showcase());
  IFrameWindow dialog(IResourceId(kDialogId), nullptr);
  if (HWND list = WinWindowFromID(dialog.handle(), 30))
    for (const char* item : {"c4369805.imq", "c4369806.imq", "c4369807.imq"}) WinSendMsg(list, kInsertItem, kAtEnd, MPFROMP(item));
  // Esc and OK would end the loop; nothing else ends it but the process.
  for (;;) dialog.showModally();
}

int main(int argc, char** argv) { return pl::RunProgram(TavenoMain, argc, argv); }
