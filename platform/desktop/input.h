// Input into the desktop, for the backends and the test driver. Coordinates are desktop
// coordinates (y grows upwards).
#pragma once

#include <cstdint>
#include <string>

namespace pl::desktop {

inline constexpr unsigned kShift = 1;
inline constexpr unsigned kCtrl = 2;
inline constexpr unsigned kAlt = 4;

void InjectPointerMove(int32_t x, int32_t y);
// Buttons 1, 2 and 3 in PM's numbering (X11's 1, 3 and 2).
void InjectButton(int button, bool down, int32_t x, int32_t y, unsigned mods = 0);
// A key: an IKeyboardEvent::VirtualKey code (0 for none) and/or a character.
void InjectKey(unsigned virtualKey, unsigned character, unsigned mods, bool down, unsigned repeat = 1, unsigned scanCode = 0);
void InjectText(const std::string& text);
void InjectHostClose();
// Forgets the last press, so that the next one is never taken as the second of a double click
// (the driver's single clicks stand for presses far apart in time).
void ResetClickTracking();
// Whether a button (PM's numbering) is held down now.
bool IsButtonDown(int button);

}  // namespace pl::desktop
