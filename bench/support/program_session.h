// The program run in-process for benchmarks, as a user who has set it up finds it: valid
// settings naming directories in a temporary directory of its own, so no configuration dialog
// opens at start.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/os2.h"
#include "platform/testdrv/driver.h"
#include "tests/support/valid_settings.h"

int TavenoMain(int argc, char** argv);

namespace bench {

class ProgramSession {
 public:
  ProgramSession() {
    char pattern[] = "/tmp/taveno-bench-XXXXXX";
    dir_ = ::mkdtemp(pattern) ? pattern : "/tmp";
    std::string program = dir_ + "/taveno";
    test::WriteValidSettings(dir_, program);
    pl::testdrv::Options o;
    o.captureOutput = false;
    o.programPath = program;
    driver_ = std::make_unique<pl::testdrv::Driver>(o);
    driver_->Start(TavenoMain);
    driver_->WaitIdle();
  }
  ~ProgramSession() {
    driver_->ChooseMenuItem(MainWindow(), 108);
    driver_->WaitForExit();
    driver_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  pl::testdrv::Driver& driver() { return *driver_; }
  HWND MainWindow() const { return driver_->FindByTitle("TAVENO v2.04"); }

 private:
  std::string dir_;
  std::unique_ptr<pl::testdrv::Driver> driver_;
};

}  // namespace bench
