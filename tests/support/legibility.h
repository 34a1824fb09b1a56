// Whether a dialog's texts can be read, from its pixels: every control that shows a text must
// show pels that stand out from the background behind them (text drawn in its background's
// colour shows none), and no text may reach over the dialog's border or into its title bar.
// For any dialog of the program, on the headless desktop or in a screenshot of an X server:
//
//   test::ExpectLegible(driver, dialogFrame);               // the desktop's own pixels
//   test::ExpectLegible(driver, dialogFrame, &screenshot);  // what the X server showed
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/testdrv/driver.h"

namespace test {

// A picture of the whole desktop in its own coordinates: rows bottom-up, 0x00RRGGBB.
struct DesktopPicture {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pels;
  uint32_t at(int32_t x, int32_t y) const { return pels[size_t(y) * size_t(width) + size_t(x)]; }
};
DesktopPicture PictureOf(const pl::testdrv::Driver& driver);
// A screenshot file (PNG, top row first) as a desktop picture; empty when it cannot be read.
DesktopPicture PictureFromPng(const std::string& path);

// Where a text shows: the part of a control its text is drawn in (inside its edges), in
// desktop coordinates, and the contrast its text must at least have with its background.
struct TextBox {
  std::string what;  // for the failure message: the control and its text
  pl::Rect rect;
  size_t characters = 0;  // the visible characters the box holds
  double minContrast = 3.0;
};

// The text boxes of a dialog's controls that are visible and hold a text: statics, buttons,
// entry fields, list items, combo boxes. Disabled controls may show dimmer text (2:1).
std::vector<TextBox> TextBoxesOf(const pl::testdrv::Driver& driver, HWND dialog);

// The luminance contrast of two colours (1 for the same colour, 21 for black on white).
double Contrast(uint32_t a, uint32_t b);

// One line per text box that shows no readable text: its background is the colour most of its
// pels have, and fewer than two pels per character stand out from it by the box's contrast.
std::vector<std::string> UnreadableTexts(const DesktopPicture& picture, const std::vector<TextBox>& boxes);

// One line per text control that reaches over the dialog's border or into its title bar.
std::vector<std::string> TextsOverFrame(const pl::testdrv::Driver& driver, HWND dialog);

// Both checks as test failures, with the dialog named by its title; `picture` null: the
// desktop's own pixels.
void ExpectLegible(const pl::testdrv::Driver& driver, HWND dialog, const DesktopPicture* picture = nullptr);

}  // namespace test
