// The class library's message box.
#pragma once

#include "platform/base/ibase.h"
#include "platform/base/types.h"

// Declares the class library's message box: a caller picks a title, then show() takes the text and
// a Style combined with | and returns a Response.
class IWindow;

class IMessageBox : public IBase {
 public:
  class Style {
   public:
    // Not explicit, so a plain unsigned long converts to a Style wherever one is expected.
    constexpr Style(unsigned long s = 0) : s_(s) {}
    constexpr Style operator|(const Style& o) const { return Style(s_ | o.s_); }
    constexpr unsigned long asUnsignedLong() const { return s_; }

   private:
    unsigned long s_;
  };
  static const Style okButton, okCancelButton, errorIcon, warningIcon, informationIcon, queryIcon, applicationModal,
      systemModal, moveable;
  enum Response { unknown, ok, cancel, yes, no };

  explicit IMessageBox(IWindow* owner);
  IMessageBox& setTitle(const char* title);
  Response show(const char* text, const Style& style);

 private:
  HWND owner_;
  const char* title_ = nullptr;
};
