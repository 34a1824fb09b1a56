// The print dialogs on the display for the print smoke test: an image window holding the
// shared Voyager frame prints it as the image window does (dialog 2000, then 2100, then the
// progress dialog); the script answers them with the mouse. The PDF queue writes into
// PLATFORM_PDF_DIR. The program ends once the print thread has ended.
#include <string>

#include "platform/entry/program_entry.h"
#include "resources/taveno_resources.h"
#include "support/print_support.h"

int TavenoMain(int, char**) {
  RegisterTavenoResources();
  auto* window = new test::PrintSourceWindow(test::VoyagerFrame(), "c4369805.imq");
  window->PrintImage();
  delete window;  // waits for the print thread
  return 0;
}

int main(int argc, char** argv) { return pl::RunProgram(TavenoMain, argc, argv); }
