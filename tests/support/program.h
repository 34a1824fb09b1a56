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
};

class ProgramRun {
 public:
  explicit ProgramRun(const ProgramOptions& options = {});
  ~ProgramRun();
  pl::testdrv::Driver& driver() { return *driver_; }
  const TempDir& dir() const { return dir_; }
  HWND MainWindow() const;
  // Chooses Exit and waits for the program to end.
  pl::process::SessionResult Exit();

 private:
  TempDir dir_;
  std::unique_ptr<pl::testdrv::Driver> driver_;
};

}  // namespace test
