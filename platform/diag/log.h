// The layer's own log, kept apart from the program's stdout and stderr: stderr in production
// runs, a separate in-memory channel under the test driver.
#pragma once

#include <string>

namespace pl::log {

void Write(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Under the test driver the log goes to memory instead of stderr.
void CaptureToMemory(bool on);
std::string Captured();
void ClearCaptured();

}  // namespace pl::log
