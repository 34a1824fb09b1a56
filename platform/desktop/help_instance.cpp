// Help instances associated with frames.
#include "platform/desktop/help_instance.h"

#include <map>
#include <mutex>

#include "platform/win/pmwin.h"

namespace pl::desktop {

namespace {

// Maps frames to help instances under one mutex and passes a help request to the nearest instance
// found along the owner chain. The map stores plain pointers and owns none of them, so an instance
// must be removed with ForgetHelpInstance before it is destroyed.
struct Associations {
  std::mutex mutex;
  std::map<HWND, HelpInstance*> byFrame;
};

Associations& A() {
  static auto* a = new Associations;
  return *a;
}

}  // namespace

void AssociateHelpInstance(HWND frame, HelpInstance* instance) {
  std::lock_guard<std::mutex> lock(A().mutex);
  if (instance) A().byFrame[frame] = instance;
  else A().byFrame.erase(frame);
}

void ForgetHelpInstance(HelpInstance* instance) {
  std::lock_guard<std::mutex> lock(A().mutex);
  for (auto it = A().byFrame.begin(); it != A().byFrame.end();)
    it = it->second == instance ? A().byFrame.erase(it) : std::next(it);
}

bool RequestHelp(HWND frame) {
  HelpInstance* instance = nullptr;
  {
    std::lock_guard<std::mutex> lock(A().mutex);
    for (HWND f = frame; f && !instance; f = WinQueryWindow(f, QW_OWNER)) {
      auto it = A().byFrame.find(f);
      if (it != A().byFrame.end()) instance = it->second;
    }
  }
  // Called after the mutex is released, so the handler can change associations without a deadlock.
  return instance && instance->helpRequested(frame);
}

void ResetHelpInstances() {
  std::lock_guard<std::mutex> lock(A().mutex);
  A().byFrame.clear();
}

}  // namespace pl::desktop
