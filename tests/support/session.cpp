/*
 * Hands the body to the driver through a static slot that Entry calls, so it is stored before
 * Start and one session's body replaces the last.
 */
#include "support/session.h"

namespace test {

namespace {
std::function<int()>& Body() {
  static std::function<int()> body;
  return body;
}
int Entry(int, char**) { return Body()(); }
}  // namespace

std::unique_ptr<pl::testdrv::Driver> StartSession(std::function<int()> body, pl::testdrv::Options options) {
  Body() = std::move(body);
  auto d = std::make_unique<pl::testdrv::Driver>(options);
  d->Start(Entry);
  return d;
}

}  // namespace test
