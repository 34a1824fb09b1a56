#include "support/program.h"

#include <filesystem>

#include "shell/taveno_configuration.h"

namespace test {

namespace {

// Valid settings, as a Continue of the configuration dialog leaves them.
void WriteSettings(const ProgramRun& run, std::string programPath) {
  for (const char* name : {"images", "work", "saved", "palettes"}) std::filesystem::create_directory(run.Directory(name));
  TavenoConfiguration settings(programPath.data());
  settings.SetPreferredFileLocation(run.Directory("images"));
  settings.SetTempWorkFileLocation(run.Directory("work"));
  settings.SetSavedFileLocation(run.Directory("saved"));
  settings.SetPaletteFileLocation(run.Directory("palettes"));
  settings.Write();
}

}  // namespace

ProgramRun::ProgramRun(const ProgramOptions& options) {
  pl::testdrv::Options o;
  o.width = options.width;
  o.height = options.height;
  o.colors = options.colors;
  o.manualClock = options.manualClock;
  o.programPath = dir_.file("taveno");
  if (!options.firstRun) WriteSettings(*this, o.programPath);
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
