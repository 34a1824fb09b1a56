// The pointer shapes of one window's long operations: wait, move and size, and the return to the
// pointer that was current when the object was made.
#pragma once

#include "platform/iclui.h"

class MouseOperations : public IObjectWindow {
 public:
  explicit MouseOperations(IWindow* window);
  ~MouseOperations() override;

  void EnableClockPointer(HWND hwnd);
  void EnableMovePointer(HWND hwnd);
  void EnableSizePointer(HWND hwnd);
  void RestoreDefaultPointer();

 private:
  void SetIfShowing(HWND hwnd, HPOINTER pointer);

  IWindow* pWindow;
  HPOINTER hptrDefault;
  HPOINTER hptrCurrent;
  HPOINTER hptrWait;
  HPOINTER hptrMove;
  HPOINTER hptrSize;
};
