/*
 * Wraps a WC_SLIDER window whose ticks count from 0. Tick numbers pass through TickOf() on their
 * way to the control, and a refused change to the arm, a text or a single mark length becomes
 * IInvalidParameter.
 */
#include "platform/controls/islider.h"

#include <algorithm>

#include "platform/controls/controls_api.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/diag/iexception.h"

namespace {
// Keeps large values from wrapping in the signed type: 0x7FFFFFFF passes unchanged, 0x80000000
// becomes -1.
LONG TickOf(unsigned long tick) { return tick > 0x7FFFFFFFul ? -1 : static_cast<LONG>(tick); }
}  // namespace

ISlider::ISlider(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, unsigned long numberOfTicks,
                 unsigned long tickSpacing, unsigned long style) {
  SLDCDATA data{};
  data.cbSize = sizeof data;
  // Clamped before narrowing to 16 bits: 0 ticks becomes 1, and 70000 becomes 65535 where a bare
  // cast would give 4464.
  data.usScale1Increments = static_cast<USHORT>(std::clamp<unsigned long>(numberOfTicks, 1, 0xFFFF));
  data.usScale1Spacing = static_cast<USHORT>(std::min<unsigned long>(tickSpacing, 0xFFFF));
  create(id, parent, owner, WC_SLIDER, "", style, rect, &data);
}

ISlider::ISlider(unsigned long id, IWindow* parentDialog) : IControl(id, parentDialog, WC_SLIDER) {}

unsigned long ISlider::numberOfTicks() const { return static_cast<unsigned long>(pl::controls::slider::Increments(handle())); }

ISlider& ISlider::moveArmToTick(unsigned long tick) {
  if (!pl::controls::slider::SetArm(handle(), TickOf(tick))) ITHROW(IInvalidParameter("The slider has no tick of that index"));
  return *this;
}

unsigned long ISlider::armTickOffset() const {
  // A negative answer is reported as tick 0; cast directly, -1 would turn into a huge unsigned
  // number.
  return static_cast<unsigned long>(std::max<LONG>(0, pl::controls::slider::Arm(handle())));
}

ISlider& ISlider::setTickText(unsigned long tick, const IString& text) {
  if (!pl::controls::slider::SetTickText(handle(), TickOf(tick), text.str()))
    ITHROW(IInvalidParameter("The slider has no tick of that index"));
  return *this;
}

IString ISlider::tickText(unsigned long tick) const { return IString(pl::controls::slider::TickText(handle(), TickOf(tick))); }

ISlider& ISlider::setTickLength(unsigned long length) {
  // The -1 takes the place of a tick index and addresses all ticks. Lengths above 65535 are cut to
  // 65535.
  pl::controls::slider::SetTickLength(handle(), -1, static_cast<LONG>(std::min<unsigned long>(length, 0xFFFF)));
  return *this;
}

ISlider& ISlider::setTickLength(unsigned long tick, unsigned long length) {
  if (!pl::controls::slider::SetTickLength(handle(), TickOf(tick), static_cast<LONG>(std::min<unsigned long>(length, 0xFFFF))))
    ITHROW(IInvalidParameter("The slider has no tick of that index"));
  return *this;
}

ISlider& ISlider::setColor(ColorArea area, const IColor& color) {
  ULONG v = color.asRGBLong();
  // The value is passed by address and size, hence the local variable. Anything but background
  // sets the foreground colour.
  WinSetPresParam(handle(), area == background ? PP_BACKGROUNDCOLOR : PP_FOREGROUNDCOLOR, sizeof v, &v);
  return *this;
}
