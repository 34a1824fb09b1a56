/*
 * Puts the layer into its starting state for one run and starts the backend that presents the
 * desktop. BeginSession opens the run in the process module, then has ResetLayer clear what the
 * last run left behind and register the window classes afresh. RunProgram shows the order around
 * it: the desktop size is chosen before the session begins, and the backend starts after it. The
 * choice between headless and X11 rests on the shared settings in config::Get().
 */
#include "platform/session/session.h"

#include <cstdio>

#include "platform/backend/backend.h"
#include "platform/base/config.h"
#include "platform/clipboard/clipboard_internal.h"
#include "platform/controls/pmcontrols.h"
#include "platform/desktop/desktop_internal.h"
#include "platform/desktop/desktop_state.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/desktop/frame.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/dialogs/modal.h"
#include "platform/dialogs/msgbox.h"
#include "platform/resources/resources.h"
#include "platform/fs/file.h"
#include "platform/fs/pmfile.h"
#include "platform/gpi/gpi_testing.h"
#include "platform/help/ihelp.h"
#include "platform/help/viewer.h"
#include "platform/menus/pmmenu.h"
#include "platform/print/print_testing.h"
#include "platform/thread/memory_internal.h"
#include "platform/thread/process_internal.h"
#include "platform/thread/semaphores_internal.h"
#include "platform/tone/alsa_player.h"
#include "platform/tone/tone.h"
#include "platform/win/pmwin.h"
#include "platform/win/window_table.h"

namespace pl::dialogs {
void RegisterMessageBoxClasses();
}
namespace pl::desktop {
void RegisterFrameControlClasses();
}

namespace pl::session {

namespace {
// Windows of this class have no behaviour of their own: each message gets the default handling.
MRESULT ObjectProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(hwnd, msg, mp1, mp2); }
}  // namespace

void ResetLayer(kernel::ClockMode mode) {
  help::viewer::Stop();  // the last session's viewer thread ends before its tables go
  kernel::ResetForSession(mode);
  kernel::SetWindows(&desktop::KernelWindows());
  win::ResetForSession();
  gpi::testing::ResetForSession();
  clipboard::ResetForSession();
  desktop::ResetForSession();
  res::ResetForSession();
  dialogs::ResetForSession();
  help::ResetForSession();
  tone::ClearTones();
  dialogs::ClearMessageBoxes();
  sem::ResetForSession();
  memory::ResetFaults();
  fault::ClearWriteFault();
  fs::ResetForSession();
  print::testing::ResetForSession();

  // Registration follows the resets, so the classes go into the new session's tables.
  desktop::RegisterFrameClass();
  desktop::RegisterFrameControlClasses();
  menus::RegisterMenuClass();
  controls::RegisterControlClasses();
  dialogs::RegisterMessageBoxClasses();
  // The final 16 reserves that many bytes of window data in each window of the class.
  WinRegisterClass(0, "#pl_object", ObjectProc, 0, 16);
}

void BeginSession(bool inProcess, kernel::ClockMode mode) {
  process::BeginRun(inProcess);
  ResetLayer(mode);
}

void ChooseDesktopSize() {
  config::Settings& cfg = config::Get();
  int32_t width = 0, height = 0;
  // The tests run left to right, so X11 is asked for its work area only when the run has a display
  // and no size was given. If it has no answer, the configured size stands.
  if (cfg.headless || cfg.desktopGiven || !backend::X11WorkArea(width, height)) return;
  const config::DesktopSize size = config::FitDesktop(width, height);
  cfg.desktopWidth = size.width;
  cfg.desktopHeight = size.height;
}

bool StartBackend() {
  // Headless runs leave here, before the tone player is started.
  if (config::Get().headless) return backend::StartHeadless();
  if (!backend::StartX11()) return false;
  tone::StartAlsaPlayer("default");  // a run on a display plays its tones too
  return true;
}

}  // namespace pl::session
