// Connects a frame to the help facility: the program's help table and its library
// "TAVENO.HLP" in the program's directory.
#pragma once

#include "platform/iclui.h"

class HelpEventHandler : public IHelpHandler {
 public:
  HelpEventHandler(IFrameWindow* frame, IBase::Boolean create);
  ~HelpEventHandler() override;

  void RegisterWithHelpHandler(IFrameWindow* frame);
  IHelpWindow* HelpWindowOf() const { return pHelpWindow; }

 private:
  IHelpWindow* pHelpWindow = nullptr;
};
