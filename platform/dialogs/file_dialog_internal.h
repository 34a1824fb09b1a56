// What the file dialog is made of: the ids of its controls (list boxes and an entry field of the
// controls module) and the hook through which the test driver answers or reads the dialogs.
// Internal to the layer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/types.h"

namespace pl::dialogs::filedlg {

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
