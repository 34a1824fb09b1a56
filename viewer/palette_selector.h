// The palette dialog of one image window: the palette files of the palette directory, and the
// loading of the chosen one into the image's presentation space.
// FIXME: the least the image window's Select Palette command needs until palettes are built:
// the dialog shows nothing and no palette loads.
#pragma once

#include "platform/iclui.h"

class ImageWindow;

class PaletteSelector {
 public:
  PaletteSelector(ImageWindow* imageWindow, IWindow* owner);
  virtual ~PaletteSelector();

  void DisplaySelection();
  void BringToForeground();
  IString ReturnSelection();
  LONG LoadPalette(IString fileName);

 private:
  ImageWindow* pImageWindow;
  IWindow* pOwner;
};
