#include "shell/services/work_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "platform/fs/file.h"
#include "platform/fs/path.h"

namespace {

constexpr char kLockName[] = ".lock";

struct Made {
  std::string path;  // host path
  int lockFd = -1;   // held for the run: an open lock tells other runs the directory is in use
};

std::mutex& Mutex() {
  static auto* m = new std::mutex;
  return *m;
}

// By configured location.
std::map<std::string, Made>& Directories() {
  static auto* m = new std::map<std::string, Made>;
  return *m;
}

std::string Prefix() { return "taveno-" + std::to_string(::geteuid()) + "-"; }

void GiveUp(Made& made, bool remove) {
  if (made.lockFd >= 0) ::close(made.lockFd);
  made.lockFd = -1;
  if (remove && pl::fs::IsPrivateDirectory(made.path)) pl::fs::RemoveTree(made.path);
}

// A directory whose lock no run holds: its lock file opens (or is missing) and can be locked.
bool NoRunHolds(const std::string& dir) {
  int fd = ::open(pl::path::Join(dir, kLockName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

bool Make(const std::string& location, Made& made) {
  if (!pl::fs::MakePrivateDirectory(location, Prefix(), made.path)) return false;
  made.lockFd = ::open(pl::path::Join(made.path, kLockName).c_str(),
                       O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (made.lockFd < 0 || ::flock(made.lockFd, LOCK_EX | LOCK_NB) != 0) {
    GiveUp(made, true);
    return false;
  }
  return true;
}

}  // namespace

void PrivateWorkDirectory::ClearStale(const std::string& location) {
  std::string host;
  if (location.empty() || !pl::path::ToHost(location, host)) return;
  DIR* dir = ::opendir(host.c_str());
  if (!dir) return;
  const std::string prefix = Prefix();
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() != prefix.size() + 6) continue;
    const std::string path = pl::path::Join(host, name);
    // Only a real directory of this user's own: never what a link names.
    if (pl::fs::IsPrivateDirectory(path) && NoRunHolds(path)) pl::fs::RemoveTree(path);
  }
  ::closedir(dir);
}

std::string PrivateWorkDirectory::In(const std::string& location) {
  if (location.empty()) return {};
  std::lock_guard<std::mutex> lock(Mutex());
  auto& directories = Directories();
  auto found = directories.find(location);
  if (found != directories.end()) {
    if (pl::fs::IsPrivateDirectory(found->second.path)) return found->second.path;
    // Gone, or no longer ours alone: nothing more is written there.
    GiveUp(found->second, false);
    directories.erase(found);
  } else {
    ClearStale(location);
  }
  Made made;
  if (!Make(location, made)) return {};
  directories[location] = made;
  return made.path;
}

void PrivateWorkDirectory::RemoveAll() {
  std::lock_guard<std::mutex> lock(Mutex());
  for (auto& [location, made] : Directories()) GiveUp(made, true);
  Directories().clear();
}
