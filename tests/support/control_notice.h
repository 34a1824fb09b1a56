// A control's notice raised as the control raises it: sent to the control first, which passes
// it on to its owner.
#pragma once

#include "platform/os2.h"

namespace test {

inline void RaiseNoticeOf(HWND dialog, ULONG id, USHORT code) {
  HWND control = WinWindowFromID(dialog, id);
  WinSendMsg(control, WM_CONTROL, MPFROM2SHORT(int(id), code), MPFROMHWND(control));
}

}  // namespace test
