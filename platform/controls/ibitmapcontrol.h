// The class library's bitmap control: shows a bitmap resource unscaled from its lower-left
// corner and takes the bitmap's size when made (its lower-left corner stays). Without the
// resource it keeps its rectangle and shows its background.
#pragma once

#include "platform/controls/icontrol.h"
#include "platform/controls/pmcontrols.h"
#include "platform/win/iresource.h"
#include "platform/win/pmwin.h"

class IBitmapControl : public IControl {
 public:
  static constexpr unsigned long visible = WS_VISIBLE;
  static constexpr unsigned long defaultStyle = WS_VISIBLE;

  IBitmapControl(unsigned long id, IWindow* parent, IWindow* owner, const IResourceId& bitmap,
                 const IRectangle& rect = IRectangle(), unsigned long style = defaultStyle);
  IBitmapControl(unsigned long id, IWindow* parentDialog);

  unsigned long bitmapId() const;  // 0 when it names none
};
