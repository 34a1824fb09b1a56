// The in-process test driver: runs the program on the headless desktop as thread 1, and lets a
// test find windows, read their state, inject input, answer message boxes, step the virtual
// clock, capture stdout and stderr and snapshot pixels. Every call is thread-safe and
// synchronous with the desktop; the test runs on its own thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/config.h"
#include "platform/base/geometry.h"
#include "platform/dialogs/msgbox.h"
#include "platform/dialogs/pmtrack.h"
#include "platform/entry/program_entry.h"
#include "platform/gpi/gpi_testing.h"
#include "platform/help/ihelp.h"
#include "platform/thread/process_internal.h"
#include "platform/tone/tone.h"

namespace pl::testdrv {

struct Options {
  int32_t width = 1024;
  int32_t height = 768;
  uint32_t colors = 256;
  bool manualClock = false;          // true: only Advance() moves the clock
  bool realClock = false;            // true: the real clock, as the program runs outside tests
  std::string programPath;           // reported as the program's own path (its directory holds TAVENO.INI)
  std::string lockDirectory;         // system-wide semaphore names; empty: the program's directory
  bool systemLockDirectory = false;  // true: where the program itself puts them (lockDirectory unused)
  std::map<char, std::string> drives;  // drive letters beyond C: (C: is the home directory unless given)
  pl::config::FontMetricsOverride fontMetrics;
  int64_t exitWaitMs = 10000;        // the bound of the layer's thread waits
  bool captureOutput = true;         // stdout and stderr captured (and still echoed)
  // The desktop shown on the X display of DISPLAY too (its text drawn as on a user's screen),
  // for screenshots under Xvfb; input still comes from the driver.
  bool x11 = false;
  // Runs after the layer is reset and before the program starts: the place to inject faults.
  std::function<void()> beforeProgram;
};

struct WindowInfo {
  HWND hwnd = 0;
  ULONG id = 0;
  std::string className;
  std::string text;
  pl::Rect rect;  // desktop coordinates
  HWND parent = 0, owner = 0;
  TID tid = 0;
  bool visible = false, showing = false, enabled = false, minimized = false, maximized = false, flashing = false;
  bool active = false, focus = false;
};

struct ThreadInfo {
  TID tid;
  std::string name;
  int priorityClass;
  int priorityLevel;
  bool ended;
  bool program;
};

class Driver {
 public:
  explicit Driver(const Options& options = Options());
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // Runs the program's entry on thread 1 with argv[0] = the program path.
  void Start(ProgramEntry entry);
  // Waits until every program thread is blocked with nothing due; in auto clock mode it moves
  // through sleeps and timers up to `virtualLimitMs` from now. False on the real-time timeout.
  bool WaitIdle(int64_t virtualLimitMs = 60000, int realTimeoutMs = 30000);
  // Waits (as WaitIdle does, repeatedly) until pred() holds.
  bool WaitUntil(const std::function<bool()>& pred, int64_t virtualLimitMs = 60000, int realTimeoutMs = 30000);
  // Waits for the program to end (its entry returned or DosExit) and every program thread to
  // end; then the session's result. Ends the session by force after the timeout.
  pl::process::SessionResult WaitForExit(int realTimeoutMs = 30000);
  bool Exited() const;

  // Clock.
  void Advance(int64_t ms);  // lets the threads run at each deadline on the way
  int64_t Now() const;

  // Windows.
  std::vector<HWND> Windows() const;
  HWND FindById(ULONG id, HWND parent = 0) const;
  HWND FindByTitle(const std::string& title) const;
  HWND FindByClass(const std::string& className) const;
  std::optional<WindowInfo> Info(HWND hwnd) const;
  std::string Text(HWND hwnd) const;
  bool IsMenuItemEnabled(HWND frame, USHORT item) const;

  // Input, as a user gives it.
  void MoveTo(int32_t x, int32_t y);
  void Click(int32_t x, int32_t y, int button = 1, unsigned mods = 0);
  void DoubleClick(int32_t x, int32_t y, int button = 1);
  void ClickWindow(HWND hwnd, int button = 1);  // at its centre
  void Key(unsigned virtualKey, unsigned mods = 0);
  void Char(char c, unsigned mods = 0);
  void Type(const std::string& text);
  bool ChooseMenuItem(HWND frame, USHORT item);   // clicks the item on the frame's menu bar
  // A button pressed or released where the pointer is; the pointer moved by (dx, dy).
  void Button(int button, bool down);
  void MoveBy(int32_t dx, int32_t dy);
  POINTL PointerPos() const;

  // The pop-up menu open for an owner window: its handle, its items' states, a click on an item.
  HWND OpenPopup(HWND owner) const;
  std::optional<bool> IsPopupItemEnabled(HWND owner, USHORT item) const;
  bool ChoosePopupItem(HWND owner, USHORT item);
  std::optional<pl::Rect> PopupItemRect(HWND owner, USHORT item) const;  // desktop coordinates

  // The running tracking rectangle (window coordinates), if any, and waits for it to start or
  // end. A script drives it with MoveBy, Button, Key and Drag.
  std::optional<pl::dialogs::TrackingState> Tracking() const;
  bool WaitForTracking(bool running = true);
  // Drags with button 1 from where the pointer is by (dx, dy) in a few moves, and releases.
  void DragBy(int32_t dx, int32_t dy);
  bool PressButton(HWND dialog, ULONG id);        // clicks the control of that id
  void CloseFromHost();                           // the X11 window's close button

  // Message boxes.
  std::vector<pl::dialogs::MessageBoxRecord> MessageBoxes() const;
  std::optional<pl::dialogs::MessageBoxRecord> OpenMessageBox() const;
  bool AnswerMessageBox(ULONG mbid = MBID_OK);  // the most recent open box

  // Recorders.
  std::vector<pl::tone::ToneRecord> Tones() const;
  std::vector<pl::help::HelpRequest> HelpRequests() const;
  std::string Stdout() const;
  std::string Stderr() const;
  std::string LayerLog() const;

  // Pixels.
  std::vector<uint32_t> DesktopPixels() const;  // rows bottom-up, 0x00RRGGBB
  uint32_t PixelAt(int32_t x, int32_t y) const;
  // The desktop as presented: the framebuffer with the tracking frame drawn over it.
  std::vector<uint32_t> ComposedPixels() const;
  bool SavePng(const std::string& path, HWND hwnd = 0) const;  // the desktop or one window

  // The clipboard's bitmap (size, pels, colour table); nothing when the clipboard is empty.
  std::optional<pl::gpi::testing::BitmapContents> ClipboardBitmap() const;

  std::vector<ThreadInfo> Threads() const;
  // The messages of one window that no handler consumed, from now on.
  void RecordDefaultProcessing(HWND hwnd);
  std::vector<ULONG> DefaultProcessed() const;
  const Options& options() const { return options_; }

 private:
  struct Capture;
  Options options_;
  std::unique_ptr<Capture> capture_;
  bool started_ = false;
  bool finished_ = false;
  // The window the last injected press went to: the next press waits until it has let go of
  // the pointer, as a user's next click follows the release of the last.
  HWND pressed_ = 0;
  void AwaitRelease();
};

}  // namespace pl::testdrv
