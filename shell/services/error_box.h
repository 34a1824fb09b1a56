// The boxes a thread shows when it cannot go on: the exception box at the top of the main,
// image-slot and filter threads, and the error box it is shown in.
#pragma once

#include "platform/iclui.h"

// The exception's location, the thread and the reason, in an error box.
void ShowExceptionBox(const IException& exception);
// An application-modal error box with OK, owned by an invisible frame (id 101) at the desktop's
// origin, so that it shows whatever state the windows are in.
void ShowErrorBox(const char* text);
// The error box of a file dialog that cannot be opened (View Port, the save of an image).
void ShowFileSelectionErrorBox();
