// The configuration dialog: the four working directories and the invert flag.
#pragma once

#include "platform/iclui.h"

class ConfigurationWindow {
 public:
  explicit ConfigurationWindow(IWindow* owner);
  ~ConfigurationWindow();

 private:
  IWindow* pOwner;
};
