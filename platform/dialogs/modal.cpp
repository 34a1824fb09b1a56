/*
 * Runs modal dialogs by dispatching the calling thread's messages until a caller's predicate
 * holds, and gives dialog frames their Enter, Esc and close behaviour. RunModalFor disables the
 * owner around the loop, while DialogFrameProc, installed by subclassing, turns keys and WM_CLOSE
 * into clicks on the dialog's own buttons. The nesting depth is counted per thread and copied into
 * the kernel's thread object.
 */
#include "platform/dialogs/modal.h"

#include "platform/controls/pmcontrols.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/desktop_state.h"
#include "platform/desktop/frame.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/thread/kernel.h"
#include "platform/win/ievent.h"
#include "platform/win/window_table.h"

namespace pl::dialogs {

namespace {

thread_local int t_modalDepth = 0;

HWND ChildWithStyle(HWND dialog, ULONG styleBit) {
  pl::desktop::Locked lock;
  auto w = pl::win::Find(dialog);
  if (!w) return 0;
  // The low four style bits are compared as a whole, so another kind of button carrying the same
  // flag does not match. Disabled buttons do match; the caller tests for that.
  for (HWND c : w->children)
    if (auto cw = pl::win::Find(c); cw && cw->className == WC_BUTTON && (cw->style & styleBit) && (cw->style & 0xF) == BS_PUSHBUTTON)
      return c;
  return 0;
}

bool DialogKey(HWND dialog, MPARAM mp1, MPARAM mp2) {
  USHORT flags = SHORT1FROMMP(mp1);
  // Releases are passed over so that one keystroke acts once, on the way down.
  if ((flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY)) return false;
  USHORT vk = SHORT2FROMMP(mp2);
  if (vk == IKeyboardEvent::esc) {
    ApplyCancelRule(dialog);
    return true;
  }
  if (vk == IKeyboardEvent::enter || vk == IKeyboardEvent::newLine) {
    PressDefaultButton(dialog);
    return true;
  }
  return false;
}

// The frame procedure a dialog's frame passes on to: the frame class's.
PFNWP FrameClassProc() {
  const pl::win::WindowClass* cls = pl::win::FindClass(WC_FRAME);
  return cls ? cls->proc : nullptr;
}

}  // namespace

MRESULT DialogFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CHAR:
      if (DialogKey(hwnd, mp1, mp2)) return MRFROMLONG(TRUE);
      break;
    case WM_CLOSE:
      ApplyCancelRule(hwnd);
      return 0;
  }
  PFNWP frame = FrameClassProc();
  return frame ? frame(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

HWND CreateDialogFrameWindow(HWND parent, HWND owner, ULONG frameFlags, ULONG style, ULONG id, const std::string& title,
                             const pl::Rect& rect) {
  // Created hidden even when WS_VISIBLE is asked for, so the frame first shows with the dialog
  // procedure already in place.
  HWND hwnd = pl::desktop::CreateFrame(parent, owner, frameFlags, style & ~WS_VISIBLE, id, title, rect, true);
  if (!hwnd) return 0;
  WinSubclassWindow(hwnd, DialogFrameProc);
  if (style & WS_VISIBLE) WinShowWindow(hwnd, TRUE);
  return hwnd;
}

bool RunModalLoop(const std::function<bool()>& done) {
  HAB hab = WinInitialize(0);
  QMSG q;
  ++t_modalDepth;
  // Takes the count back on every way out of the function, an exception included.
  struct Depth {
    ~Depth() { --t_modalDepth; }
  } depth;
  if (auto self = pl::kernel::Current()) self->modalDepth = t_modalDepth;
  // The predicate is tested before the first message is fetched, so one that already holds
  // dispatches nothing.
  while (!done()) {
    if (!WinGetMsg(hab, &q, 0, 0, 0)) {
      auto self = pl::kernel::Current();
      if (self) WinPostQueueMsg(WinQueryQueueHandle(self->tid), WM_QUIT, q.mp1, q.mp2);
      return false;
    }
    WinDispatchMsg(hab, &q);
  }
  // The guard has not run yet, so this loop is still counted: a loop at depth 2 stores 2 - 1 = 1
  // for the one around it.
  if (auto self = pl::kernel::Current()) self->modalDepth = t_modalDepth - 1;
  return true;
}

HWND FirstTabStop(HWND dialog) {
  pl::desktop::Locked lock;
  auto w = pl::win::Find(dialog);
  if (!w) return 0;
  // Children are kept top first; the template's first control is the bottom one.
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
    if (auto c = pl::win::Find(*it); c && (c->style & WS_TABSTOP) && c->enabled && c->visible) return *it;
  return 0;
}

bool RunModalFor(HWND dialog, HWND owner, const std::function<bool()>& done) {
  // An owner that was already disabled, say by an outer modal dialog, is left alone here and is
  // not enabled afterwards.
  bool ownerWasEnabled = owner && WinIsWindowEnabled(owner);
  if (ownerWasEnabled) WinEnableWindow(owner, FALSE);
  WinSetActiveWindow(HWND_DESKTOP, dialog);
  // A dialog that has not put the focus on one of its controls opens with it on the first tab
  // stop, so the user can type at once.
  if (WinQueryFocus(HWND_DESKTOP) == dialog)
    if (HWND first = FirstTabStop(dialog)) WinSetFocus(HWND_DESKTOP, first);
  bool ended = RunModalLoop(done);
  // The owner may have been destroyed by a message dispatched in the loop.
  if (ownerWasEnabled && WinIsWindow(0, owner)) {
    WinEnableWindow(owner, TRUE);
    WinSetActiveWindow(HWND_DESKTOP, owner);
  }
  return ended;
}

void SetCancelButton(HWND dialog, ULONG id) {
  pl::desktop::Locked lock;
  auto w = pl::win::Find(dialog);
  if (auto* f = w ? pl::desktop::FrameDataOf(*w) : nullptr) f->cancelId = id;
}

void ApplyCancelRule(HWND dialog) {
  ULONG id = DID_CANCEL;
  {
    // The lock covers only the lookup; it is released before the click is sent, because that runs
    // window procedures.
    pl::desktop::Locked lock;
    auto w = pl::win::Find(dialog);
    auto* f = w ? pl::desktop::FrameDataOf(*w) : nullptr;
    if (f && f->cancelId) id = f->cancelId;
  }
  HWND button = WinWindowFromID(dialog, id);
  if (button) {
    if (WinIsWindowEnabled(button)) WinSendMsg(button, BM_CLICK, 0, 0);
    return;  // a disabled cancel button: nothing happens
  }
  WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
}

void PressDefaultButton(HWND dialog) {
  HWND button = ChildWithStyle(dialog, BS_DEFAULT);
  if (button && WinIsWindowEnabled(button)) WinSendMsg(button, BM_CLICK, 0, 0);
}

int ModalDepth() { return t_modalDepth; }

}  // namespace pl::dialogs
