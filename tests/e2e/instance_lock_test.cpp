// The instance lock against another user: a neighbour who holds lock files of the program's
// name in the temporary directory, and has taken the name of the user's own lock directory
// there, does not keep the program from starting.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "support/neighbour.h"
#include "support/program.h"

namespace {

// Sets an environment variable for the test's life (the program is not running yet).
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnvironment() {
    if (had_) ::setenv(name_.c_str(), old_.c_str(), 1);
    else ::unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

TEST(InstanceLock, ANeighboursLockInTheTemporaryDirectoryDoesNotStopTheProgram) {
  if (!test::NeighbourAvailable() || ::access("/usr/bin/flock", X_OK) != 0) {
    GTEST_SKIP() << "needs root, setpriv and flock to act as a second user";
  }
  test::TempDir scratch, home;
  const std::string tmp = scratch.file("tmp");
  test::MakeSharedDirectory(scratch.path(), tmp);
  const std::string user = std::to_string(::geteuid());
  const std::string lockName = "taveno-sem-" + user + "_SEM32_MOSAIC.lock";
  // The neighbour takes the lock directory's name and holds the lock files in it and beside it.
  ASSERT_EQ(test::RunAsNeighbour("mkdir -m 777 " + tmp + "/taveno-" + user), 0);
  const std::string pidFile = tmp + "/neighbour.pid";
  ASSERT_EQ(test::RunAsNeighbour("flock " + tmp + "/taveno-" + user + "/" + lockName + " flock " + tmp + "/" + lockName +
                                 " sleep 60 >/dev/null 2>&1 & echo $! > " + pidFile),
            0);
  for (int i = 0; i < 200 && std::system(("flock -n " + tmp + "/" + lockName + " true").c_str()) == 0; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // until the neighbour holds both
  ASSERT_NE(std::system(("flock -n " + tmp + "/" + lockName + " true").c_str()), 0);

  {
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", nullptr), temporary("TMPDIR", tmp.c_str()),
        homeDirectory("HOME", home.path().c_str());
    test::ProgramOptions options;
    options.systemLockDirectory = true;
    test::ProgramRun run(options);
    EXPECT_NE(run.MainWindow(), 0u);
    EXPECT_TRUE(run.driver().MessageBoxes().empty());  // no "Unable to create MOSAIC THREAD SEMAPHORE"
    EXPECT_FALSE(run.Exit().forced);
  }
  const pid_t neighbour = static_cast<pid_t>(std::stol(test::ReadFile(pidFile)));
  ::kill(neighbour, SIGTERM);
}

}  // namespace
