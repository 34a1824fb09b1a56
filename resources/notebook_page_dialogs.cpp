// The templates of the information notebook's pages, in dialog units with the origin at the
// frame's lower-left corner: 1100 (the primary page), 1200 (the label text) and 1300 (the
// notes). The frames are empty and hidden; the notebook gives them their size.
#include "platform/controls/pmcontrols.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/os2.h"
#include "resources/resource_sets.h"

namespace {

using pl::dialogs::ControlTemplate;
using pl::dialogs::DialogTemplate;

constexpr ULONG kNoId = 0xFFFF;
constexpr ULONG kLabel = SS_TEXT | DT_LEFT | DT_VCENTER;

DialogTemplate Page(const char* title, const char* label) {
  DialogTemplate t;
  t.title = title;
  t.style = WS_CLIPSIBLINGS | WS_SAVEBITS;
  t.controls = {{WC_STATIC, kNoId, label, 12, 143, 56, 8, kLabel}};
  return t;
}

DialogTemplate FinderScope() { return Page("Finder Scope", "Finder Scope"); }

DialogTemplate ImageStatistics() {
  DialogTemplate t = Page("Image Statistics", "Image Stats");
  t.controls.push_back({WC_MLE, 2400, "", 0, 0, 278, 91, MLS_BORDER | MLS_HSCROLL | MLS_VSCROLL | MLS_IGNORETAB | WS_TABSTOP});
  return t;
}

DialogTemplate UserNotes() {
  DialogTemplate t = Page("User-entered Notes", "Image Notes");
  t.controls.push_back({WC_MLE, 2500, "", 0, 0, 278, 91, MLS_BORDER | MLS_VSCROLL | MLS_WORDWRAP | MLS_IGNORETAB | WS_TABSTOP});
  return t;
}

}  // namespace

void RegisterNotebookPageTemplates() {
  pl::dialogs::RegisterDialogTemplate(1100, FinderScope());
  pl::dialogs::RegisterDialogTemplate(1200, ImageStatistics());
  pl::dialogs::RegisterDialogTemplate(1300, UserNotes());
}
