// Runs a test body as the program (thread 1) on the headless desktop, for tests of the platform
// layer itself.
#pragma once

#include <functional>

#include "platform/testdrv/driver.h"

namespace test {

// Starts `body` on thread 1 of a new session and returns the driver; the body's result is the
// session's exit code.
std::unique_ptr<pl::testdrv::Driver> StartSession(std::function<int()> body, pl::testdrv::Options options = {});

}  // namespace test
