// The groups of resources the program registers at start, one file each.
#pragma once

void RegisterShellDialogTemplates();
void RegisterProductPicture();
void RegisterFilterDialogTemplate();
void RegisterPaletteDialogTemplate();
void RegisterMosaicDialogTemplate();
void RegisterPrintResources();
void RegisterNotebookPageTemplates();
