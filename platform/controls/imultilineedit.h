// The class library's multi-line edit field. Its text is kept byte for byte (CR and LF as
// given) up to its limit, 64 KiB unless set; every change raises MLN_CHANGE.
#pragma once

#include "platform/controls/icontrol.h"
#include "platform/controls/pmcontrols.h"
#include "platform/win/pmwin.h"

class IMultiLineEdit : public IControl {
 public:
  static constexpr unsigned long border = MLS_BORDER;
  static constexpr unsigned long verticalScroll = MLS_VSCROLL;
  static constexpr unsigned long horizontalScroll = MLS_HSCROLL;
  static constexpr unsigned long wordWrap = MLS_WORDWRAP;
  static constexpr unsigned long readOnly = MLS_READONLY;
  static constexpr unsigned long ignoreTab = MLS_IGNORETAB;
  static constexpr unsigned long tabStop = WS_TABSTOP;
  static constexpr unsigned long group = WS_GROUP;
  static constexpr unsigned long visible = WS_VISIBLE;
  static constexpr unsigned long defaultStyle = WS_VISIBLE | WS_TABSTOP | MLS_BORDER | MLS_VSCROLL | MLS_HSCROLL;

  IMultiLineEdit(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
                 unsigned long style = defaultStyle);
  IMultiLineEdit(unsigned long id, IWindow* parentDialog);

  // Appends at the end, as much as the limit leaves room for: `length` bytes, or up to the
  // terminating zero when 0. The caret stays where it was.
  IMultiLineEdit& addAsLast(const char* text, unsigned long length = 0);
  IMultiLineEdit& addAsLast(const IString& text);
  IMultiLineEdit& setText(const IString& text);  // cut to the limit
  IMultiLineEdit& setText(const char* text, unsigned long length);
  IString text() const;
  unsigned long length() const;
  IMultiLineEdit& removeAll();
  IMultiLineEdit& setLimit(unsigned long limit);  // cuts the text when it is longer
  unsigned long limit() const;
  // Read-only and back.
  IMultiLineEdit& enableDataUpdate(bool writeable = true);
  IMultiLineEdit& disableDataUpdate() { return enableDataUpdate(false); }
  bool isWriteable() const;
  IMultiLineEdit& enableWordWrap(bool on = true);
  IMultiLineEdit& disableWordWrap() { return enableWordWrap(false); }
  bool isWordWrap() const;
};
