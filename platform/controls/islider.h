// The class library's slider (horizontal): n ticks from 0 at the left, spread over the shaft
// (a tick spacing is accepted and not used), an arm on one of them, a text and a mark length
// per tick. A user's move raises SLN_CHANGE; moveArmToTick raises nothing.
#pragma once

#include "platform/base/icolor.h"
#include "platform/controls/icontrol.h"
#include "platform/controls/pmcontrols.h"
#include "platform/win/pmwin.h"

class ISlider : public IControl {
 public:
  enum ColorArea { background, foreground };
  static constexpr unsigned long horizontal = SLS_HORIZONTAL;
  static constexpr unsigned long alignCentered = SLS_CENTER;
  static constexpr unsigned long alignBottom = SLS_BOTTOM;  // the shaft offset to the bottom
  static constexpr unsigned long alignTop = SLS_TOP;
  static constexpr unsigned long snapToTickMark = SLS_SNAPTOINCREMENT;
  static constexpr unsigned long buttonsLeft = SLS_BUTTONSLEFT;
  static constexpr unsigned long buttonsRight = SLS_BUTTONSRIGHT;
  static constexpr unsigned long ribbonStrip = SLS_RIBBONSTRIP;
  static constexpr unsigned long readOnly = SLS_READONLY;
  static constexpr unsigned long tabStop = WS_TABSTOP;
  static constexpr unsigned long group = WS_GROUP;
  static constexpr unsigned long visible = WS_VISIBLE;
  static constexpr unsigned long defaultStyle = WS_VISIBLE | WS_TABSTOP | SLS_SNAPTOINCREMENT;

  ISlider(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, unsigned long numberOfTicks,
          unsigned long tickSpacing = 0, unsigned long style = defaultStyle);
  ISlider(unsigned long id, IWindow* parentDialog);

  unsigned long numberOfTicks() const;
  ISlider& moveArmToTick(unsigned long tick);  // throws for a tick past the end
  unsigned long armTickOffset() const;         // the arm's tick
  ISlider& setTickText(unsigned long tick, const IString& text);  // throws for a tick past the end
  IString tickText(unsigned long tick) const;
  ISlider& setTickLength(unsigned long length);  // every tick
  ISlider& setTickLength(unsigned long tick, unsigned long length);
  ISlider& setColor(ColorArea area, const IColor& color);
};
