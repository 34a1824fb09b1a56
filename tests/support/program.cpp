/*
 * Prepares a directory for the program, then starts TavenoMain in it through the driver. Settings
 * and help file have to be in place before Start, because the program may read them as it comes
 * up. The constructor returns once the driver is idle, so a test can look for windows straight
 * away.
 */
#include "support/program.h"

#include "platform/base/config.h"
#include "support/valid_settings.h"

namespace test {

ProgramRun::ProgramRun(const ProgramOptions& options) {
  pl::testdrv::Options o;
  o.width = options.width;
  o.height = options.height;
  o.colors = options.colors;
  o.manualClock = options.manualClock;
  o.x11 = options.x11;
  o.systemLockDirectory = options.systemLockDirectory;
  o.exitWaitMs = options.exitWaitMs;
  o.realClock = options.realClock;
  o.fontMetrics = options.fontMetrics;
  o.programPath = dir_.file("taveno");
  // The PDF queue's documents go into the run's own directory.
  const std::string pdfDir = dir_.file("pdf");
  // pdfDir is captured by value, so the hook does not depend on the constructor's locals.
  o.beforeProgram = [pdfDir] { pl::config::Get().pdfDirectory = pdfDir; };
  if (!options.firstRun) WriteValidSettings(dir_.path(), o.programPath);
  // The help library ships beside the program.
  WriteFile(dir_.file("TAVENO.HLP"), ReadFile(std::string(TAVENO_SOURCE_DIR) + "/resources/TAVENO.HLP"));
  driver_ = std::make_unique<pl::testdrv::Driver>(o);
  driver_->Start(TavenoMain);
  driver_->WaitIdle();
}

ProgramRun::~ProgramRun() = default;

HWND ProgramRun::MainWindow() const { return driver_->FindByTitle("TAVENO v2.04"); }

pl::process::SessionResult ProgramRun::Exit() {
  driver_->ChooseMenuItem(MainWindow(), 108);
  return driver_->WaitForExit();
}

}  // namespace test
