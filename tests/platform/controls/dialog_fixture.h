// A dialog of the tests' own on thread 1: the test builds its controls there, the thread then
// runs its messages, and the test drives it through the driver as a user would. Notices and
// commands that reach the dialog are recorded.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/iclui.h"
#include "platform/os2.h"
#include "platform/testdrv/controls_access.h"
#include "support/session.h"

namespace controlstest {

// WM_CONTROL and WM_COMMAND as the dialog saw them.
struct Notice {
  ULONG id;
  USHORT code;
  bool operator==(const Notice&) const = default;
};

inline constexpr ULONG kRunOnThread = WM_USER + 1;
inline constexpr ULONG kDialogId = 100;

// A handler that records and answers the dialog's messages; it lives on the stack of thread 1.
class Recorder : public IHandler {
 public:
  Boolean dispatchHandlerEvent(IEvent& e) override {
    if (e.eventId() == kRunOnThread) {
      (*reinterpret_cast<std::function<void()>*>(e.parameter1().value()))();
      return true;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    switch (e.eventId()) {
      case WM_CONTROL:
        notices_.push_back({e.parameter1().number1(), e.parameter1().number2()});
        return false;
      case WM_COMMAND:
        commands_.push_back(e.parameter1().number1());
        return true;
      case WM_HELP:
        helps_.push_back(e.parameter1().number1());
        return true;
    }
    return false;
  }
  std::vector<Notice> notices() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return notices_;
  }
  std::vector<ULONG> commands() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
  }
  std::vector<ULONG> helps() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return helps_;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    notices_.clear();
    commands_.clear();
    helps_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Notice> notices_;
  std::vector<ULONG> commands_, helps_;
};

class DialogRun {
 public:
  // Makes the controls on thread 1; what it keeps (Keep) lives until the dialog ends.
  using Build = std::function<void(DialogRun& run, IFrameWindow& dialog)>;

  // The dialog is a visible frame with a title and a dialog border, 600 x 460 at (40, 40).
  explicit DialogRun(Build build, pl::testdrv::Options options = {}) {
    driver_ = test::StartSession(
        [this, build] {
          IFrameWindow dialog("Controls", IResourceId(kDialogId),
                              IFrameWindow::titleBar | IFrameWindow::systemMenu | IFrameWindow::dialogBorder |
                                  IFrameWindow::dialogBackground);
          dialog.moveSizeTo(IRectangle(IPoint(40, 40), ISize(600, 460)));
          recorder_.handleEventsFor(&dialog);
          dialog_ = dialog.handle();
          build(*this, dialog);
          dialog.show();
          dialog.setFocus();
          IApplication::current().run();
          kept_.clear();
          recorder_.stopHandlingEventsFor(&dialog);
          return 0;
        },
        options);
    driver_->WaitIdle();
    controls_ = std::make_unique<pl::testdrv::ControlsAccess>(*driver_);
  }

  ~DialogRun() { End(); }

  void End() {
    if (!driver_ || ended_) return;
    ended_ = true;
    WinPostMsg(dialog_, WM_QUIT, 0, 0);
    driver_->WaitForExit();
  }

  template <class T>
  T& Keep(std::unique_ptr<T> object) {
    T& ref = *object;
    kept_.push_back(std::shared_ptr<T>(std::move(object)));
    return ref;
  }

  pl::testdrv::Driver& driver() { return *driver_; }
  pl::testdrv::ControlsAccess& controls() { return *controls_; }
  Recorder& recorder() { return recorder_; }
  HWND dialog() const { return dialog_; }
  HWND control(ULONG id) const { return WinWindowFromID(dialog_, id); }

  // Runs fn on the dialog's thread (a request from the thread that owns the controls) and
  // waits until the program is idle again.
  void OnDialogThread(std::function<void()> fn) {
    WinPostMsg(dialog_, kRunOnThread, MPFROMP(&fn), 0);
    driver_->WaitIdle();
  }

 private:
  std::unique_ptr<pl::testdrv::Driver> driver_;
  std::unique_ptr<pl::testdrv::ControlsAccess> controls_;
  Recorder recorder_;
  std::vector<std::shared_ptr<void>> kept_;
  HWND dialog_ = 0;
  bool ended_ = false;
};

}  // namespace controlstest
