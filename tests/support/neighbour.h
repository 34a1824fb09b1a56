// Another user's side of a test, as a hostile neighbour would act: shell commands run under the
// unprivileged uid 65534 through setpriv. Tests skip where that cannot be done (not root, or no
// setpriv). Commands are the tests' own, over paths of their temporary directories.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace test {

inline constexpr uid_t kNeighbourUid = 65534;

inline bool NeighbourAvailable() { return ::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) == 0; }

// Runs `command` with sh as the neighbour; its exit status.
inline int RunAsNeighbour(const std::string& command) {
  const std::string line = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups /bin/sh -c '" + command + "'";
  return std::system(line.c_str());
}

// A directory every user may write into, sticky as /tmp is, reachable through `parent`.
inline void MakeSharedDirectory(const std::string& parent, const std::string& dir) {
  ::chmod(parent.c_str(), 0711);
  ::mkdir(dir.c_str(), 01777);
  ::chmod(dir.c_str(), 01777);
}

}  // namespace test
