// Test access to the main window's private state (its slot table, its layout values).
#pragma once

#include "shell/process.h"

// Static accessors that reach into a main window for the tests. Slot, InformationArea, SlotIndex
// and ChosenFile return references, so writing through them changes the window itself, while the
// area and the notebook sizes are copies. The notebook pointers stay owned by the window and must
// not be deleted.
struct uiApplicationWindowTestAccess {
  static TelescopeInterface& Slot(uiApplicationWindow& w, int i) { return w.SlotTable[i]; }
  static RECTL MosaicArea(uiApplicationWindow& w) { return w.rectMosaicArea; }
  static LONG NotebookWidth(uiApplicationWindow& w) { return w.lNotebookWidth; }
  static LONG NotebookHeight(uiApplicationWindow& w) { return w.lNotebookHeight; }
  static IFrameWindow* NotebookFrame(uiApplicationWindow& w) { return w.pNotebookFrame.get(); }
  static Notebook* NotebookOf(uiApplicationWindow& w) { return w.pNotebook.get(); }
  static IStaticText& InformationArea(uiApplicationWindow& w) { return w.InformationArea; }
  static LONG& SlotIndex(uiApplicationWindow& w) { return w.lSlotIndex; }
  static IString& ChosenFile(uiApplicationWindow& w) { return w.strChosenFile; }
  static ImageMosaic* Mosaic(uiApplicationWindow& w) { return w.pMosaic; }
};
