/*
 * Fills the platform's resource registry in one pass, so that windows, menus, dialogs and help can
 * later find their parts by number. Strings, menus and help tables are built here; dialog
 * templates, the picture and the print resources come from the sibling registration functions.
 * TavenoMain calls the single public entry before it creates any window. The numbers are the only
 * link between a resource and its user, so both ends must change together.
 */
#include "resources/taveno_resources.h"

#include "platform/resources/resources.h"
#include "platform/help/ihelp.h"
#include "resources/resource_sets.h"

namespace {

void RegisterStrings() { pl::res::RegisterString(1001, "TAVENO v2.04"); }

// A chosen item comes back to the window as a command carrying the item's id, so renumbering an
// item here cuts it off from its handler.
void RegisterMenus() {
  pl::res::Menu main;
  main.items = {
      {100, "View Port", MIS_TEXT, 0, {}},
      {101, "Mosaic", MIS_TEXT, 0, {}},
      {104, "Configuration", MIS_TEXT, 0, {}},
      {107, "Product Information", MIS_TEXT, 0, {}},
      {108, "Exit", MIS_TEXT, 0, {}},
      {109, "F1=Help", MIS_TEXT | MIS_HELP | MIS_RIGHTALIGN, 0, {}},
  };
  pl::res::RegisterMenu(1001, main);

  // The image window's pop-up menu.
  pl::res::Menu popup;
  // The tilde marks the key that picks the item. All eleven keys differ: Calibration has C, so the
  // clipboard item takes B, and Palette has P, so Print takes R.
  popup.items = {
      {206, "~Who am I ?", MIS_TEXT, 0, {}},
      {154, "Select ~Palette", MIS_TEXT, 0, {}},
      {158, "Select Digital ~Filter", MIS_TEXT, 0, {}},
      {159, "NNT ~Training", MIS_TEXT, 0, {}},
      {216, "Attach a ~Note", MIS_TEXT, 0, {}},
      {180, "Feature ~Calibration", MIS_TEXT, 0, {}},
      {160, "Copy To Clip~board", MIS_TEXT, 0, {}},
      {168, "P~rint Image", MIS_TEXT, 0, {}},
      {164, "~Save To File", MIS_TEXT, 0, {}},
      {196, "~ZOOM", MIS_TEXT, 0, {}},
      {202, "Toggle Overlay ~Grid ON", MIS_TEXT, 0, {}},
  };
  pl::res::RegisterMenu(1020, popup);
}

void RegisterHelpTables() {
  // Table 501: window, subtable, extended-help panel. Window 1001 has two rows; the first wins.
  pl::help::RegisterHelpTable(501, {
                                       {1001, 502, 11000},
                                       {1044, 505, 30000},
                                       {1004, 536, 40000},
                                       {1049, 534, 25000},
                                       {1700, 520, 21530},
                                       {1001, 510, 21000},
                                       {1002, 512, 21500},
                                   });
  // Each subtable number must match the middle column of table 501. For window 1004 the row leads
  // to subtable 536, whose entry gives panel 40000, the same as the row's extended help.
  pl::help::RegisterHelpSubtable(502, {{1001, 11000}});
  pl::help::RegisterHelpSubtable(505, {{1044, 30000}});
  pl::help::RegisterHelpSubtable(536, {{1004, 40000}});
  pl::help::RegisterHelpSubtable(534, {{1049, 25000}});
  pl::help::RegisterHelpSubtable(520, {{1700, 21530}});
  pl::help::RegisterHelpSubtable(510, {{1001, 21000}});
  pl::help::RegisterHelpSubtable(512, {{1001, 21500}});  // as the table has it: window 1001
}

}  // namespace

void RegisterTavenoResources() {
  RegisterStrings();
  RegisterMenus();
  RegisterHelpTables();
  // Template 780 names its picture only by the text "#700", and no dialog exists until all these
  // calls are done, so the template may be registered before bitmap 700.
  RegisterShellDialogTemplates();
  RegisterMosaicDialogTemplate();
  RegisterProductPicture();
  RegisterFilterDialogTemplate();
  RegisterPaletteDialogTemplate();
  RegisterPrintResources();
  RegisterNotebookPageTemplates();
}
