// What answers a frame's help requests. WM_HELP that no handler and no procedure took reaches
// the frame's default processing, which asks the instance associated with the frame or, failing
// that, with a frame up its owner chain. The help module implements it. Internal to the layer.
#pragma once

#include "platform/base/types.h"

namespace pl::desktop {

class HelpInstance {
 public:
  // `frame` is the frame the request reached. True when the instance took it.
  virtual bool helpRequested(HWND frame) = 0;

 protected:
  ~HelpInstance() = default;
};

void AssociateHelpInstance(HWND frame, HelpInstance* instance);  // null: the frame has none
void ForgetHelpInstance(HelpInstance* instance);                  // on every frame it had
// Asks the instance for the frame (or up its owner chain); false when none took the request.
bool RequestHelp(HWND frame);
void ResetHelpInstances();

}  // namespace pl::desktop
