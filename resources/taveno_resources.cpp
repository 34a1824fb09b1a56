#include "resources/taveno_resources.h"

#include "platform/dialogs/resources.h"
#include "platform/help/ihelp.h"
#include "resources/resource_sets.h"

namespace {

void RegisterStrings() { pl::res::RegisterString(1001, "TAVENO v2.04"); }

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
  RegisterShellDialogTemplates();
  RegisterProductPicture();
  RegisterPrintResources();
  RegisterNotebookPageTemplates();
}
