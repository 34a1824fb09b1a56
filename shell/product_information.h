// The product-information dialog: made hidden at start; the main window shows it modally; OK
// hides it again and tells the main window. One object serves every showing.
#pragma once

#include "platform/iclui.h"

class uiApplicationWindow;

class ProductInformation : public IFrameWindow, public ICommandHandler {
 public:
  explicit ProductInformation(uiApplicationWindow* owner);
  ~ProductInformation() override;

  void CenterWindow();
  void CustomizeDialogLayout();

 protected:
  Boolean command(ICommandEvent& event) override;

 private:
  IPushButton OkButton;
  IBitmapControl Picture;
  uiApplicationWindow* pOwner;
};
