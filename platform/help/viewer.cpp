// The help viewer thread. Requests arrive as posted messages to its object window, so the
// thread that asked for help never waits for the library to be read; each help window gets a
// frame of its own, made on first use and shown again for later requests.
#include "platform/help/viewer.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <sstream>
#include <string_view>
#include <thread>

#include "platform/controls/pmcontrols.h"
#include "platform/desktop/chrome.h"
#include "platform/desktop/frame.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/diag/log.h"
#include "platform/fs/file.h"
#include "platform/gpi/pmgpi.h"
#include "platform/thread/kernel.h"
#include "platform/thread/process_internal.h"
#include "platform/win/ievent.h"
#include "platform/win/window_table.h"

namespace pl::help {

namespace {

// Reads at most kMaxLibraryBytes; a library is text the layer wrote, a larger file is no
// library of ours and is not read to its end.
bool ReadLibrary(const std::string& path, std::string& out) {
  FILE* f = pl::fopen(path.c_str(), "rb");
  if (!f) return false;
  out.clear();
  char buf[16384];
  size_t n;
  while (out.size() < kMaxLibraryBytes && (n = std::fread(buf, 1, sizeof buf, f)) > 0)
    out.append(buf, std::min(n, kMaxLibraryBytes - out.size()));
  std::fclose(f);
  return true;
}

// "panel <id> <title>": the id in decimal, then one blank or more, then the title.
bool PanelHeader(std::string_view line, ULONG& id, std::string& title) {
  if (line.substr(0, 6) != "panel ") return false;
  size_t i = 6;
  while (i < line.size() && line[i] == ' ') ++i;
  size_t start = i;
  uint64_t value = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9' && i - start < 10) value = value * 10 + uint64_t(line[i++] - '0');
  if (i == start || value > 0xFFFFFFFFu || (i < line.size() && line[i] != ' ')) return false;
  while (i < line.size() && line[i] == ' ') ++i;
  id = static_cast<ULONG>(value);
  title = std::string(line.substr(i));
  return true;
}

}  // namespace

bool FindPanelInText(std::string_view library, ULONG panel, std::string& title, std::string& text) {
  bool inPanel = false;
  std::string body;
  for (size_t at = 0; at < library.size();) {
    size_t end = library.find('\n', at);
    std::string_view line = library.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    at = end == std::string_view::npos ? library.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ULONG id;
    std::string heading;
    if (PanelHeader(line, id, heading)) {
      if (inPanel) break;  // the panel ends where the next begins
      if (id == panel) {
        inPanel = true;
        title = heading;
      }
      continue;
    }
    if (inPanel) {
      body.append(line);
      body += '\n';
    }
  }
  if (!inPanel) return false;
  while (!body.empty() && body.back() == '\n') body.pop_back();
  text = body;
  return true;
}

bool FindPanel(const std::vector<std::string>& libraries, ULONG panel, std::string& title, std::string& text) {
  for (const std::string& library : libraries) {
    std::string bytes;
    if (ReadLibrary(library, bytes) && FindPanelInText(bytes, panel, title, text)) return true;
  }
  return false;
}

namespace viewer {

namespace {

constexpr ULONG kWakeMessage = 0x0F20;  // layer-private, below WM_USER: requests are waiting
constexpr ULONG kTitleId = 1;
constexpr ULONG kTextId = 2;
constexpr int32_t kWidth = 440, kHeight = 320;

struct Job {
  bool forget = false;
  ShowRequest show;  // forget: only show.instance
};

// Requests wait in `jobs`; the viewer thread is woken by a message to its queue. Nobody waits
// for the viewer, so a thread that asks for help goes on at once.
struct Viewer {
  std::mutex mutex;  // everything here
  std::unique_ptr<std::thread> thread;
  TID tid = 0;  // once the thread has its queue
  bool stopping = false;
  std::vector<Job> jobs;
  int pending = 0;  // jobs not yet done
  std::vector<std::pair<uintptr_t, State>> states;  // in the order the help windows first asked

  State* Find(uintptr_t instance) {
    for (auto& [i, st] : states)
      if (i == instance) return &st;
    return nullptr;
  }
};

Viewer& V() {
  static auto* v = new Viewer;  // outlives static destruction: the thread may still run
  return *v;
}

// Breaks text into lines that fit `width` pels, at blanks where it can.
std::string Wrap(const std::string& text, int32_t width) {
  std::string out;
  std::istringstream in(text);
  for (std::string para; std::getline(in, para);) {
    std::string line;
    std::istringstream words(para);
    for (std::string word; words >> word;) {
      std::string candidate = line.empty() ? word : line + " " + word;
      if (!line.empty() && pl::chrome::TextWidth(candidate) > width) {
        out += line + "\n";
        line = word;
      } else {
        line = candidate;
      }
    }
    out += line + "\n";
  }
  if (!out.empty()) out.pop_back();
  return out;
}

HWND MakeFrame(const std::string& title, size_t count) {
  LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  // Near the bottom right, clear of the menu bars along the top; each further help window a
  // little higher and to the left.
  const int32_t step = static_cast<int32_t>(count % 8) * 24;
  pl::Rect r{std::max<int32_t>(0, cx - kWidth - 16 - step), std::min<int32_t>(16 + step, std::max<int32_t>(0, cy - kHeight)),
             kWidth, kHeight};
  HWND frame = pl::desktop::CreateFrame(HWND_DESKTOP, 0, FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER, 0, 0, title, r);
  if (!frame) return 0;
  ULONG white = pl::chrome::kLight;
  WinSetPresParam(frame, PP_BACKGROUNDCOLOR, sizeof white, &white);
  RECTL client{0, 0, r.cx, r.cy};
  WinCalcFrameRect(frame, &client, TRUE);
  const LONG w = client.xRight - client.xLeft - 24, top = client.yTop - 10;
  WinCreateWindow(frame, WC_STATIC, "", WS_VISIBLE | SS_TEXT | DT_LEFT, client.xLeft + 12, top - 22, w, 20, frame,
                  HWND_TOP, kTitleId, nullptr, nullptr);
  WinCreateWindow(frame, WC_STATIC, "", WS_VISIBLE | SS_TEXT | DT_LEFT | DT_TOP, client.xLeft + 12, client.yBottom + 10,
                  w, top - 32 - (client.yBottom + 10), frame, HWND_TOP, kTextId, nullptr, nullptr);
  for (ULONG id : {kTitleId, kTextId}) WinSetPresParam(WinWindowFromID(frame, id), PP_BACKGROUNDCOLOR, sizeof white, &white);
  ULONG navy = 0x000080;
  WinSetPresParam(WinWindowFromID(frame, kTitleId), PP_FOREGROUNDCOLOR, sizeof navy, &navy);
  return frame;
}

void ShowOnViewerThread(const ShowRequest& req) {
  State state;
  {
    std::lock_guard<std::mutex> lock(V().mutex);
    if (State* known = V().Find(req.instance)) state = *known;
  }
  if (!state.frame || !WinIsWindow(0, state.frame)) {
    size_t count;
    {
      std::lock_guard<std::mutex> lock(V().mutex);
      count = V().states.size();
    }
    state.frame = MakeFrame(req.windowTitle, count);
  }
  state.windowTitle = req.windowTitle;
  state.panel = req.panel;
  std::string title, text;
  if (FindPanel(req.libraries, req.panel, title, text)) {
    state.panelTitle = title;
    state.text = text;
  } else {
    state.panelTitle.clear();
    state.text = "Help panel " + std::to_string(req.panel) + " is not available";
  }
  if (state.frame) {
    WinSetWindowText(state.frame, req.windowTitle.c_str());
    WinSetWindowText(WinWindowFromID(state.frame, kTitleId), state.panelTitle.c_str());
    SWP swp;
    HWND textWindow = WinWindowFromID(state.frame, kTextId);
    int32_t width = WinQueryWindowPos(textWindow, &swp) ? swp.cx - 4 : kWidth;
    WinSetWindowText(textWindow, Wrap(state.text, width).c_str());
    WinSetWindowPos(state.frame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    WinSetActiveWindow(HWND_DESKTOP, state.frame);
  }
  std::lock_guard<std::mutex> lock(V().mutex);
  if (State* known = V().Find(req.instance)) *known = state;
  else V().states.push_back({req.instance, state});
}

void ForgetOnViewerThread(uintptr_t instance) {
  HWND frame = 0;
  {
    std::lock_guard<std::mutex> lock(V().mutex);
    auto& st = V().states;
    for (auto it = st.begin(); it != st.end(); ++it)
      if (it->first == instance) {
        frame = it->second.frame;
        st.erase(it);
        break;
      }
  }
  if (frame) WinDestroyWindow(frame);
}

void RunJobs() {
  for (;;) {
    Job job;
    {
      std::lock_guard<std::mutex> lock(V().mutex);
      if (V().jobs.empty()) return;
      job = std::move(V().jobs.front());
      V().jobs.erase(V().jobs.begin());
    }
    if (job.forget) ForgetOnViewerThread(job.show.instance);
    else ShowOnViewerThread(job.show);
    std::lock_guard<std::mutex> lock(V().mutex);
    V().pending--;
  }
}

bool IsEscDown(const QMSG& q) {
  const USHORT flags = SHORT1FROMMP(q.mp1);
  return q.msg == WM_CHAR && (flags & KC_VIRTUALKEY) && !(flags & KC_KEYUP) && SHORT2FROMMP(q.mp2) == IKeyboardEvent::esc;
}

// Esc closes the help window that has the keys (its frame or a text in it), as its close
// control does: it hides, and the next request shows it again.
void CloseHelpWindow(HWND hwnd) {
  HWND frame = hwnd;
  if (HWND parent = WinQueryWindow(hwnd, QW_PARENT); parent && parent != HWND_DESKTOP) frame = parent;
  WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
}

void ViewerMain() {
  auto self = pl::kernel::AttachCurrent(false, "help viewer");
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  {
    // From here requests post a wake-up; those queued before are run below.
    std::lock_guard<std::mutex> lock(V().mutex);
    V().tid = self->tid;
    if (V().stopping) {
      pl::process::LeaveThread();
      return;
    }
  }
  RunJobs();
  QMSG q;
  while (WinGetMsg(hab, &q, 0, 0, 0)) {
    if (!q.hwnd && q.msg == kWakeMessage) RunJobs();
    else if (IsEscDown(q)) CloseHelpWindow(q.hwnd);
    else WinDispatchMsg(hab, &q);
  }
  pl::process::LeaveThread();  // its windows go with it
}

void Queue(Job job) {
  TID tid;
  {
    std::lock_guard<std::mutex> lock(V().mutex);
    if (V().stopping) return;
    V().jobs.push_back(std::move(job));
    V().pending++;
    if (!V().thread) V().thread = std::make_unique<std::thread>(ViewerMain);
    tid = V().tid;
  }
  if (tid) WinPostQueueMsg(WinQueryQueueHandle(tid), kWakeMessage, 0, 0);
}

}  // namespace

void Show(const ShowRequest& request) { Queue({false, request}); }

void Forget(uintptr_t instance) {
  {
    std::lock_guard<std::mutex> lock(V().mutex);
    if (!V().thread) return;  // nothing was ever shown
  }
  Job job;
  job.forget = true;
  job.show.instance = instance;
  Queue(std::move(job));
}

void Stop() {
  std::unique_ptr<std::thread> thread;
  TID tid = 0;
  {
    std::lock_guard<std::mutex> lock(V().mutex);
    thread = std::move(V().thread);
    V().stopping = true;  // a thread not yet at its queue ends when it gets there
    tid = V().tid;
  }
  if (thread) {
    if (tid) WinPostQueueMsg(WinQueryQueueHandle(tid), WM_QUIT, 0, 0);
    thread->join();
  }
  std::lock_guard<std::mutex> lock(V().mutex);
  V().jobs.clear();
  V().states.clear();
  V().pending = 0;
  V().tid = 0;
  V().stopping = false;
}

bool Busy() {
  std::lock_guard<std::mutex> lock(V().mutex);
  return V().pending > 0;
}

std::vector<State> States() {
  std::lock_guard<std::mutex> lock(V().mutex);
  std::vector<State> out;
  for (auto& entry : V().states) out.push_back(entry.second);
  return out;
}

}  // namespace viewer
}  // namespace pl::help
