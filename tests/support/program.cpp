#include "support/program.h"

#include "support/valid_settings.h"

namespace test {

ProgramRun::ProgramRun(const ProgramOptions& options) {
  pl::testdrv::Options o;
  o.width = options.width;
  o.height = options.height;
  o.colors = options.colors;
  o.manualClock = options.manualClock;
  o.systemLockDirectory = options.systemLockDirectory;
  o.exitWaitMs = options.exitWaitMs;
  o.realClock = options.realClock;
  o.fontMetrics = options.fontMetrics;
  o.programPath = dir_.file("taveno");
  if (!options.firstRun) WriteValidSettings(dir_.path(), o.programPath);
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
