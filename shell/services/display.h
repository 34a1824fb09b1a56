// The one display object: the screen's size, its colour count, the largest image window that
// fits, the default grey colour table and the installation of a user palette.
#pragma once

#include "platform/os2.h"
#include "platform/base/icolor.h"

class Display {
 public:
  Display(const HAB hab, const HWND hwnd, const HPS hps);

  void InitializeWindow(const HWND hwnd, const HPS hps);
  void SetNewColorMap(const HWND hwnd, const HPS hps, LONG* colorMap);
  void CalculateOptimumDisplaySize();
  static LONG LogicalColorOf(const IColor& color);

  LONG ScreenWidthOf() const { return lScreenWidth; }
  LONG ScreenHeightOf() const { return lScreenHeight; }
  LONG MaxImageWidthOf() const { return lMaxImageWidth; }
  LONG MaxImageHeightOf() const { return lMaxImageHeight; }
  LONG ColorCountOf() const { return lColorCount; }
  LONG DeviceColorCountOf() const { return lDeviceColorCount; }
  LONG TitleBarHeightOf() const { return TITLE_BAR_ALLOWANCE; }
  const char* DiagnosticTextOf() const { return szDiagnostic; }

  static constexpr LONG TITLE_BAR_ALLOWANCE = 25;
  static constexpr LONG GREY_TABLE_ENTRIES = 256;

 private:
  HAB hab;
  HWND hwndMain;
  HPS hpsMain;
  LONG lScreenWidth = 0;
  LONG lScreenHeight = 0;
  LONG lMaxImageWidth = 0;
  LONG lMaxImageHeight = 0;
  const LONG* plDefaultColorTable = nullptr;
  LONG alDiagnostic[11] = {};
  char szDiagnostic[152] = {};
  LONG lColorCount = 0;
  LONG lDeviceColorCount = 0;
};

// The program's one display object, made by the main window's constructor.
extern Display* pDisplay;
