/*
 * Shows a message box over the desktop and translates the button id it returns into a Response.
 * The owner and title set beforehand serve each show() call, while text and style are given per
 * call.
 */
#include "platform/dialogs/imsgbox.h"

#include "platform/dialogs/msgbox.h"
#include "platform/desktop/iwindow.h"

const IMessageBox::Style IMessageBox::okButton{MB_OK};
const IMessageBox::Style IMessageBox::okCancelButton{MB_OKCANCEL};
const IMessageBox::Style IMessageBox::errorIcon{MB_ERROR};
const IMessageBox::Style IMessageBox::warningIcon{MB_WARNING};
const IMessageBox::Style IMessageBox::informationIcon{MB_INFORMATION};
const IMessageBox::Style IMessageBox::queryIcon{MB_ICONQUESTION};
const IMessageBox::Style IMessageBox::applicationModal{MB_APPLMODAL};
const IMessageBox::Style IMessageBox::systemModal{MB_SYSTEMMODAL};
const IMessageBox::Style IMessageBox::moveable{MB_MOVEABLE};

// Keeps the owner's handle rather than the window object; 0 means no owner.
IMessageBox::IMessageBox(IWindow* owner) : owner_(owner ? static_cast<HWND>(owner->handle()) : 0) {}

IMessageBox& IMessageBox::setTitle(const char* title) {
  title_ = title;
  return *this;
}

IMessageBox::Response IMessageBox::show(const char* text, const Style& style) {
  ULONG r = WinMessageBox(HWND_DESKTOP, owner_, text, title_, 0, static_cast<ULONG>(style.asUnsignedLong()));
  switch (r) {
    case MBID_OK: return ok;
    case MBID_CANCEL: return cancel;
    case MBID_YES: return yes;
    case MBID_NO: return no;
  }
  // Reached for button ids not listed above, such as retry, and when the box could not be shown.
  return unknown;
}
