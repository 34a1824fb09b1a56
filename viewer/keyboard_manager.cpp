/*
 * Maps key presses to messages posted to the window served. Virtual keys go through HotKeyOf,
 * characters are matched against a set that depends on bType, and the value travels in the second
 * message parameter. A press that is posted is reported as handled; others return false.
 */
#include "viewer/keyboard_manager.h"

#include <cctype>
#include <cstring>

#include "shell/services/taveno.h"

namespace {

// Both ranges keep the enum's gap: f5 gives 1 + 3 = HOT_KEY_F5 and f11 gives 10, while f1 and f10
// fall through to HOT_KEY_NONE.
HOT_KEY HotKeyOf(IKeyboardEvent::VirtualKey vk) {
  if (vk >= IKeyboardEvent::f2 && vk <= IKeyboardEvent::f9) return static_cast<HOT_KEY>(HOT_KEY_F2 + (vk - IKeyboardEvent::f2));
  if (vk >= IKeyboardEvent::f11 && vk <= IKeyboardEvent::f19) return static_cast<HOT_KEY>(HOT_KEY_F11 + (vk - IKeyboardEvent::f11));
  return HOT_KEY_NONE;
}

}  // namespace

KeyboardManager::KeyboardManager(IWindow* window, WINDOW_TYPE_OBJECT type) : pWindow(window), bType(type) {
  IFUNCTRACE_DEVELOP();
  if (pWindow) handleEventsFor(pWindow);
}

KeyboardManager::~KeyboardManager() {
  IFUNCTRACE_DEVELOP();
  if (pWindow) stopHandlingEventsFor(pWindow);
}

IBase::Boolean KeyboardManager::key(IKeyboardEvent& event) {
  IFUNCTRACE_DEVELOP();
  if (event.isUpTransition()) return false;
  if (event.isVirtual()) {
    HOT_KEY hk = HotKeyOf(event.virtualKey());
    bool post = false;
    switch (bType) {
      case IMAGE_WINDOW_TYPE: post = hk != HOT_KEY_F9; break;
      case CONTROL_PANEL_TYPE: post = hk == HOT_KEY_F3 || hk == HOT_KEY_F9; break;
      case MOSAIC_WINDOW_TYPE: post = true; break;
    }
    if (post) pWindow->postEvent(WM_USER_HOT_KEY, 0, hk);
    return post;
  }
  if (event.isCharacter()) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(event.character())));
    bool post = false;
    // strchr also finds the terminating zero, so a zero character must be ruled out first.
    if (bType == IMAGE_WINDOW_TYPE) post = c && std::strchr("PFTCBNRSZWG", c) != nullptr;
    if (bType == MOSAIC_WINDOW_TYPE) post = c == '1' || c == '2';
    if (post) pWindow->postEvent(WM_USER_ACCELERATOR_KEY, 0, static_cast<unsigned char>(c));
    return post;
  }
  return false;
}
