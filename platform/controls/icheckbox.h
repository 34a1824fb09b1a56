// The class library's check box.
#pragma once

#include "platform/controls/icontrol.h"
#include "platform/controls/pmcontrols.h"
#include "platform/win/pmwin.h"

// Automatic check box: a click toggles its check mark and raises a select notice.
class ICheckBox : public IControl {
 public:
  static constexpr unsigned long tabStop = WS_TABSTOP;
  static constexpr unsigned long group = WS_GROUP;
  static constexpr unsigned long visible = WS_VISIBLE;
  static constexpr unsigned long defaultStyle = WS_VISIBLE | WS_TABSTOP;

  ICheckBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
            unsigned long style = defaultStyle);
  ICheckBox(unsigned long id, IWindow* parentDialog);

  ICheckBox& setText(const IString& text);
  IString text() const { return windowText(); }
  ICheckBox& select(bool on = true);  // no notice
  ICheckBox& deselect() { return select(false); }
  bool isSelected() const;
  // As a user's click: toggles, then the select notice, delivered before this returns when
  // called on the box's own thread.
  ICheckBox& click();
};
