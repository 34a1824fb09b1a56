// Running the program in-process for end-to-end tests: a driver with the program's directory in
// a temporary directory (its settings file lives there), the home directory as C:.
#pragma once

#include <memory>
#include <string>

#include "platform/testdrv/driver.h"
#include "support/temp_dir.h"

int TavenoMain(int argc, char** argv);

namespace test {

struct ProgramOptions {
  int32_t width = 1024;
  int32_t height = 768;
  uint32_t colors = 256;
  bool manualClock = false;
  // A first run has no settings file, so the configuration dialog opens at start; otherwise
  // the program finds valid settings naming directories under dir() (see Directory).
  bool firstRun = false;
  // The lock files of system-wide names where the program itself puts them, not in dir().
  bool systemLockDirectory = false;
  int64_t exitWaitMs = 10000;  // Exit's bound on the wait for the other threads
  bool realClock = false;      // the real clock instead of the test driver's virtual one
  pl::config::FontMetricsOverride fontMetrics;  // the system font's metrics as the layer reports them
  bool x11 = false;  // shown on the X display too (screenshots under Xvfb)
};

class ProgramRun {
 public:
  explicit ProgramRun(const ProgramOptions& options = {});
  ~ProgramRun();
  pl::testdrv::Driver& driver() { return *driver_; }
  const TempDir& dir() const { return dir_; }
  HWND MainWindow() const;
  // The directories the settings of a run that is not a first run name: "images", "work",
  // "saved" and "palettes" under dir().
  std::string Directory(const std::string& name) const { return dir_.file(name); }
  // Chooses Exit and waits for the program to end.
  pl::process::SessionResult Exit();

 private:
  TempDir dir_;
  std::unique_ptr<pl::testdrv::Driver> driver_;
};

}  // namespace test
