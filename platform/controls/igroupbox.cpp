/*
 * Wraps a static control of the group box kind and maps its colour areas to presentation
 * parameters. Setting writes the parameter directly; reading goes through the controls' colour
 * lookups.
 */
#include "platform/controls/igroupbox.h"

#include "platform/controls/controls_internal.h"
#include "platform/desktop/chrome.h"
#include "platform/desktop/pmdesktop.h"

namespace {

ULONG ParameterOf(IGroupBox::ColorArea area) {
  switch (area) {
    case IGroupBox::foreground: return PP_FOREGROUNDCOLOR;
    case IGroupBox::border: return PP_BORDERCOLOR;
    case IGroupBox::background: return PP_BACKGROUNDCOLOR;
  }
  // Reached just for a value outside the enum, which is treated as foreground.
  return PP_FOREGROUNDCOLOR;
}

}  // namespace

IGroupBox::IGroupBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, unsigned long style) {
  // Clears the low five bits, which hold the static control's kind, so that a kind in `style`
  // cannot mix with SS_GROUPBOX.
  create(id, parent, owner, WC_STATIC, "", (style & ~0x1Ful) | SS_GROUPBOX, rect);
}

IGroupBox::IGroupBox(unsigned long id, IWindow* parentDialog) : IControl(id, parentDialog, WC_STATIC) {}

IGroupBox& IGroupBox::setText(const IString& text) {
  WinSetWindowText(handle(), text);
  return *this;
}

IGroupBox& IGroupBox::setColor(ColorArea area, const IColor& color) {
  ULONG v = color.asRGBLong();
  WinSetPresParam(handle(), ParameterOf(area), sizeof v, &v);
  return *this;
}

IColor IGroupBox::color(ColorArea area) const {
  using pl::controls::Inherit;
  uint32_t rgb = 0;
  switch (area) {
    case foreground: rgb = pl::controls::ForegroundColor(handle(), true); break;
    // The border is looked up without inheritance, with the shadow colour passed as the fallback.
    case border: rgb = pl::controls::PresColor(handle(), PP_BORDERCOLOR, PP_BORDERCOLORINDEX, Inherit::No, pl::chrome::kShadow); break;
    case background: rgb = pl::controls::DialogBackground(handle()); break;
  }
  // Unpacks 0xRRGGBB; each cast keeps the low byte, so 0x123456 gives 0x12, 0x34 and 0x56.
  return IColor(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}
