#include "viewer/palette_selector.h"

#include "shell/services/taveno.h"

PaletteSelector::PaletteSelector(ImageWindow* imageWindow, IWindow* owner) : pImageWindow(imageWindow), pOwner(owner) {}

PaletteSelector::~PaletteSelector() = default;

void PaletteSelector::DisplaySelection() {}

void PaletteSelector::BringToForeground() {}

IString PaletteSelector::ReturnSelection() { return IString(); }

LONG PaletteSelector::LoadPalette(IString) { return RC_FILE_IO_ERROR; }
