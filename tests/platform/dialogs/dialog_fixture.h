// Shared helpers of the dialog tests: a stand-in control class of the tests' own, handlers that
// record what reached a dialog, and a test template.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/controls/pmcontrols.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/iclui.h"
#include "platform/os2.h"
#include "support/session.h"

namespace dlgtest {

// A control class of the tests' own: it keeps the first four bytes of its creation data as a
// window word and answers kStandInQuery with them, so tests see what the template handed over.
inline constexpr char kStandInClass[] = "test_stand_in";
inline constexpr ULONG kStandInQuery = 0x0F01;

inline MRESULT StandInProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: {
      ULONG data = 0;
      if (const void* p = PVOIDFROMMP(mp1)) std::memcpy(&data, p, sizeof data);
      WinSetWindowULong(hwnd, QWL_USER, data);
      return 0;
    }
    case kStandInQuery:
      return WinQueryWindowULong(hwnd, QWL_USER);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

inline void RegisterStandInClass() { WinRegisterClass(0, kStandInClass, StandInProc, 0, 4); }

// Records the commands that reach a frame and dismisses it on those it is told to.
class CommandLog : public ICommandHandler {
 public:
  explicit CommandLog(IFrameWindow& frame, std::vector<unsigned long> dismissOn = {})
      : frame_(frame), dismissOn_(std::move(dismissOn)) {
    handleEventsFor(&frame_);
  }
  ~CommandLog() override { stopHandlingEventsFor(&frame_); }
  std::vector<unsigned long> commands() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
  }

 protected:
  Boolean command(ICommandEvent& e) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      commands_.push_back(e.commandId());
    }
    for (unsigned long id : dismissOn_)
      if (id == e.commandId()) frame_.dismiss(id);
    return true;
  }

 private:
  IFrameWindow& frame_;
  std::vector<unsigned long> dismissOn_;
  mutable std::mutex mutex_;
  std::vector<unsigned long> commands_;
};

// The tests' own dialog: a title, a static text, a stand-in control and OK and Cancel buttons
// at known places; Cancel (id 2216, not DID_CANCEL) is the flagged cancel button.
inline constexpr ULONG kTestDialogId = 4001;
inline constexpr ULONG kOkId = 2212;
inline constexpr ULONG kCancelId = 2216;
inline constexpr ULONG kStaticId = 2201;
inline constexpr ULONG kStandInId = 2202;

inline pl::dialogs::DialogTemplate TestTemplate() {
  using pl::dialogs::ControlTemplate;
  pl::dialogs::DialogTemplate t;
  t.title = "Test Dialog";
  t.x = 40;
  t.y = 60;
  t.cx = 280;  // 490 x 380 pels, the size of template 1004
  t.cy = 190;
  t.frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
  t.presParams = {{PP_BACKGROUNDCOLOR, 0x008080}};
  ControlTemplate label{WC_STATIC, kStaticId, "Initial Image File Location", 10, 125, 130, 8, SS_TEXT | DT_LEFT};
  label.presParams = {{PP_FOREGROUNDCOLOR, 0x000080}};
  ControlTemplate standIn{kStandInClass, kStandInId, "stand-in", 145, 125, 120, 8, WS_TABSTOP};
  standIn.controlData = pl::dialogs::ControlData(ULONG(0xC0FFEE));
  ControlTemplate ok{WC_BUTTON, kOkId, "Continue", 40, 10, 45, 13, BS_PUSHBUTTON | WS_TABSTOP};
  ok.isDefault = true;
  ControlTemplate cancel{WC_BUTTON, kCancelId, "Cancel", 150, 10, 45, 13, BS_PUSHBUTTON | WS_TABSTOP};
  cancel.isCancel = true;
  t.controls = {label, standIn, ok, cancel};
  return t;
}

// Waits until the window of `id` on the desktop shows.
inline HWND WaitForShowing(pl::testdrv::Driver& d, ULONG id) {
  HWND found = 0;
  d.WaitUntil([&] {
    found = d.FindById(id, HWND_DESKTOP);
    auto info = found ? d.Info(found) : std::nullopt;
    return info && info->visible;
  });
  return found;
}

}  // namespace dlgtest
