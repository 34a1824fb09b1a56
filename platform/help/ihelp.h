// The help facility: help tables as data, a help window per owner, and the routing of help
// requests (F1, a help-style button, a help menu item), each recorded.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/base/ibase.h"
#include "platform/base/types.h"
#include "platform/desktop/help_instance.h"
#include "platform/win/ihandler.h"

class IFrameWindow;
class IResourceId;

namespace pl::help {

struct HelpTableRow {
  ULONG windowId;
  ULONG subtableId;
  ULONG extendedPanel;
};
struct HelpSubtableEntry {
  ULONG windowId;
  ULONG panel;
};

void RegisterHelpTable(ULONG id, const std::vector<HelpTableRow>& rows);
void RegisterHelpSubtable(ULONG id, const std::vector<HelpSubtableEntry>& entries);
// Every panel a help table names: its rows' extended-help panels and their subtables' panels.
std::set<ULONG> PanelsOf(ULONG table);

struct HelpRequest {
  ULONG frameId;
  ULONG focusId;
  ULONG panel;  // 0: nothing shown
  std::string library;
  std::string title;
};
std::vector<HelpRequest> Requests();
void ClearRequests();

void ResetForSession();

}  // namespace pl::help

// Associated with frames, it answers the help requests that reach them unhandled.
class IHelpWindow : public IBase, private pl::desktop::HelpInstance {
 public:
  IHelpWindow(const IResourceId& helpTable, IFrameWindow* owner);
  virtual ~IHelpWindow();
  IHelpWindow(const IHelpWindow&) = delete;
  IHelpWindow& operator=(const IHelpWindow&) = delete;

  IHelpWindow& addLibraries(const char* libraries);
  IHelpWindow& setTitle(const char* title);
  IHelpWindow& associateWindow(IFrameWindow* frame);
  IHelpWindow& setActiveWindow(IFrameWindow* active, IFrameWindow* relative = nullptr);

  unsigned long helpTableId() const { return table_; }
  const std::string& libraries() const { return libraries_; }  // as added, blank-separated
  const std::vector<std::string>& libraryList() const { return libraryList_; }
  const std::string& title() const { return title_; }

 private:
  bool helpRequested(HWND frame) override;

  unsigned long table_;
  std::string libraries_;
  std::vector<std::string> libraryList_;  // one entry per addLibraries call: paths may hold blanks
  std::string title_;
  HWND owner_ = 0;
  HWND active_ = 0;
};

// The class library's help handler: hooks with default answers; help requests themselves are
// routed by the layer to the help window associated with the frame.
class IHelpHandler : public IHandler {
 public:
  Boolean dispatchHandlerEvent(IEvent& event) override;

 protected:
  virtual Boolean keysHelpId(IEvent& event) { return false; }
  virtual Boolean subitemNotFound(IEvent& event) { return false; }
};
