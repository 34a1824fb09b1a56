/*
 * Turns the two colour enumerations into fixed red, green and blue bytes, system colours through a
 * switch and named ones through a table, so neither depends on the host's theme.
 */
#include "platform/base/icolor.h"

IColor::IColor(SystemColor c) {
  switch (c) {
    case dialogBackground: *this = IColor(204, 204, 204); break;
    case windowBackground: *this = IColor(255, 255, 255); break;
    case windowText: *this = IColor(0, 0, 0); break;
    case activeFrame: *this = IColor(204, 204, 204); break;
    case inactiveFrame: *this = IColor(204, 204, 204); break;
    case activeTitleBar: *this = IColor(0, 0, 128); break;
    case inactiveTitleBar: *this = IColor(128, 128, 128); break;
    case menuBackground: *this = IColor(204, 204, 204); break;
    case menuText: *this = IColor(0, 0, 0); break;
    case buttonMiddle: *this = IColor(204, 204, 204); break;
  }
}

IColor::IColor(Color c) {
  // Indexed by the enumerator's value, so the rows must keep the order of Color: brown is 14 and
  // picks {128, 128, 0}.
  static constexpr IColor kTable[] = {
      {255, 255, 255}, {0, 0, 0}, {0, 0, 255}, {255, 0, 0}, {255, 0, 255}, {0, 255, 0},
      {0, 255, 255}, {255, 255, 0}, {128, 128, 128}, {0, 0, 128}, {128, 0, 0}, {128, 0, 128},
      {0, 128, 0}, {0, 128, 128}, {128, 128, 0}, {204, 204, 204}};
  *this = kTable[c];
}
