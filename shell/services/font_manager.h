// Measures the character box of a window's current font, which the filter dialog, the
// annotation boxes and the notebook's image page size their controls and labels by.
#pragma once

#include "platform/os2.h"

class FontManager {
 public:
  FontManager();
  ~FontManager();

  // The average character width and the maximum baseline extent of the font of the window's
  // presentation space, each cut to its low 16 bits.
  void QueryFontSize(HWND hwnd, short* width, short* height);
};
