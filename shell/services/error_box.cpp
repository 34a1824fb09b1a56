/*
 * Composes the texts for an exception and for a failed file dialog, and shows both through
 * ShowErrorBox, which holds the calling thread until the user answers.
 */
#include "shell/services/error_box.h"

#include <cstdio>

void ShowExceptionBox(const IException& exception) {
  const IExceptionLocation* where = exception.locationAtIndex(0);
  char location[1024];
  // The parts are joined without separators, so a.cpp, f and 12 read "a.cppf12"; a longer text is
  // cut to fit the buffer.
  std::snprintf(location, sizeof location, "%s%s%lu", where ? where->fileName() : "", where ? where->functionName() : "",
                where ? where->lineNumber() : 0ul);
  IString text = IString::format("%s\n\n%s\n%s\n\n%s[%d]\n\n%s\n%s", "TAVENO", "EXCEPTION AT: ", location, "IN THREAD: ",
                                 static_cast<int>(IThread::current().id()), "REASON: ", exception.text(0));
  ShowErrorBox(text);
}

void ShowErrorBox(const char* text) {
  // The box's owner: an invisible 10 x 10 frame at the desktop's origin.
  IFrameWindow owner(IResourceId(101), nullptr, nullptr, IRectangle(0, 0, 10, 10), IFrameWindow::noStyle);
  // The owner is a local declared before the box, so it outlives the box it owns.
  IMessageBox box(&owner);
  box.show(text, IMessageBox::okButton | IMessageBox::errorIcon | IMessageBox::applicationModal);
}

void ShowFileSelectionErrorBox() {
  IString text = IString::format("%s\n\n%s\n\n%s\n%s", "TAVENO", "ERROR in opening File Selection Dialog ",
                                 "USER RESPONSE: verify that the default directory is valid in Configuration Setup",
                                 "If your default is a CD-ROM drive, check to see that there is a disk in place.");
  ShowErrorBox(text);
}
