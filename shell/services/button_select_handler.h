// Turns the selection notices of the filter dialog's radio buttons into the dialog's
// ClickButton calls: for a filter kind the deselections first, so the selection's change of
// the visible options is the last one made.
#pragma once

#include "shell/services/filter_buttons.h"
#include "platform/iclui.h"

class ButtonSelectHandler : public ISelectHandler {
 public:
  // The owner dialog (not owned), which attaches the handler to each of its radio buttons.
  explicit ButtonSelectHandler(IWindow* owner);
  ~ButtonSelectHandler() override;

 protected:
  Boolean enter(IControlEvent& event) override;
  Boolean selected(IControlEvent& event) override;

 private:
  IWindow* pOwner;
};
