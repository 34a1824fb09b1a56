#include "platform/testdrv/dialogs_access.h"

#include <chrono>
#include <thread>

#include "platform/dialogs/file_dialog_internal.h"
#include "platform/help/viewer.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/win/ievent.h"
#include "platform/win/pmwin.h"

namespace pl::testdrv {

namespace fd = pl::dialogs::filedlg;

namespace {

FileDialogInfo FromRecord(const fd::Record& r) {
  FileDialogInfo i;
  i.hwnd = r.hwnd;
  i.title = r.title;
  i.directory = r.directory;
  i.pattern = r.pattern;
  i.initialName = r.initialName;
  i.saveAs = r.saveAs;
  i.multiple = r.multiple;
  i.open = r.open;
  i.threw = r.threw;
  i.pressedOK = r.pressedOK;
  i.result = r.result;
  return i;
}

HWND ListOf(HWND dialog, FileDialogList list) {
  ULONG id = list == FileDialogList::files ? fd::kFileListId
             : list == FileDialogList::directories ? fd::kDirectoryListId
                                                   : fd::kDriveListId;
  return WinWindowFromID(dialog, id);
}

}  // namespace

void QueueFileDialogPaths(const std::vector<std::string>& paths) { fd::QueueAnswer({fd::Answer::Paths, paths}); }
void QueueFileDialogCancel() { fd::QueueAnswer({fd::Answer::Cancel, {}}); }
void QueueFileDialogThrow() { fd::QueueAnswer({fd::Answer::Throw, {}}); }

std::vector<FileDialogInfo> FileDialogs() {
  std::vector<FileDialogInfo> out;
  for (const fd::Record& r : fd::Records()) out.push_back(FromRecord(r));
  return out;
}

std::optional<FileDialogInfo> OpenFileDialog() {
  auto records = fd::Records();
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    if (!it->open || !it->hwnd) continue;
    FileDialogInfo i = FromRecord(*it);
    if (auto live = fd::LiveState(it->hwnd)) {
      i.directory = live->directory;
      i.pattern = live->pattern;
    }
    HWND field = WinWindowFromID(i.hwnd, fd::kNameFieldId);
    LONG n = WinQueryWindowTextLength(field);
    i.name.assign(static_cast<size_t>(n) + 1, '\0');
    WinQueryWindowText(field, n + 1, i.name.data());
    i.name.resize(static_cast<size_t>(n));
    i.files = fd::Items(ListOf(i.hwnd, FileDialogList::files));
    i.directories = fd::Items(ListOf(i.hwnd, FileDialogList::directories));
    i.drives = fd::Items(ListOf(i.hwnd, FileDialogList::drives));
    for (int s : fd::Selection(ListOf(i.hwnd, FileDialogList::files))) i.selectedFiles.push_back(i.files[size_t(s)]);
    return i;
  }
  return std::nullopt;
}

bool ClickFileDialogEntry(Driver& driver, FileDialogList list, const std::string& entry, bool doubleClick) {
  auto dialog = OpenFileDialog();
  if (!dialog) return false;
  HWND hwnd = ListOf(dialog->hwnd, list);
  int index = fd::IndexOf(hwnd, entry);
  pl::Rect row;
  if (index < 0 || !fd::RowRect(hwnd, index, true, row)) return false;
  auto info = driver.Info(hwnd);
  if (!info) return false;
  driver.WaitIdle();  // the scrolled list repaints before the click lands
  const int32_t x = info->rect.x + row.x + row.cx / 2, y = info->rect.y + row.y + row.cy / 2;
  if (doubleClick) driver.DoubleClick(x, y);
  else driver.Click(x, y);
  driver.WaitIdle();
  return true;
}

bool TypeFileDialogName(Driver& driver, const std::string& text) {
  auto dialog = OpenFileDialog();
  if (!dialog) return false;
  HWND field = WinWindowFromID(dialog->hwnd, fd::kNameFieldId);
  driver.ClickWindow(field);
  driver.WaitIdle();
  for (size_t i = 0; i < dialog->name.size(); ++i) driver.Key(IKeyboardEvent::backSpace);
  driver.Type(text);
  driver.WaitIdle();
  return true;
}

std::vector<HelpViewerInfo> HelpViewers() {
  std::vector<HelpViewerInfo> out;
  for (const auto& s : pl::help::viewer::States())
    out.push_back({s.frame, s.windowTitle, s.panel, s.panelTitle, s.text, WinIsWindowVisible(s.frame) != FALSE});
  return out;
}

bool WaitForHelpViewer(Driver& driver) {
  // The driver's idle test counts program threads only; the viewer's is the layer's own.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    driver.WaitIdle();
    if (!pl::help::viewer::Busy()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace pl::testdrv
