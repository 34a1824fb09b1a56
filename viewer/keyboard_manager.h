// Turns function keys (and, in image windows, accelerator letters) into events posted to the
// window it serves; the window acts on them in its own handler.
#pragma once

#include "platform/iclui.h"

enum HOT_KEY : BYTE {
  HOT_KEY_NONE = 0,
  HOT_KEY_F2 = 1,
  HOT_KEY_F3 = 2,
  HOT_KEY_F4 = 3,
  HOT_KEY_F5 = 4,
  HOT_KEY_F6 = 5,
  HOT_KEY_F7 = 6,
  HOT_KEY_F8 = 7,
  HOT_KEY_F9 = 8,
  HOT_KEY_F11 = 10,
  HOT_KEY_F12 = 11,
  HOT_KEY_F13 = 12,
  HOT_KEY_F14 = 13,
  HOT_KEY_F15 = 14,
  HOT_KEY_F16 = 15,
  HOT_KEY_F17 = 16,
  HOT_KEY_F18 = 17,
  HOT_KEY_F19 = 18,
};

enum WINDOW_TYPE_OBJECT : BYTE {
  IMAGE_WINDOW_TYPE = 0,
  CONTROL_PANEL_TYPE = 1,
  MOSAIC_WINDOW_TYPE = 3,
};

class KeyboardManager : public IObjectWindow, public IKeyboardHandler {
 public:
  KeyboardManager(IWindow* window, WINDOW_TYPE_OBJECT type);
  ~KeyboardManager() override;

 protected:
  Boolean key(IKeyboardEvent& event) override;

 private:
  IWindow* pWindow;
  WINDOW_TYPE_OBJECT bType;
};
