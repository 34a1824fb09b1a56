/*
 * Lets a test answer file dialogs in advance, read their records and drive the one that is
 * showing; it also reports on the help viewer and waits for it. The queue of answers and the
 * records belong to the file dialog's own module, and nothing is stored here. OpenFileDialog joins
 * a record with what the dialog's window holds now, and the clicking and typing functions start
 * from that snapshot before they pass input to the driver.
 */
#include "platform/testdrv/dialogs_access.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/controls/controls_testing.h"
#include "platform/dialogs/file_dialog_internal.h"
#include "platform/help/viewer.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/testdrv/controls_access.h"
#include "platform/win/ievent.h"
#include "platform/win/pmwin.h"

namespace pl::testdrv {

namespace fd = pl::dialogs::filedlg;

namespace {

// Leaves the name field, the lists and the selection empty; OpenFileDialog fills those from the
// live window.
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

// A window that is not a list box gives an empty vector, the same as a list without items.
std::vector<std::string> ItemsOf(HWND list) {
  auto s = pl::controls::testing::QueryList(list);
  return s ? s->items : std::vector<std::string>{};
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
  // Newest first, so if several dialogs are open the one opened last is taken.
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    // A dialog answered from the queue has no window to read, so it is passed over.
    if (!it->open || !it->hwnd) continue;
    FileDialogInfo i = FromRecord(*it);
    // The record holds the directory and pattern the dialog started with; the live state replaces
    // them with the present ones where there is one.
    if (auto live = fd::LiveState(it->hwnd)) {
      i.directory = live->directory;
      i.pattern = live->pattern;
    }
    HWND field = WinWindowFromID(i.hwnd, fd::kNameFieldId);
    LONG n = WinQueryWindowTextLength(field);
    // The extra byte is for the closing zero: a name of 5 characters needs a buffer of 6, which is
    // cut back to 5 after the call.
    i.name.assign(static_cast<size_t>(n) + 1, '\0');
    WinQueryWindowText(field, n + 1, i.name.data());
    i.name.resize(static_cast<size_t>(n));
    i.directories = ItemsOf(ListOf(i.hwnd, FileDialogList::directories));
    i.drives = ItemsOf(ListOf(i.hwnd, FileDialogList::drives));
    if (auto files = pl::controls::testing::QueryList(ListOf(i.hwnd, FileDialogList::files))) {
      i.files = files->items;
      // The selection is a set of item indices: with files a, b and c, the indices 0 and 2 give a
      // and c.
      for (LONG s : files->selected) i.selectedFiles.push_back(i.files[size_t(s)]);
    }
    return i;
  }
  return std::nullopt;
}

bool ClickFileDialogEntry(Driver& driver, FileDialogList list, const std::string& entry, bool doubleClick) {
  auto dialog = OpenFileDialog();
  if (!dialog) return false;
  HWND hwnd = ListOf(dialog->hwnd, list);
  const std::vector<std::string> items = ItemsOf(hwnd);
  // The match is exact, case included, and the first of equal entries is taken. Its position is
  // the index by which ControlsAccess finds the item.
  auto at = std::find(items.begin(), items.end(), entry);
  if (at == items.end()) return false;
  const LONG index = static_cast<LONG>(at - items.begin());
  ControlsAccess controls(driver);
  return doubleClick ? controls.DoubleClickListItem(hwnd, index) : controls.ClickListItem(hwnd, index);
}

bool TypeFileDialogName(Driver& driver, const std::string& text) {
  auto dialog = OpenFileDialog();
  if (!dialog) return false;
  HWND field = WinWindowFromID(dialog->hwnd, fd::kNameFieldId);
  driver.ClickWindow(field);
  driver.WaitIdle();
  // The click places the caret where it lands; from the end, Backspace rubs out the whole text.
  driver.Key(IKeyboardEvent::end);
  // The length comes from the snapshot taken before the click, so "abc" gets three Backspaces.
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
    // The program goes idle first because it is the one that makes the requests; the viewer is
    // asked after that.
    driver.WaitIdle();
    if (!pl::help::viewer::Busy()) return true;
    // The deadline is tested only after a busy answer, so a viewer that has just finished still
    // counts as a success.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace pl::testdrv
