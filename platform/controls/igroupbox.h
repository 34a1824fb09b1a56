// The class library's group box: a frame with its text in the top edge. Its text colour is
// the foreground colour, its frame the border colour (an etched edge when none is set).
#pragma once

#include "platform/base/icolor.h"
#include "platform/controls/icontrol.h"
#include "platform/controls/pmcontrols.h"
#include "platform/win/pmwin.h"

class IGroupBox : public IControl {
 public:
  enum ColorArea { foreground, border, background };
  static constexpr unsigned long visible = WS_VISIBLE;
  static constexpr unsigned long defaultStyle = WS_VISIBLE;

  IGroupBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
            unsigned long style = defaultStyle);
  IGroupBox(unsigned long id, IWindow* parentDialog);

  IGroupBox& setText(const IString& text);
  IString text() const { return windowText(); }
  IGroupBox& setColor(ColorArea area, const IColor& color);
  IColor color(ColorArea area) const;
};
