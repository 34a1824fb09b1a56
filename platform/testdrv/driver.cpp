/*
 * Runs a program inside the test process as one session and lets the test wait for it, feed it
 * input and look at the outcome. Start sets up configuration, output capture, session and backend
 * in that order, then creates the main program thread on RunEntry; the destructor winds this down.
 * Waiting rests on WaitUntil, which can move virtual time on once the program's threads are
 * blocked. Input is injected without waiting for the program to handle it, though Click and
 * DoubleClick first let the last click's capture end. Kernel state is read under K().mutex, the
 * window table under desktop::Locked.
 */
#include "platform/testdrv/driver.h"

#include <png.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/backend/backend.h"
#include "platform/clipboard/clipboard_internal.h"
#include "platform/clock/clock.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/desktop_state.h"
#include "platform/desktop/frame.h"
#include "platform/help/viewer.h"
#include "platform/desktop/input.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/diag/log.h"
#include "platform/fs/path.h"
#include "platform/menus/pmmenu.h"
#include "platform/session/session.h"
#include "platform/thread/kernel.h"
#include "platform/win/ievent.h"
#include "platform/win/pmwin.h"
#include "platform/win/window_table.h"

using namespace pl::kernel;

namespace pl::testdrv {

// stdout and stderr go through pipes while a session runs: what the program writes is kept and
// still echoed to where it went before. A reader marks itself busy before it takes bytes out of
// its pipe, so that Text() can tell "all written bytes are kept" without sleeping on a guess.
struct Driver::Capture {
  // `fd` is the captured descriptor and `saved` a duplicate of where it led before. A `saved` of
  // -1 means there is nothing to restore, and a pipe[0] of -1 that there is nothing to wait for;
  // End() and Text() test for these.
  struct Stream {
    int fd = -1;
    int saved = -1;
    int pipe[2] = {-1, -1};
    std::thread reader;
    std::string text;
    bool busy = false;  // bytes are out of the pipe but not yet in `text`
  };
  Stream out, err;
  // Guards `text` and `busy` of both streams and the closing of pipe[0]. `kept` is signalled after
  // each read has been stored.
  mutable std::mutex mutex;
  mutable std::condition_variable kept;

  void Begin(Stream& s, int fd) {
    s.fd = fd;
    // Taken before fd is redirected: it is both the way back in End() and the target of the echo.
    s.saved = ::dup(fd);
    // Without a pipe, fd still leads where it did and no reader starts.
    if (::pipe(s.pipe) != 0) return;
    ::dup2(s.pipe[1], fd);
    ::close(s.pipe[1]);
    // With this copy closed, fd itself is the write end that remains in the process, so putting
    // the old descriptor back in End() brings the reader its end of file.
    s.pipe[1] = -1;
    s.reader = std::thread([this, &s] {
      char buf[4096];
      for (;;) {
        // poll waits without taking bytes, so `busy` can be raised before read empties the pipe.
        // Raising it ahead of a blocking read would make a quiet stream look busy all the time.
        pollfd p{s.pipe[0], POLLIN, 0};
        if (::poll(&p, 1, -1) < 0 && errno == EINTR) continue;
        {
          std::lock_guard<std::mutex> lock(mutex);
          s.busy = true;
        }
        ssize_t n = ::read(s.pipe[0], buf, sizeof buf);
        {
          // Storing the bytes and clearing `busy` under one lock means Text() cannot see an empty
          // pipe and an idle reader while bytes are still missing from `text`.
          std::lock_guard<std::mutex> lock(mutex);
          if (n > 0) s.text.append(buf, static_cast<size_t>(n));
          s.busy = false;
        }
        kept.notify_all();
        if (n <= 0) break;
        // The echo is written without the lock, so a slow terminal does not hold up Text().
        ssize_t ignored = ::write(s.saved, buf, static_cast<size_t>(n));
        (void)ignored;
      }
    });
  }

  // Everything written to the stream so far, once the reader has kept it. The bound is for a
  // reader that never runs again: a loaded machine under a sanitizer can hold one back for
  // well over a second, while the wait normally ends at once.
  std::string Text(const Stream& s, FILE* stream) const {
    // Bytes still in the C library's buffer are not in the pipe yet, and the wait below could not
    // see them.
    std::fflush(stream);
    std::unique_lock<std::mutex> lock(mutex);
    kept.wait_for(lock, std::chrono::seconds(30), [&] {
      int pending = 0;
      // FIONREAD gives the number of unread bytes. If the reader has just taken 12 bytes but not
      // stored them, pending is 0 while `busy` is true, and the wait goes on.
      return s.pipe[0] < 0 || (::ioctl(s.pipe[0], FIONREAD, &pending) == 0 && pending == 0 && !s.busy);
    });
    return s.text;
  }

  // The order matters: restoring fd closes the write end, the reader then drains what is left and
  // meets end of file, and only then can it be joined. Joining first would wait for a reader that
  // has no reason to stop.
  void End(Stream& s) {
    if (s.saved < 0) return;
    ::dup2(s.saved, s.fd);  // closes the pipe's write end held by the fd
    if (s.reader.joinable()) s.reader.join();
    {
      // Text() after the end reads what was kept, not a closed (or reused) descriptor.
      std::lock_guard<std::mutex> lock(mutex);
      ::close(s.pipe[0]);
      s.pipe[0] = -1;
    }
    ::close(s.saved);
    s.saved = -1;
  }
};

namespace {

// Carries the entry and its arguments to the new thread. Start allocates it and RunEntry owns and
// frees it; the strings must outlive the entry because argv points into them.
struct EntryBlock {
  ProgramEntry entry;
  std::vector<std::string> args;
};

void RunEntry(uintptr_t param) {
  std::unique_ptr<EntryBlock> block(reinterpret_cast<EntryBlock*>(param));
  std::vector<char*> argv;
  for (auto& a : block->args) argv.push_back(a.data());
  // argv ends with a null pointer, as a C main expects; argc below does not count it.
  argv.push_back(nullptr);
  int rc = 0;
  pl::process::RunGuarded([&] { rc = block->entry(static_cast<int>(block->args.size()), argv.data()); });
  pl::process::RecordExit(rc);
  // The threads still running are told to quit, as when a process's main returns.
  std::vector<TID> others;
  {
    // The ids are collected under the lock and the messages posted after it is released, so no
    // window call runs with the kernel's mutex held.
    std::lock_guard<std::mutex> lock(K().mutex);
    for (auto& [tid, t] : K().threads)
      if (t->program && tid != 1 && t->state != State::Ended) others.push_back(tid);
  }
  for (TID tid : others) WinPostQueueMsg(WinQueryQueueHandle(tid), WM_QUIT, 0, 0);
}

using Clock = std::chrono::steady_clock;

}  // namespace

Driver::Driver(const Options& options) : options_(options), capture_(std::make_unique<Capture>()) {}

Driver::~Driver() {
  // WaitForExit sets finished_, so a test that has already waited for the end skips this.
  if (started_ && !finished_) {
    // A test that ends early still ends its program: ask every thread to stop.
    pl::kernel::SetTerminating();
    WaitForExit(10000);
  }
  // Threads that ended are joined, so none is still in its last clean-up when the next session
  // starts or the test process ends.
  pl::process::ReapEndedThreads(true);
  // The help viewer runs on a layer thread of its own; it ends with the driver's session.
  if (started_) pl::help::viewer::Stop();
  if (started_ && options_.x11) pl::process::StopBackend();
  // The capture ends after the threads, the viewer and the backend have stopped, so what they
  // write on the way out still passes through the pipes.
  if (started_ && options_.captureOutput) {
    // Buffered bytes must reach the pipe before End() puts the old descriptor back, or they would
    // be missing from the kept text.
    std::fflush(stdout);
    std::fflush(stderr);
    capture_->End(capture_->out);
    capture_->End(capture_->err);
  }
  pl::log::CaptureToMemory(false);
}

void Driver::Start(ProgramEntry entry) {
  // The settings are shared by the whole process, so what an earlier driver set has to go first.
  pl::config::Reset();
  auto& cfg = pl::config::Get();
  cfg.desktopWidth = options_.width;
  cfg.desktopHeight = options_.height;
  cfg.colorCount = options_.colors;
  cfg.headless = !options_.x11;
  cfg.monoText = !options_.x11;
  cfg.fontMetrics = options_.fontMetrics;
  cfg.programPath = options_.programPath;
  cfg.exitWaitMs = options_.exitWaitMs;
  cfg.nativePriorities = false;  // the session runs on its own clock, not the machine's load
  cfg.lockDirectory = options_.lockDirectory;
  // The system's directory is chosen by leaving the setting empty. Otherwise the first that is not
  // empty wins: the option, the program's own directory, then one under /tmp named after the
  // process id.
  if (options_.systemLockDirectory) {
    cfg.lockDirectory.clear();
  } else {
    if (cfg.lockDirectory.empty() && !options_.programPath.empty()) cfg.lockDirectory = pl::path::DirName(options_.programPath);
    if (cfg.lockDirectory.empty()) cfg.lockDirectory = "/tmp/taveno-driver-" + std::to_string(::getpid());
    ::mkdir(cfg.lockDirectory.c_str(), 0700);
  }
  pl::path::ResetDrives();
  for (auto& [letter, dir] : options_.drives) pl::path::SetDrive(letter, dir);
  pl::log::ClearCaptured();
  pl::log::CaptureToMemory(true);
  if (options_.captureOutput) {
    // What the test itself wrote earlier goes out now, so it is not captured as the program's
    // output.
    std::fflush(stdout);
    std::fflush(stderr);
    capture_->Begin(capture_->out, 1);
    capture_->Begin(capture_->err, 2);
  }
  // realClock wins over manualClock; with neither set, virtual time advances by itself while the
  // driver waits.
  pl::session::BeginSession(true, options_.realClock     ? ClockMode::Real
                                  : options_.manualClock ? ClockMode::VirtualManual
                                                         : ClockMode::VirtualAuto);
  // If X11 is asked for but does not start, the headless backend takes its place.
  if (!options_.x11 || !pl::backend::StartX11()) pl::backend::StartHeadless();
  // The test's own thread gets a place in the kernel, but not as a program thread, so it does not
  // count when the driver asks whether the program is idle.
  AttachCurrent(false, "driver");
  // The session is already reset and no program thread exists yet, so what this hook sets up is
  // neither cleared by the reset nor raced by the program.
  if (options_.beforeProgram) options_.beforeProgram();
  // RunEntry takes over this block. Its only argument is the program's name, so the entry gets an
  // argc of 1.
  auto* block = new EntryBlock{entry, {options_.programPath.empty() ? std::string("taveno") : options_.programPath}};
  pl::process::CreateProgramThread(RunEntry, reinterpret_cast<uintptr_t>(block), true, 0, "main");
  started_ = true;
}

bool Driver::WaitIdle(int64_t virtualLimitMs, int realTimeoutMs) {
  // With a predicate that never holds, WaitUntil returns at idle (false either way); the real
  // deadline tells the two apart.
  const auto start = Clock::now();
  WaitUntil([] { return false; }, virtualLimitMs, realTimeoutMs);
  return Clock::now() - start < std::chrono::milliseconds(realTimeoutMs);
}

// True once pred holds; false when the program is idle with no deadline in reach, or when real
// time runs out. Under the automatic clock at 1000 with a limit of 500, the horizon is 1500: a
// timer at 1200 moves the clock there and the loop goes on, while a timer at 1600 ends the wait
// with the clock unmoved.
bool Driver::WaitUntil(const std::function<bool()>& pred, int64_t virtualLimitMs, int realTimeoutMs) {
  const auto realDeadline = Clock::now() + std::chrono::milliseconds(realTimeoutMs);
  int64_t horizon;
  {
    std::lock_guard<std::mutex> lock(K().mutex);
    horizon = NowLocked() + virtualLimitMs;
  }
  for (;;) {
    // Called without the kernel's mutex, so pred may call functions that lock it.
    if (pred()) return true;
    std::unique_lock<std::mutex> lock(K().mutex);
    if (AllProgramThreadsBlockedLocked()) {
      int64_t next = NextDeadlineLocked();
      // A negative value means that no deadline is pending. On the other clocks the driver does
      // not move time here, and the wait ends as soon as the program is idle.
      if (K().clockMode == ClockMode::VirtualAuto && next >= 0 && next <= horizon) {
        // A deadline that has already passed must not turn the clock back.
        K().virtualNow = std::max(K().virtualNow, next);
        ProcessDueLocked();
        continue;
      }
      lock.unlock();
      // Asked once more, because the threads may have made it true between the test above and
      // their blocking.
      return pred();
    }
    // Reached only while some program thread is still running, so an idle program is not reported
    // as busy.
    if (Clock::now() >= realDeadline) {
      pl::log::Write("driver: still busy after %d ms of real time", realTimeoutMs);
      return false;
    }
    // Waiting gives up the mutex so the threads can go on. The 5 ms bound has pred tested again
    // even if nobody signals.
    K().idleCv.wait_for(lock, std::chrono::milliseconds(5));
  }
}

bool Driver::Exited() const {
  auto r = pl::process::Result();
  // The main entry's return is not enough: the other threads must have gone too.
  return r.ended && r.threadsLeft.empty();
}

pl::process::SessionResult Driver::WaitForExit(int realTimeoutMs) {
  // Up to 600000 ms, ten minutes, of virtual time may pass, so timers the program still waits for
  // can run out.
  bool done = WaitUntil([this] { return Exited(); }, 600000, realTimeoutMs);
  if (!done) {
    std::string left;
    {
      std::lock_guard<std::mutex> lock(K().mutex);
      // Indexed by the value of State, so the order of these names must follow that enum.
      static const char* kStates[] = {"running", "waiting for messages", "sleeping", "waiting", "ended"};
      for (auto& [tid, t] : K().threads)
        if (t->program && t->state != State::Ended)
          left += " " + std::to_string(tid) + " (" + t->name + ", " + kStates[static_cast<int>(t->state)] + ")";
    }
    pl::log::Write("driver: the program did not end; ending the session by force; threads:%s", left.c_str());
    pl::kernel::SetTerminating();
    // A second, shorter wait gives the threads up to 5 seconds of real time to leave after being
    // told to terminate.
    WaitUntil([] {
      auto r = pl::process::Result();
      return r.threadsLeft.empty();
    }, 600000, 5000);
  }
  finished_ = true;
  // Let the ended threads finish returning from their top-level functions.
  auto r = pl::process::Result();
  // Marked in the returned copy whenever the first wait failed, even if the threads then left.
  if (!done) r.forced = true;
  return r;
}

// Moves virtual time on by ms without jumping over a deadline. At 1000 with ms 500 and timers at
// 1200 and 1600, the clock stops at 1200, the threads woken there run, and it then goes to 1500;
// the second timer stays pending.
void Driver::Advance(int64_t ms) {
  int64_t target;
  {
    std::lock_guard<std::mutex> lock(K().mutex);
    target = NowLocked() + ms;
  }
  // Step from deadline to deadline, letting the threads run at each.
  for (;;) {
    // A limit of 0 lets the threads run until they block without moving the clock past the
    // present.
    WaitUntil([] { return false; }, 0);
    std::lock_guard<std::mutex> lock(K().mutex);
    int64_t next = NextDeadlineLocked();
    if (next < 0 || next > target) break;
    K().virtualNow = std::max(K().virtualNow, next);
    ProcessDueLocked();
  }
  {
    std::lock_guard<std::mutex> lock(K().mutex);
    K().virtualNow = std::max(K().virtualNow, target);
    ProcessDueLocked();
  }
  // Threads woken by the last step run until they block before the caller looks at the result.
  WaitUntil([] { return false; }, 0);
}

int64_t Driver::Now() const { return pl::clock::Now(); }

std::vector<HWND> Driver::Windows() const {
  std::vector<HWND> out;
  pl::desktop::Locked lock;
  pl::win::Table().forEach([&](HWND h, const std::shared_ptr<pl::win::Window>& w) {
    // A destroyed window can still be in the table, so the lookups here test for it.
    if (!w->destroyed) out.push_back(h);
  });
  return out;
}

HWND Driver::FindById(ULONG id, HWND parent) const {
  HWND found = 0;
  pl::desktop::Locked lock;
  pl::win::Table().forEach([&](HWND h, const std::shared_ptr<pl::win::Window>& w) {
    // The walk does not stop at a match; testing `found` keeps the first one. A parent of 0
    // matches windows under any parent.
    if (!found && !w->destroyed && w->id == id && (parent == 0 || w->parent == parent)) found = h;
  });
  return found;
}

HWND Driver::FindByTitle(const std::string& title) const {
  HWND found = 0;
  pl::desktop::Locked lock;
  pl::win::Table().forEach([&](HWND h, const std::shared_ptr<pl::win::Window>& w) {
    // "#1" is the frame class, so a control that happens to carry the same text is not taken.
    if (!found && !w->destroyed && w->className == "#1" && w->text == title) found = h;
  });
  return found;
}

HWND Driver::FindByClass(const std::string& className) const {
  HWND found = 0;
  pl::desktop::Locked lock;
  pl::win::Table().forEach([&](HWND h, const std::shared_ptr<pl::win::Window>& w) {
    if (!found && !w->destroyed && w->className == className) found = h;
  });
  return found;
}

std::optional<WindowInfo> Driver::Info(HWND hwnd) const {
  // Held to the end, so the fields describe the window at one moment.
  pl::desktop::Locked lock;
  auto w = pl::win::Find(hwnd);
  if (!w) return std::nullopt;
  WindowInfo i;
  i.hwnd = hwnd;
  i.id = w->id;
  i.className = w->className;
  i.text = w->text;
  // In desktop coordinates, not the parent's, so callers can add a control's own point to it
  // directly.
  i.rect = pl::desktop::DesktopRect(*w);
  i.parent = w->parent;
  i.owner = w->owner;
  i.tid = w->tid;
  i.visible = WinIsWindowVisible(hwnd);
  i.showing = WinIsWindowShowing(hwnd);
  i.enabled = w->enabled;
  i.minimized = w->minimized;
  i.maximized = w->maximized;
  i.flashing = pl::desktop::IsFlashing(hwnd);
  i.active = pl::desktop::S().active == hwnd;
  i.focus = pl::desktop::S().focus == hwnd;
  return i;
}

std::string Driver::Text(HWND hwnd) const {
  auto i = Info(hwnd);
  return i ? i->text : "";
}

bool Driver::IsMenuItemEnabled(HWND frame, USHORT item) const {
  HWND menu = WinWindowFromID(frame, FID_MENU);
  return menu && pl::menus::IsItemEnabled(menu, item);
}

void Driver::MoveTo(int32_t x, int32_t y) { pl::desktop::InjectPointerMove(x, y); }

// Input is routed when it is injected: a press injected while a control still holds the pointer
// from the last one (its release not yet handled) would go to that control.
void Driver::AwaitRelease() {
  if (pressed_) WaitUntil([this] { return WinQueryCapture(HWND_DESKTOP) != pressed_; });
  // Cleared even if the wait gave up, so one stuck capture does not delay each later click.
  pressed_ = 0;
}

void Driver::Click(int32_t x, int32_t y, int button, unsigned mods) {
  AwaitRelease();
  pl::desktop::ResetClickTracking();
  pl::desktop::InjectPointerMove(x, y);
  POINTL at{x, y};
  // Looked up before the press, which may change what lies under the pointer. TRUE asks for the
  // child window at the point rather than the top-level one.
  pressed_ = WinWindowFromPoint(HWND_DESKTOP, &at, TRUE);
  pl::desktop::InjectButton(button, true, x, y, mods);
  pl::desktop::InjectButton(button, false, x, y, mods);
}

void Driver::DoubleClick(int32_t x, int32_t y, int button) {
  AwaitRelease();
  // Reset once, before the first press, so the two presses below can count as a pair.
  pl::desktop::ResetClickTracking();
  pl::desktop::InjectPointerMove(x, y);
  pl::desktop::InjectButton(button, true, x, y);
  pl::desktop::InjectButton(button, false, x, y);
  pl::desktop::InjectButton(button, true, x, y);
  pl::desktop::InjectButton(button, false, x, y);
}

void Driver::ClickWindow(HWND hwnd, int button) {
  auto i = Info(hwnd);
  if (!i) return;
  // The rectangle is already in desktop coordinates. A window that does not exist was passed over
  // above without any input.
  Click(i->rect.x + i->rect.cx / 2, i->rect.y + i->rect.cy / 2, button);
}

void Driver::Key(unsigned virtualKey, unsigned mods) {
  pl::desktop::InjectKey(virtualKey, 0, mods, true);
  pl::desktop::InjectKey(virtualKey, 0, mods, false);
}

void Driver::Char(char c, unsigned mods) {
  // Without the cast, the byte 0xE4 would be passed as -28 where char is signed, instead of 228.
  pl::desktop::InjectKey(0, static_cast<unsigned char>(c), mods, true);
  pl::desktop::InjectKey(0, static_cast<unsigned char>(c), mods, false);
}

void Driver::Type(const std::string& text) { pl::desktop::InjectText(text); }

bool Driver::ChooseMenuItem(HWND frame, USHORT item) {
  HWND menu = WinWindowFromID(frame, FID_MENU);
  pl::Rect r;
  if (!menu || !pl::menus::ItemRect(menu, item, r)) return false;
  auto i = Info(menu);
  if (!i) return false;
  // ItemRect is relative to the menu's window. With the menu at (100, 400) and an item at (20, 4)
  // sized 60 by 20, the click goes to (150, 414).
  Click(i->rect.x + r.x + r.cx / 2, i->rect.y + r.y + r.cy / 2);
  return true;
}

// Acts wherever the pointer is and leaves the click tracking alone, so presses in quick succession
// may form a double click.
void Driver::Button(int button, bool down) {
  POINTL p = PointerPos();
  pl::desktop::InjectButton(button, down, p.x, p.y);
}

void Driver::MoveBy(int32_t dx, int32_t dy) {
  POINTL p = PointerPos();
  pl::desktop::InjectPointerMove(p.x + dx, p.y + dy);
}

POINTL Driver::PointerPos() const {
  POINTL p{0, 0};
  WinQueryPointerPos(HWND_DESKTOP, &p);
  return p;
}

HWND Driver::OpenPopup(HWND owner) const { return pl::menus::OpenPopupOf(owner); }

// No value means that there is no open popup or that it lacks the item; false means that the item
// is there but disabled.
std::optional<bool> Driver::IsPopupItemEnabled(HWND owner, USHORT item) const {
  HWND menu = OpenPopup(owner);
  pl::Rect r;
  if (!menu || !pl::menus::ItemRect(menu, item, r)) return std::nullopt;
  return pl::menus::IsItemEnabled(menu, item);
}

std::optional<pl::Rect> Driver::PopupItemRect(HWND owner, USHORT item) const {
  HWND menu = OpenPopup(owner);
  pl::Rect r;
  if (!menu || !pl::menus::ItemRect(menu, item, r)) return std::nullopt;
  auto i = Info(menu);
  if (!i) return std::nullopt;
  return r.translated(i->rect.x, i->rect.y);
}

bool Driver::ChoosePopupItem(HWND owner, USHORT item) {
  auto r = PopupItemRect(owner, item);
  if (!r) return false;
  Click(r->x + r->cx / 2, r->y + r->cy / 2);
  return true;
}

std::optional<pl::dialogs::TrackingState> Driver::Tracking() const { return pl::dialogs::CurrentTracking(); }

bool Driver::WaitForTracking(bool running) {
  return WaitUntil([&] { return Tracking().has_value() == running; });
}

void Driver::DragBy(int32_t dx, int32_t dy) {
  Button(1, true);
  constexpr int kSteps = 4;
  int32_t doneX = 0, doneY = 0;
  for (int i = 1; i <= kSteps; ++i) {
    // Positions are worked out from the whole distance and only the difference is moved, so
    // rounding does not add up: a dx of 10 gives moves of 2, 3, 2 and 3.
    const int32_t x = dx * i / kSteps, y = dy * i / kSteps;
    MoveBy(x - doneX, y - doneY);
    doneX = x;
    doneY = y;
  }
  Button(1, false);
}

bool Driver::PressButton(HWND dialog, ULONG id) {
  HWND control = WinWindowFromID(dialog, id);
  if (!control) return false;
  ClickWindow(control);
  return true;
}

void Driver::CloseFromHost() { pl::desktop::InjectHostClose(); }

std::vector<pl::dialogs::MessageBoxRecord> Driver::MessageBoxes() const { return pl::dialogs::MessageBoxes(); }

std::optional<pl::dialogs::MessageBoxRecord> Driver::OpenMessageBox() const {
  auto boxes = pl::dialogs::MessageBoxes();
  // Newest first, so a box opened on top of another is the one found.
  for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
    if (it->open) return *it;
  return std::nullopt;
}

bool Driver::AnswerMessageBox(ULONG mbid) {
  auto box = OpenMessageBox();
  // Answers through the message box module with the button's id, not with a click.
  return box && pl::dialogs::AnswerMessageBox(box->hwnd, mbid);
}

std::vector<pl::tone::ToneRecord> Driver::Tones() const { return pl::tone::Tones(); }
std::vector<pl::help::HelpRequest> Driver::HelpRequests() const { return pl::help::Requests(); }

std::string Driver::Stdout() const { return capture_->Text(capture_->out, stdout); }

std::string Driver::Stderr() const { return capture_->Text(capture_->err, stderr); }

std::string Driver::LayerLog() const { return pl::log::Captured(); }

std::vector<uint32_t> Driver::DesktopPixels() const {
  pl::desktop::Locked lock;
  return pl::desktop::S().framebuffer;
}

uint32_t Driver::PixelAt(int32_t x, int32_t y) const {
  pl::desktop::Locked lock;
  const auto& s = pl::desktop::S();
  // A point outside the desktop gives 0, which a pixel inside may hold as well.
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
  // Rows are stored one after another from the bottom: with a width of 640, the point (3, 2) is at
  // index 1283.
  return s.framebuffer[size_t(y) * s.width + x];
}

std::vector<uint32_t> Driver::ComposedPixels() const { return pl::desktop::ComposedFramebuffer(); }

bool Driver::SavePng(const std::string& path, HWND hwnd) const {
  std::vector<uint32_t> fb;
  int32_t W;
  pl::Rect area;
  {
    pl::desktop::Locked lock;
    const auto& s = pl::desktop::S();
    // Copied under the lock, so the slow work of writing the file does not hold up the desktop.
    fb = s.framebuffer;
    W = s.width;
    area = {0, 0, W, s.height};
    if (hwnd) {
      auto w = pl::win::Find(hwnd);
      if (!w) return false;
      // A window partly off the desktop is cut to the part that has pixels. If nothing is left,
      // the result is false and no file is created.
      area = Intersect(pl::desktop::DesktopRect(*w), area);
    }
  }
  if (area.empty()) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this setjmp, so a failure in the calls below also
  // ends in this clean-up. The destroy call accepts null pointers.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(area.cx), static_cast<png_uint_32>(area.cy), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(size_t(area.cx) * 3);
  // The framebuffer begins with the bottom row and a PNG with the top one: an area with y 10 and
  // height 3 is written as rows 12, 11, 10.
  for (int32_t y = area.top() - 1; y >= area.y; --y) {  // top row first
    for (int32_t x = 0; x < area.cx; ++x) {
      uint32_t p = fb[size_t(y) * W + area.x + x];
      // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x112233 becomes the bytes
      // 0x11, 0x22, 0x33.
      row[size_t(x) * 3] = static_cast<png_byte>(p >> 16);
      row[size_t(x) * 3 + 1] = static_cast<png_byte>(p >> 8);
      row[size_t(x) * 3 + 2] = static_cast<png_byte>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered data may reach the disk only at the close, so its result decides whether the file was
  // written.
  return std::fclose(f) == 0;
}

void Driver::RecordDefaultProcessing(HWND hwnd) { pl::win::RecordDefaultProcessing(hwnd); }
std::vector<ULONG> Driver::DefaultProcessed() const { return pl::win::DefaultProcessed(); }

std::optional<pl::gpi::testing::BitmapContents> Driver::ClipboardBitmap() const {
  const HBITMAP hbm = pl::clipboard::CurrentBitmap();
  if (!hbm) return std::nullopt;
  return pl::gpi::testing::ReadBitmap(hbm);
}

// A snapshot under the lock that also lists ended threads and those that are not the program's;
// the two flags tell them apart.
std::vector<ThreadInfo> Driver::Threads() const {
  std::vector<ThreadInfo> out;
  std::lock_guard<std::mutex> lock(K().mutex);
  for (auto& [tid, t] : K().threads)
    out.push_back({tid, t->name, t->priorityClass, t->priorityLevel, t->state == State::Ended, t->program});
  return out;
}

}  // namespace pl::testdrv
