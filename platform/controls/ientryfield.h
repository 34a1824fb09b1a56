// The class library's entry field: one line of text, at most limit() characters (32 unless
// set). Every change of the text, setText's included, raises EN_CHANGE.
#pragma once

#include "platform/controls/icontrol.h"
#include "platform/controls/pmcontrols.h"
#include "platform/win/pmwin.h"

class IEntryField : public IControl {
 public:
  static constexpr unsigned long margin = ES_MARGIN;
  static constexpr unsigned long autoScroll = ES_AUTOSCROLL;
  static constexpr unsigned long autoTab = ES_AUTOTAB;
  static constexpr unsigned long readOnly = ES_READONLY;
  static constexpr unsigned long leftAlign = ES_LEFT;
  static constexpr unsigned long centerAlign = ES_CENTER;
  static constexpr unsigned long rightAlign = ES_RIGHT;
  static constexpr unsigned long tabStop = WS_TABSTOP;
  static constexpr unsigned long group = WS_GROUP;
  static constexpr unsigned long visible = WS_VISIBLE;
  static constexpr unsigned long defaultStyle = WS_VISIBLE | WS_TABSTOP | ES_MARGIN | ES_AUTOSCROLL;

  IEntryField(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
              unsigned long style = defaultStyle);
  IEntryField(unsigned long id, IWindow* parentDialog);

  IEntryField& setText(const IString& text);  // cut to the limit
  IString text() const;
  IEntryField& removeAll() { return setText(IString()); }
  bool isEmpty() const { return text().isEmpty(); }
  IEntryField& setLimit(unsigned long limit);  // cuts the text when it is longer
  unsigned long limit() const;
  // Read-only and back: the caret still moves, the text stays.
  IEntryField& enableDataUpdate(bool writeable = true);
  IEntryField& disableDataUpdate() { return enableDataUpdate(false); }
  bool isWriteable() const;
  IEntryField& selectRange(unsigned long first, unsigned long end);  // end exclusive
};
