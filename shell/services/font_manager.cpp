/*
 * Reads a window's font metrics through a presentation space held only for the length of one call.
 */
#include "shell/services/font_manager.h"

#include "platform/app/trace.h"

FontManager::FontManager() { IFUNCTRACE_DEVELOP(); }

FontManager::~FontManager() { IFUNCTRACE_DEVELOP(); }

void FontManager::QueryFontSize(HWND hwnd, short* width, short* height) {
  IFUNCTRACE_DEVELOP();
  HPS hps = WinGetPS(hwnd);
  FONTMETRICS metrics{};
  GpiQueryFontMetrics(hps, static_cast<LONG>(sizeof metrics), &metrics);
  // The low 16 bits, as a SHORT holds them.
  if (width) *width = static_cast<short>(static_cast<uint16_t>(metrics.lAveCharWidth));
  // A null pointer skips its value, so a caller can ask for one dimension alone.
  if (height) *height = static_cast<short>(static_cast<uint16_t>(metrics.lMaxBaselineExt));
  WinReleasePS(hps);
}
