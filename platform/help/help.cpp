/*
 * Turns a help request into a panel number, records it and has the viewer show the panel. Help
 * tables and subtables are registered by id; an IHelpWindow names one table and gathers the
 * libraries and title to show. A request enters through helpRequested, and Answer matches the
 * frame's and focus window's ids against the registered rows. One mutex guards the tables and the
 * request log, and it is released before the viewer is called.
 */
#include <algorithm>
#include <map>
#include <mutex>
#include <set>

#include "platform/desktop/pmdesktop.h"
#include "platform/diag/log.h"
#include "platform/help/ihelp.h"
#include "platform/help/viewer.h"
#include "platform/dialogs/iframe.h"
#include "platform/win/iresource.h"

namespace pl::help {

namespace {

struct Registry {
  std::mutex mutex;
  std::map<ULONG, std::vector<HelpTableRow>> tables;
  std::map<ULONG, std::vector<HelpSubtableEntry>> subtables;
  std::vector<HelpRequest> requests;
};

Registry& R() {
  // Never freed, so the registry stays usable while other static objects are destroyed at exit.
  static auto* r = new Registry;
  return *r;
}

}  // namespace

void RegisterHelpTable(ULONG id, const std::vector<HelpTableRow>& rows) {
  std::lock_guard<std::mutex> lock(R().mutex);
  // Registering an id again replaces its earlier rows; nothing is merged.
  R().tables[id] = rows;
}

void RegisterHelpSubtable(ULONG id, const std::vector<HelpSubtableEntry>& entries) {
  std::lock_guard<std::mutex> lock(R().mutex);
  R().subtables[id] = entries;
}

// A row whose subtable is not registered adds only its extended-help panel. Panels named more than
// once appear once.
std::set<ULONG> PanelsOf(ULONG table) {
  std::lock_guard<std::mutex> lock(R().mutex);
  std::set<ULONG> panels;
  auto rows = R().tables.find(table);
  if (rows == R().tables.end()) return panels;
  for (const HelpTableRow& row : rows->second) {
    panels.insert(row.extendedPanel);
    if (auto entries = R().subtables.find(row.subtableId); entries != R().subtables.end())
      for (const HelpSubtableEntry& e : entries->second) panels.insert(e.panel);
  }
  return panels;
}

std::vector<HelpRequest> Requests() {
  std::lock_guard<std::mutex> lock(R().mutex);
  return R().requests;
}

void ClearRequests() {
  std::lock_guard<std::mutex> lock(R().mutex);
  R().requests.clear();
}

// A request that reached `frame`, for the help window associated with it or up its owner chain.
bool Answer(IHelpWindow* help, HWND frame) {
  const ULONG frameId = WinQueryWindowUShort(frame, QWS_ID);
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  // Without a focus window the id is 0, and the lookup normally falls back to the row's
  // extended-help panel.
  const ULONG focusId = focus ? WinQueryWindowUShort(focus, QWS_ID) : 0;
  HelpRequest req{frameId, focusId, 0, help->libraries(), help->title()};
  {
    std::lock_guard<std::mutex> lock(R().mutex);
    // The first row of the table for the active window; in its subtable the focus window's
    // panel, else the row's extended-help panel.
    auto table = R().tables.find(help->helpTableId());
    if (table != R().tables.end()) {
      for (const HelpTableRow& row : table->second) {
        // Only the first matching row counts. With a row {100, 5, 40} and subtable 5 holding {101,
        // 41}, frame 100 gives panel 41 for focus 101 and panel 40 for focus 102.
        if (row.windowId != frameId) continue;
        req.panel = row.extendedPanel;
        auto sub = R().subtables.find(row.subtableId);
        if (sub != R().subtables.end())
          for (const HelpSubtableEntry& e : sub->second)
            if (e.windowId == focusId) {
              req.panel = e.panel;
              break;
            }
        break;
      }
    }
    // Recorded even when no row matched; the panel is then 0.
    R().requests.push_back(req);
  }
  pl::log::Write("help request: frame %lu focus %lu -> panel %lu", static_cast<unsigned long>(frameId),
                 static_cast<unsigned long>(focusId), static_cast<unsigned long>(req.panel));
  // A window the table does not know gets nothing shown; a known one its panel, or the note
  // that the library does not hold it.
  if (req.panel) viewer::Show({reinterpret_cast<uintptr_t>(help), help->title(), req.panel, help->libraryList()});
  // The request counts as answered even if no panel was shown.
  return true;
}

// Existing help windows keep their table ids, but their requests find no panel until the tables
// are registered again.
void ResetForSession() {
  std::lock_guard<std::mutex> lock(R().mutex);
  R().tables.clear();
  R().subtables.clear();
  R().requests.clear();
}

}  // namespace pl::help

IHelpWindow::IHelpWindow(const IResourceId& helpTable, IFrameWindow* owner)
    : table_(helpTable.id()), owner_(owner ? static_cast<HWND>(owner->handle()) : 0) {}

IHelpWindow::~IHelpWindow() {
  // The desktop and the viewer both know this object by its address. Both must drop it here, or a
  // later help window at the same address could be taken for this one.
  pl::desktop::ForgetHelpInstance(this);
  pl::help::viewer::Forget(reinterpret_cast<uintptr_t>(this));
}

// Null or empty names are ignored. Adding "a" and then "b c" gives the string "a b c" but a list
// of two entries; the viewer gets the list, so a path with blanks stays whole.
IHelpWindow& IHelpWindow::addLibraries(const char* libraries) {
  if (libraries && *libraries) {
    if (!libraries_.empty()) libraries_ += " ";
    libraries_ += libraries;
    libraryList_.push_back(libraries);
  }
  return *this;
}

IHelpWindow& IHelpWindow::setTitle(const char* title) {
  title_ = title ? title : "";
  return *this;
}

IHelpWindow& IHelpWindow::associateWindow(IFrameWindow* frame) {
  if (frame) pl::desktop::AssociateHelpInstance(frame->handle(), this);
  return *this;
}

IHelpWindow& IHelpWindow::setActiveWindow(IFrameWindow* active, IFrameWindow*) {
  active_ = active ? static_cast<HWND>(active->handle()) : 0;
  return *this;
}

bool IHelpWindow::helpRequested(HWND frame) { return pl::help::Answer(this, frame); }

IBase::Boolean IHelpHandler::dispatchHandlerEvent(IEvent&) { return false; }
