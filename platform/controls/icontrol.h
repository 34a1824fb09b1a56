// The class library's control: the base of the control wrappers. A wrapper either makes its
// control (the constructors with a rectangle) or wraps the control of that id in a dialog
// made from a template; a wrapper that made its control destroys it, one that wraps leaves it.
// Requests run on the calling thread, whichever thread owns the control.
#pragma once

#include "platform/base/istring.h"
#include "platform/desktop/iwindow.h"

class IControl : public IWindow {
 public:
  ~IControl() override;

  // The window text (a label, a button's text, an entry field's contents).
  IString windowText() const;

 protected:
  IControl();
  // Wraps the child of `parent` with that id; throws IInvalidParameter when there is none or
  // it is not of the class.
  IControl(unsigned long id, IWindow* parent, const char* className);
  // Makes the control; throws IInvalidRequest when it cannot be made (no message queue).
  void create(unsigned long id, IWindow* parent, IWindow* owner, const char* className, const char* text,
              unsigned long style, const IRectangle& rect, void* controlData = nullptr);

 private:
  static HWND find(unsigned long id, IWindow* parent, const char* className);
};
