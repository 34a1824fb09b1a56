// The test driver's hold on the file dialog: answers queued for the next dialogs, the record
// of every dialog (title, directory, pattern, mode, what it gave back), the showing one's lists,
// and driving it as a user would. Thread-safe, like the driver.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/testdrv/driver.h"

namespace pl::testdrv {

// Answers for the next dialogs, one each, in order; a dialog with an answer shows nothing.
void QueueFileDialogPaths(const std::vector<std::string>& paths);  // OK with these files
void QueueFileDialogCancel();
void QueueFileDialogThrow();  // the constructor throws IAccessError

struct FileDialogInfo {
  HWND hwnd = 0;  // 0 for a dialog a queued answer stood in for
  std::string title;
  std::string directory;  // where it started; for the showing dialog, where it is now
  std::string pattern;
  std::string initialName;
  bool saveAs = false;
  bool multiple = false;
  bool open = false;
  bool threw = false;
  bool pressedOK = false;
  std::vector<std::string> result;
  // Only for the showing dialog:
  std::string name;  // the name field
  std::vector<std::string> files, directories, drives;
  std::vector<std::string> selectedFiles;
};

std::vector<FileDialogInfo> FileDialogs();       // every dialog of the session, in order
std::optional<FileDialogInfo> OpenFileDialog();  // the one showing now

enum class FileDialogList { files, directories, drives };
// Clicks (double-clicks) an entry of a list of the showing dialog, scrolling it into view
// first; false when the entry is not listed.
bool ClickFileDialogEntry(Driver& driver, FileDialogList list, const std::string& entry, bool doubleClick = false);
// Clicks the name field, rubs out what it holds and types `text`.
bool TypeFileDialogName(Driver& driver, const std::string& text);

// The help viewer: one frame per help window that has shown a panel, in the order of their first
// requests.
struct HelpViewerInfo {
  HWND frame = 0;
  std::string windowTitle;
  ULONG panel = 0;
  std::string panelTitle;
  std::string text;  // the panel's text, or "Help panel <id> is not available"
  bool visible = false;
};
std::vector<HelpViewerInfo> HelpViewers();
// Waits (as WaitIdle does) until the viewer, which runs on a thread of the layer's own, has
// shown every request made so far.
bool WaitForHelpViewer(Driver& driver);

}  // namespace pl::testdrv
