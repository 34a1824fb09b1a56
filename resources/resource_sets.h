// The groups of resources the program registers at start, one file each.
#pragma once

void RegisterShellDialogTemplates();
void RegisterProductPicture();
void RegisterFilterDialogTemplate();
void RegisterMosaicDialogTemplate();
void RegisterPrintResources();
void RegisterNotebookPageTemplates();
