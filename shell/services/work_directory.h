// The directory of this run's own in which image loads keep their work files ("tempimag",
// "temptext" and the PNG pass files). The configured temporary-work location may be shared with
// other users: files opened there by fixed names could be links that someone else planted. So
// each run makes a fresh directory inside it, mode 0700 and owned by the user, and keeps the work
// files there under their usual names. A run holds a lock on its directory; at start, directories
// of the same user's earlier runs that no run holds any more are removed, and at exit the run's
// own goes.
#pragma once

#include <string>

class PrivateWorkDirectory {
 public:
  // The run's directory inside `location`: made on first use (after the stale directories of
  // earlier runs there are cleared), and checked at every call to be still a directory of the
  // user's own that no one else can write into; one that is not is given up and another made.
  // Empty when none can be made (a location that is missing, read-only or not a directory).
  static std::string In(const std::string& location);
  // Removes every directory this run made (at exit).
  static void RemoveAll();
  // Removes the directories of this user's earlier runs in `location` that no run holds.
  static void ClearStale(const std::string& location);
};
