// The class library's colour: red, green and blue bytes, or a system colour.
#pragma once

#include <cstdint>

#include "platform/base/ibase.h"

// A three-byte value, black by default. Both enumerations convert implicitly, so an enumerator can
// be passed where an IColor is expected.
class IColor : public IBase {
 public:
  enum SystemColor {
    dialogBackground,
    windowBackground,
    windowText,
    activeFrame,
    inactiveFrame,
    activeTitleBar,
    inactiveTitleBar,
    menuBackground,
    menuText,
    buttonMiddle,
  };
  // The values index the table in icolor.cpp; a new name needs a row at the same place there.
  enum Color { white, black, blue, red, pink, green, cyan, yellow, darkGray, darkBlue, darkRed, darkPink, darkGreen, darkCyan, brown, paleGray };

  constexpr IColor() = default;
  constexpr IColor(uint8_t r, uint8_t g, uint8_t b) : r_(r), g_(g), b_(b) {}
  IColor(SystemColor c);
  IColor(Color c);

  constexpr uint8_t redMix() const { return r_; }
  constexpr uint8_t greenMix() const { return g_; }
  constexpr uint8_t blueMix() const { return b_; }
  // Red is the high byte and the top eight bits stay zero: darkBlue gives 0x000080, red 0xFF0000.
  constexpr uint32_t asRGBLong() const { return (uint32_t(r_) << 16) | (uint32_t(g_) << 8) | b_; }
  constexpr bool operator==(const IColor&) const = default;

 private:
  uint8_t r_ = 0, g_ = 0, b_ = 0;
};
