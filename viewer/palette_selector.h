// The palette dialog of one image window ("Palette File Selection", dialog 1026): the palette
// files of the palette directory, and the loading of the chosen one into the image's
// presentation space. It runs on the image slot's thread; the process's current directory is
// never changed (the directory is listed, and the file opened, by their own paths).
#pragma once

#include "platform/iclui.h"
#include "platform/os2.h"

class FileSystem;
class ImageWindow;

class PaletteSelector : public IFrameWindow, public ICommandHandler {
 public:
  PaletteSelector(ImageWindow* imageWindow, IWindow* owner);
  ~PaletteSelector() override;

  void DisplaySelection();
  // Shows the dialog modally; returns when Select or Cancel has dismissed it.
  void BringToForeground();
  // The selected list item's text; a null string when none is selected.
  IString ReturnSelection();
  // Reads the palette directory's file `fileName` and installs its colours in the image's
  // presentation space: 0, RC_NO_MEMORY, RC_FILE_IO_ERROR or RC_INVALID_FORMAT.
  LONG LoadPalette(IString fileName);

  const LONG* ColorMapOf() const { return pColorMap; }

 protected:
  Boolean command(ICommandEvent& event) override;

 private:
  void CustomizePaletteSelectBox();
  IString PaletteDirectory() const;

  ImageWindow* pImageWindow;
  IWindow* pOwner;
  FileSystem* pFileSystem = nullptr;
  LONG* pColorMap = nullptr;
  IString strPaletteDirectory;  // the directory the list was filled from
  IPushButton btnSelect;
  IPushButton btnCancel;
  IListBox lbFiles;
  IGroupBox gbFrame;
};
