#include "shell/services/help_event_handler.h"

#include "shell/services/taveno_configuration.h"

namespace {
constexpr unsigned long HELP_TABLE_ID = 501;
}

HelpEventHandler::HelpEventHandler(IFrameWindow* frame, IBase::Boolean create) {
  IFUNCTRACE_DEVELOP();
  if (!create) return;
  pHelpWindow = new IHelpWindow(IResourceId(HELP_TABLE_ID), frame);
  IString directory = pTavenoConfiguration ? pTavenoConfiguration->ProgramDirectoryOf() : IString();
  // The directory and "/TAVENO.HLP" as they stand: a program in "/" has the directory "", and
  // its library is "/TAVENO.HLP", not a name relative to the current directory.
  std::string library = directory.str() + "/TAVENO.HLP";
  pHelpWindow->addLibraries(library.c_str());
  pHelpWindow->setTitle("TAVENO Help");
}

HelpEventHandler::~HelpEventHandler() {
  IFUNCTRACE_DEVELOP();
  delete pHelpWindow;
}

void HelpEventHandler::RegisterWithHelpHandler(IFrameWindow* frame) {
  IFUNCTRACE_DEVELOP();
  if (!pHelpWindow || !frame) return;
  pHelpWindow->setActiveWindow(frame);
  pHelpWindow->associateWindow(frame);
}
