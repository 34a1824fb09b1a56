// The class library's push button.
#pragma once

#include "platform/controls/icontrol.h"
#include "platform/controls/pmcontrols.h"
#include "platform/win/pmwin.h"

// Push button: a click posts WM_COMMAND(id) to its owner; with the help style it asks its frame
// for help instead; the default button is pressed by Enter in a dialog.
class IPushButton : public IControl {
 public:
  static constexpr unsigned long defaultButton = BS_DEFAULT;
  static constexpr unsigned long help = BS_HELP;
  static constexpr unsigned long noPointerFocus = BS_NOPOINTERFOCUS;
  static constexpr unsigned long tabStop = WS_TABSTOP;
  static constexpr unsigned long group = WS_GROUP;
  static constexpr unsigned long visible = WS_VISIBLE;
  static constexpr unsigned long defaultStyle = WS_VISIBLE | WS_TABSTOP;

  IPushButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
              unsigned long style = defaultStyle);
  IPushButton(unsigned long id, IWindow* parentDialog);

  IPushButton& setText(const IString& text);
  IString text() const { return windowText(); }
  // As a user's click: the command (or help request) is posted; nothing for a disabled button.
  IPushButton& click();
  IPushButton& enableDefault(bool on = true);  // on: the one default button among its siblings
  IPushButton& disableDefault() { return enableDefault(false); }
  bool isDefault() const;
  IPushButton& enableHelp(bool on = true);  // the help style
  IPushButton& disableHelp() { return enableHelp(false); }
  bool isHelp() const;
};
