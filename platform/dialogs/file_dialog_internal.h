// What the file dialog is made of: the small list and name field it is drawn with, and the hook
// through which the test driver answers or reads the dialogs. Internal to the layer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/base/types.h"

namespace pl::dialogs::filedlg {

// Window classes kept private to the file dialog.
inline constexpr char kListClass[] = "#pl_filedlg_list";
inline constexpr char kFieldClass[] = "#pl_filedlg_field";
void RegisterClasses();

// Notices of the list to its owner (PM's list-box codes).
inline constexpr USHORT kListSelect = 1;  // LN_SELECT
inline constexpr USHORT kListEnter = 5;   // LN_ENTER

inline constexpr int32_t kRowHeight = 16;

// List requests: run on the calling thread under the desktop lock, complete on return.
void SetItems(HWND list, const std::vector<std::string>& items, bool multiple);
std::vector<std::string> Items(HWND list);
std::vector<int> Selection(HWND list);  // in list order
void Select(HWND list, int index, bool on);
int IndexOf(HWND list, const std::string& item);  // -1 when missing
// Where row `index` is drawn, in the list's coordinates; false when it is scrolled out of view
// (the list is scrolled to it first when `scrollTo`).
bool RowRect(HWND list, int index, bool scrollTo, pl::Rect& out);

// The control ids inside the dialog.
inline constexpr ULONG kDirectoryLineId = 101;
inline constexpr ULONG kNameFieldId = 102;
inline constexpr ULONG kFileListId = 103;
inline constexpr ULONG kDirectoryListId = 104;
inline constexpr ULONG kDriveListId = 105;
inline constexpr ULONG kNameLabelId = 106;
inline constexpr ULONG kFilesLabelId = 107;
inline constexpr ULONG kDirectoriesLabelId = 108;
inline constexpr ULONG kDrivesLabelId = 109;
inline constexpr ULONG kPatternLineId = 110;

// The test hook. Answers queued for the next dialogs, taken in order, one per dialog.
struct Answer {
  enum Kind { Paths, Cancel, Throw } kind = Cancel;
  std::vector<std::string> paths;  // as the dialog would return them
};
void QueueAnswer(const Answer& answer);
std::optional<Answer> TakeAnswer();

// Every dialog of the session as it was made, and what it gave back.
struct Record {
  HWND hwnd = 0;  // 0 when a queued answer stood in for the window
  std::string title;
  std::string directory;  // host path
  std::string pattern;
  std::string initialName;
  bool saveAs = false;
  bool multiple = false;
  bool open = false;  // still showing
  bool threw = false;
  bool pressedOK = false;
  std::vector<std::string> result;
};
size_t AddRecord(const Record& r);
void UpdateRecord(size_t index, const Record& r);
std::vector<Record> Records();

// The live state of a showing dialog, read by the driver.
struct Live {
  std::string directory;
  std::string pattern;
};
void SetLive(HWND dialog, const Live& live);
std::optional<Live> LiveState(HWND dialog);
void ForgetLive(HWND dialog);

void ResetForSession();

}  // namespace pl::dialogs::filedlg
