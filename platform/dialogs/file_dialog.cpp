// The file dialog: a directory line, the pattern, a name field, the file list (regular files
// matching the pattern without regard to case, sorted that way), the directory list with "..",
// the drives of the drive table, OK and Cancel. It never changes the process's current
// directory; every path it returns is a full '/' path.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <map>
#include <mutex>
#include <strings.h>

#include "platform/controls/controls_api.h"
#include "platform/controls/pmcontrols.h"
#include "platform/desktop/frame.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/diag/iexception.h"
#include "platform/dialogs/file_dialog_internal.h"
#include "platform/dialogs/ifiledlg.h"
#include "platform/dialogs/modal.h"
#include "platform/dialogs/msgbox.h"
#include "platform/fs/path.h"
#include "platform/gpi/pmgpi.h"
#include "platform/win/ievent.h"
#include "platform/win/ihandler.h"

namespace pl::dialogs::filedlg {

namespace {

struct Hook {
  std::mutex mutex;
  std::vector<Answer> answers;
  std::vector<Record> records;
  std::map<HWND, Live> live;
};

Hook& H() {
  static auto* h = new Hook;
  return *h;
}

}  // namespace

void QueueAnswer(const Answer& answer) {
  std::lock_guard<std::mutex> lock(H().mutex);
  H().answers.push_back(answer);
}

std::optional<Answer> TakeAnswer() {
  std::lock_guard<std::mutex> lock(H().mutex);
  if (H().answers.empty()) return std::nullopt;
  Answer a = H().answers.front();
  H().answers.erase(H().answers.begin());
  return a;
}

size_t AddRecord(const Record& r) {
  std::lock_guard<std::mutex> lock(H().mutex);
  H().records.push_back(r);
  return H().records.size() - 1;
}

void UpdateRecord(size_t index, const Record& r) {
  std::lock_guard<std::mutex> lock(H().mutex);
  if (index < H().records.size()) H().records[index] = r;
}

std::vector<Record> Records() {
  std::lock_guard<std::mutex> lock(H().mutex);
  return H().records;
}

void SetLive(HWND dialog, const Live& live) {
  std::lock_guard<std::mutex> lock(H().mutex);
  H().live[dialog] = live;
}

std::optional<Live> LiveState(HWND dialog) {
  std::lock_guard<std::mutex> lock(H().mutex);
  auto it = H().live.find(dialog);
  if (it == H().live.end()) return std::nullopt;
  return it->second;
}

void ForgetLive(HWND dialog) {
  std::lock_guard<std::mutex> lock(H().mutex);
  H().live.erase(dialog);
}

void ResetForSession() {
  std::lock_guard<std::mutex> lock(H().mutex);
  H().answers.clear();
  H().records.clear();
  H().live.clear();
}

namespace {

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

bool IsAbsoluteOrDrive(const std::string& s) {
  return (!s.empty() && (s[0] == '/' || s[0] == '\\')) ||
         (s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0])));
}

// A path without "." and ".." steps, repeated or trailing separators.
std::string Normalize(const std::string& path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

// `text` as the user or the caller gave it, against the dialog's directory; false for a drive
// the table does not hold.
bool Resolve(const std::string& directory, const std::string& text, std::string& out) {
  std::string host;
  if (!pl::path::ToHost(text, host)) return false;
  out = Normalize(IsAbsoluteOrDrive(text) ? host : pl::path::Join(directory, host));
  return true;
}

bool LessNoCase(const std::string& a, const std::string& b) {
  int c = strcasecmp(a.c_str(), b.c_str());
  return c != 0 ? c < 0 : a < b;
}

struct Listing {
  std::vector<std::string> files, directories;
};

// The regular files matching the pattern and the subdirectories, names starting with "."
// left out; false when the directory cannot be listed.
bool List(const std::string& directory, const std::string& pattern, Listing& out) {
  DIR* d = ::opendir(directory.c_str());
  if (!d) return false;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name.empty() || name[0] == '.') continue;
    struct stat st;
    if (::stat(pl::path::Join(directory, name).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) out.directories.push_back(name);
    else if (S_ISREG(st.st_mode) && pl::path::CaseInsensitiveMatch(pattern, name)) out.files.push_back(name);
  }
  ::closedir(d);
  std::sort(out.files.begin(), out.files.end(), LessNoCase);
  std::sort(out.directories.begin(), out.directories.end(), LessNoCase);
  return true;
}

bool CanList(const std::string& directory) {
  DIR* d = ::opendir(directory.c_str());
  if (!d) return false;
  ::closedir(d);
  return true;
}

std::string CurrentDirectory() {
  char buf[PATH_MAX];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
}

// The list helpers of the dialog: items and selections through the controls module's requests.
void FillList(HWND list, const std::vector<std::string>& items) {
  pl::controls::list::DeleteAll(list);
  for (const std::string& item : items) pl::controls::list::Insert(list, LIT_END, item);
}

std::vector<std::string> SelectedItems(HWND list) {
  std::vector<std::string> out;
  for (LONG i = pl::controls::list::NextSelected(list, LIT_FIRST); i != LIT_NONE; i = pl::controls::list::NextSelected(list, i))
    out.push_back(pl::controls::list::ItemText(list, i).value_or(""));
  return out;
}

bool IsEnterKey(MPARAM mp1, MPARAM mp2) {
  const USHORT vk = SHORT2FROMMP(mp2);
  return (SHORT1FROMMP(mp1) & KC_VIRTUALKEY) && (vk == IKeyboardEvent::enter || vk == IKeyboardEvent::newLine);
}

// The name field holds a whole host path.
constexpr USHORT kNameLimit = PATH_MAX - 1;
static_assert(PATH_MAX - 1 <= 0xFFFF, "an entry field's limit is a USHORT");

// The dialog's window and what the user does in it, on the thread that shows it.
class DialogWindow : public IHandler {
 public:
  DialogWindow(HWND frame, const std::string& directory, const std::string& pattern, const std::string& name,
               bool multiple)
      : frame_(frame), directory_(directory), pattern_(pattern), multiple_(multiple) {
    MakeControls(name);
    handleEventsFor(frame_);
    for (HWND list : keyLists_) handleEventsFor(list);
    ChangeDirectory(directory_);
    // The name field starts with the focus and its whole text selected: a typed path replaces
    // the pattern, and Enter presses OK.
    WinSetFocus(HWND_DESKTOP, Item(kNameFieldId));
  }
  ~DialogWindow() override {
    for (HWND list : keyLists_) stopHandlingEventsFor(list);
    stopHandlingEventsFor(frame_);
  }

  bool saveAs = false;
  bool finished = false;
  bool pressedOK = false;
  std::vector<std::string> result;

  Boolean dispatchHandlerEvent(IEvent& e) override {
    if (e.handle() != frame_) return e.eventId() == WM_CHAR && OnListKey(e.handle(), e.parameter1(), e.parameter2());
    if (e.eventId() == WM_COMMAND) {
      if (e.parameter1().number1() == DID_OK) OnOK();
      else if (e.parameter1().number1() == DID_CANCEL) Finish(false, {});
      else return false;
      return true;
    }
    if (e.eventId() == WM_CONTROL) return OnNotice(e.parameter1().number1(), e.parameter1().number2());
    return false;
  }

 private:
  HWND Item(ULONG id) const { return WinWindowFromID(frame_, id); }

  void MakeControls(const std::string& name) {
    struct Control {
      const char* cls;
      ULONG id;
      const char* text;
      pl::Rect r;
      ULONG style;
      const void* data = nullptr;
    };
    const ENTRYFDATA field{sizeof(ENTRYFDATA), kNameLimit, 0, 0};
    const ULONG files = WS_TABSTOP | (multiple_ ? LS_MULTIPLESEL : 0);
    const Control controls[] = {
        {WC_STATIC, kDirectoryLineId, "", {12, 294, 446, 18}, SS_TEXT | DT_LEFT},
        {WC_STATIC, kPatternLineId, "", {12, 274, 446, 18}, SS_TEXT | DT_LEFT},
        {WC_STATIC, kNameLabelId, "File name:", {12, 246, 80, 20}, SS_TEXT | DT_LEFT},
        {WC_ENTRYFIELD, kNameFieldId, name.c_str(), {96, 244, 362, 24}, ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP, &field},
        {WC_STATIC, kFilesLabelId, "Files", {12, 220, 250, 18}, SS_TEXT | DT_LEFT},
        {WC_LISTBOX, kFileListId, "", {12, 56, 250, 164}, files},
        {WC_STATIC, kDirectoriesLabelId, "Directories", {276, 220, 182, 18}, SS_TEXT | DT_LEFT},
        {WC_LISTBOX, kDirectoryListId, "", {276, 120, 182, 100}, WS_TABSTOP},
        {WC_STATIC, kDrivesLabelId, "Drives", {276, 98, 182, 18}, SS_TEXT | DT_LEFT},
        {WC_LISTBOX, kDriveListId, "", {276, 56, 182, 42}, WS_TABSTOP},
        {WC_BUTTON, DID_OK, "OK", {276, 14, 86, 28}, BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP},
        {WC_BUTTON, DID_CANCEL, "Cancel", {372, 14, 86, 28}, BS_PUSHBUTTON | WS_TABSTOP},
    };
    for (const Control& c : controls)
      WinCreateWindow(frame_, c.cls, c.text, c.style | WS_VISIBLE, c.r.x, c.r.y, c.r.cx, c.r.cy, frame_, HWND_TOP,
                      c.id, const_cast<void*>(c.data), nullptr);
    std::vector<std::string> drives;
    for (char letter : pl::path::Drives()) drives.push_back(std::string(1, letter) + ":");
    FillList(Item(kDriveListId), drives);
    keyLists_ = {Item(kFileListId), Item(kDirectoryListId)};
  }

  std::string FieldText() const {
    LONG n = WinQueryWindowTextLength(Item(kNameFieldId));
    std::string s(static_cast<size_t>(n) + 1, '\0');
    WinQueryWindowText(Item(kNameFieldId), n + 1, s.data());
    s.resize(static_cast<size_t>(n));
    size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
  }

  // The name field's text, selected whole, so that typing replaces it as it does at the start.
  void SetName(const std::string& text) {
    const HWND field = Item(kNameFieldId);
    pl::controls::entry::SetText(field, text);
    pl::controls::entry::SetSelection(field, 0, text.size());
  }

  void Fill(ULONG list, const std::vector<std::string>& items) {
    filling_ = true;
    FillList(Item(list), items);
    filling_ = false;
  }

  // False, and nothing changes, when the directory cannot be listed.
  bool ChangeDirectory(const std::string& directory) {
    Listing l;
    if (!List(directory, pattern_, l)) return false;
    directory_ = directory;
    std::vector<std::string> dirs;
    if (directory_ != "/") dirs.push_back("..");
    dirs.insert(dirs.end(), l.directories.begin(), l.directories.end());
    Fill(kFileListId, l.files);
    Fill(kDirectoryListId, dirs);
    WinSetWindowText(Item(kDirectoryLineId), ("Directory:  " + directory_).c_str());
    WinSetWindowText(Item(kPatternLineId), ("Pattern:  " + pattern_).c_str());
    SetLive(frame_, {directory_, pattern_});
    return true;
  }

  std::string Selected(ULONG list) const {
    const std::vector<std::string> selected = SelectedItems(Item(list));
    return selected.empty() ? std::string() : selected.front();
  }

  void EnterDirectory(const std::string& name) {
    std::string to = name == ".." ? pl::path::DirName(directory_) : pl::path::Join(directory_, name);
    ChangeDirectory(Normalize(to.empty() ? "/" : to));
  }

  Boolean OnNotice(USHORT id, USHORT code) {
    // Filling a list clears its selection, which raises LN_SELECT: no choice of the user's.
    if (filling_) return true;
    if (id == kFileListId && code == LN_SELECT && !multiple_) {
      SetName(Selected(kFileListId));
    } else if (id == kFileListId && code == LN_ENTER) {  // a double click
      if (!multiple_) SetName(Selected(kFileListId));
      OnOK();
    } else if (id == kDirectoryListId && code == LN_ENTER) {
      EnterDirectory(Selected(kDirectoryListId));
    } else if (id == kDriveListId && code == LN_SELECT) {
      std::string drive = Selected(kDriveListId), host;
      if (!drive.empty() && pl::path::ToHost(drive, host)) ChangeDirectory(Normalize(host));
    } else {
      return false;
    }
    return true;
  }

  // Enter in the file or directory list. The list would raise LN_ENTER and pass the key on to
  // the default button, so the dialog would act twice; it takes the key here instead: OK, or,
  // in the directory list with a directory selected, into that directory.
  Boolean OnListKey(HWND list, MPARAM mp1, MPARAM mp2) {
    if (!IsEnterKey(mp1, mp2)) return false;
    if (SHORT1FROMMP(mp1) & KC_KEYUP) return true;
    if (list == Item(kDirectoryListId) && !Selected(kDirectoryListId).empty()) EnterDirectory(Selected(kDirectoryListId));
    else OnOK();
    return true;
  }

  void OnOK() {
    const std::string text = FieldText();
    // Several files: the selection, unless a new pattern was typed to filter the list.
    if (multiple_ && !(HasWildcard(text) && text != pattern_)) {
      std::vector<std::string> chosen;
      for (const std::string& name : SelectedItems(Item(kFileListId))) chosen.push_back(pl::path::Join(directory_, name));
      if (!chosen.empty()) return Finish(true, chosen);
    }
    if (text.empty()) return;
    std::string path;
    if (!Resolve(directory_, text, path)) return;  // a drive the table does not hold
    if (HasWildcard(pl::path::BaseName(text))) {
      // A pattern filters the list; a directory before it is where to look.
      const std::string before = pattern_;
      pattern_ = pl::path::BaseName(text);
      if (!ChangeDirectory(Normalize(pl::path::DirName(path).empty() ? "/" : pl::path::DirName(path)))) {
        pattern_ = before;  // a directory that cannot be listed: nothing changes
        ChangeDirectory(directory_);
      }
      return;
    }
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      if (ChangeDirectory(path)) SetName(pattern_);
      return;
    }
    if (!saveAs) {
      // An open dialog takes an existing file only, found without regard to case.
      std::string existing = pl::path::FindExisting(path);
      if (existing.empty() || ::stat(existing.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return TellNotFound(text);
      path = existing;
    } else {
      std::string parent = pl::path::DirName(path);
      if (::stat(parent.empty() ? "/" : parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    }
    Finish(true, {path});
  }

  // A name that is no file: the user is told, the dialog stays with the name selected for
  // typing again, and nothing is chosen.
  void TellNotFound(const std::string& name) {
    const std::string message = "File not found:\n" + name + "\n\nCheck the file name and the directory.";
    WinMessageBox(HWND_DESKTOP, frame_, message.c_str(), nullptr, 0, MB_OK | MB_ICONEXCLAMATION | MB_MOVEABLE);
    SetName(FieldText());
    WinSetFocus(HWND_DESKTOP, Item(kNameFieldId));
  }

  void Finish(bool ok, std::vector<std::string> files) {
    finished = true;
    pressedOK = ok;
    result = std::move(files);
    if (auto* frame = dynamic_cast<IFrameWindow*>(IWindow::windowWithHandle(frame_))) frame->dismiss(ok ? DID_OK : DID_CANCEL);
  }

  HWND frame_;
  std::string directory_, pattern_;
  bool multiple_;
  bool filling_ = false;
  std::array<HWND, 2> keyLists_{};  // the lists whose Enter key the dialog takes (OnListKey)
};

}  // namespace

}  // namespace pl::dialogs::filedlg

using namespace pl::dialogs::filedlg;

const IFileDialog::Style IFileDialog::classDefaultStyle{0};
const IFileDialog::Style IFileDialog::multiSelection{1};

IFileDialog::Settings::Settings() = default;

IFileDialog::Settings& IFileDialog::Settings::setTitle(const char* title) {
  title_ = title ? title : "";
  return *this;
}
IFileDialog::Settings& IFileDialog::Settings::setOpenDialog() {
  saveAs_ = false;
  return *this;
}
IFileDialog::Settings& IFileDialog::Settings::setSaveAsDialog() {
  saveAs_ = true;
  return *this;
}
IFileDialog::Settings& IFileDialog::Settings::setInitialDrive(const char* driveOrDirectory) {
  drive_ = driveOrDirectory ? driveOrDirectory : "";
  return *this;
}
IFileDialog::Settings& IFileDialog::Settings::setFileName(const char* fileName) {
  fileName_ = fileName ? fileName : "";
  return *this;
}
IFileDialog::Settings& IFileDialog::Settings::setInitialFileType(const char* type) {
  type_ = type ? type : "";
  return *this;
}

namespace {

// The dialog as its settings start it: title, mode, the directory (a drive or directory, then a
// directory part of the file name) and the pattern. False when a drive is not in the table.
bool StartOf(const IFileDialog::Settings& settings, bool multiple, Record& record) {
  record.title = settings.title().empty() ? (settings.isSaveAsDialog() ? "Save As" : "Open") : settings.title();
  record.saveAs = settings.isSaveAsDialog();
  record.multiple = multiple;
  std::string start = settings.initialDrive().empty() ? CurrentDirectory() : std::string();
  bool known = settings.initialDrive().empty() || pl::path::ToHost(settings.initialDrive(), start);
  std::string name = settings.fileName();
  if (known && !pl::path::DirName(name).empty()) {
    known = Resolve(Normalize(start), pl::path::DirName(name), start);
    name = pl::path::BaseName(name);
  }
  record.directory = known ? Normalize(start) : settings.initialDrive();
  record.initialName = name;
  record.pattern = HasWildcard(name) ? name : !settings.initialFileType().empty() ? settings.initialFileType() : "*";
  return known;
}

// Centred over the parent, inside the screen.
pl::Rect PlaceOver(IWindow* parent, LONG cx, LONG cy) {
  LONG screenX = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), screenY = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  RECTL over{0, 0, screenX, screenY};
  if (parent && parent->isValid()) {
    WinQueryWindowRect(parent->handle(), &over);
    WinMapWindowPoints(parent->handle(), HWND_DESKTOP, reinterpret_cast<POINTL*>(&over), 2);
  }
  LONG x = std::clamp<LONG>((over.xLeft + over.xRight - cx) / 2, 0, std::max<LONG>(0, screenX - cx));
  LONG y = std::clamp<LONG>((over.yBottom + over.yTop - cy) / 2, 0, std::max<LONG>(0, screenY - cy));
  return {x, y, cx, cy};
}

}  // namespace

IFileDialog::IFileDialog(IWindow* parent, IWindow* owner, const Settings& settings, const Style& style) {
  Record record;
  const bool known = StartOf(settings, style.has(multiSelection), record);
  std::optional<Answer> answer = TakeAnswer();
  if ((answer && answer->kind == Answer::Throw) || !known || !CanList(record.directory)) {
    record.threw = true;
    AddRecord(record);
    ITHROW(IAccessError("The file dialog's directory cannot be listed"));
  }
  const size_t index = AddRecord(record);
  if (answer) {  // the driver's answer stands in for the user
    pressedOK_ = answer->kind == Answer::Paths;
    files_ = answer->paths;
  } else {
    HWND frame = pl::dialogs::CreateDialogFrameWindow(HWND_DESKTOP, owner ? static_cast<HWND>(owner->handle()) : 0,
                                         FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, 0, 0, record.title,
                                         PlaceOver(parent, 470, 350));
    if (!frame) ITHROW(IInvalidRequest("The file dialog could not be made"));
    startHandlingEventsFor(frame);
    record.hwnd = frame;
    DialogWindow window(frame, record.directory, record.pattern, record.initialName, record.multiple);
    window.saveAs = record.saveAs;
    record.open = true;  // the driver sees it once its lists are filled
    UpdateRecord(index, record);
    showModally();
    pressedOK_ = window.finished && window.pressedOK;
    if (pressedOK_) files_ = window.result;
    ForgetLive(frame);
  }
  record.open = false;
  record.pressedOK = pressedOK_;
  record.result = files_;
  UpdateRecord(index, record);
}

IFileDialog::~IFileDialog() = default;

IString IFileDialog::fileName(unsigned long index) const {
  return index < files_.size() ? IString(files_[index]) : IString();
}
