/*
 * Turns paths with drive letters and backslashes into host paths, and finds directory entries
 * whose names differ from the wanted one only in case. ToHost works on the string and the drive
 * table alone; FindExisting and ForCreate then look at the disk, so they expect a path that ToHost
 * has already converted. Only the last component is matched without regard to case, and the
 * directory part is used as spelled. The drive table is shared by all threads under one mutex and
 * filled on first use.
 */
#include "platform/fs/path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <strings.h>

namespace pl::path {

namespace {

bool IsSep(char c) { return c == '/' || c == '\\'; }

// Guards the table and the ready flag. An empty string in a slot means that the letter names no
// drive.
std::mutex g_drivesMutex;
std::array<std::string, 26> g_drives;
bool g_drivesReady = false;

std::string HomeDirectory() {
  const char* h = std::getenv("HOME");
  if (h && *h) return h;
  return "/";
}

// The caller must hold g_drivesMutex; taking it here would deadlock, as the mutex is not
// recursive.
void EnsureDrives() {
  if (!g_drivesReady) {
    g_drives['C' - 'A'] = HomeDirectory();
    g_drivesReady = true;
  }
}

}  // namespace

// "a/b" gives "a", but both "/b" and "b" give "", so a caller that must tell the root from the
// current directory has to look at the first character itself.
std::string DirName(const std::string& path) {
  for (size_t i = path.size(); i-- > 0;)
    if (IsSep(path[i])) return path.substr(0, i);
  return "";
}

std::string BaseName(const std::string& path) {
  for (size_t i = path.size(); i-- > 0;)
    if (IsSep(path[i])) return path.substr(i + 1);
  return path;
}

// The dot is kept: "a.tar.gz" gives ".gz". Searching the base name alone keeps a dot in a
// directory name from counting.
std::string Extension(const std::string& path) {
  std::string base = BaseName(path);
  size_t dot = base.rfind('.');
  return dot == std::string::npos ? "" : base.substr(dot);
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (IsSep(dir.back())) return dir + name;
  return dir + "/" + name;
}

bool ToHost(const std::string& path, std::string& out) {
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) {
    std::string dir;
    // A lower-case letter gets this far and is refused here, so "c:\x" fails instead of passing as
    // a relative name.
    if (!DriveDirectory(p[0], dir)) return false;
    std::string rest = p.substr(2);
    if (rest.empty() || rest == "/") {
      out = dir;
    } else if (rest[0] == '/') {
      // With C: at /home/u, "C:\a\b" becomes /home/u/a/b; the leading slash is dropped because
      // Join adds its own.
      out = Join(dir, rest.substr(1));
    } else {
      out = Join(dir, rest);  // "C:name": relative to the drive's directory
    }
    return true;
  }
  out = p;
  return true;
}

std::string ToHostOrSame(const std::string& path) {
  std::string out;
  return ToHost(path, out) ? out : path;
}

void SetDrive(char letter, const std::string& hostDirectory) {
  std::lock_guard<std::mutex> lock(g_drivesMutex);
  EnsureDrives();
  if (letter >= 'A' && letter <= 'Z') g_drives[letter - 'A'] = hostDirectory;
}

void RemoveDrive(char letter) {
  std::lock_guard<std::mutex> lock(g_drivesMutex);
  // The defaults must be filled in before the slot is cleared, or the next call would bring a
  // removed C: back.
  EnsureDrives();
  if (letter >= 'A' && letter <= 'Z') g_drives[letter - 'A'].clear();
}

void ResetDrives() {
  std::lock_guard<std::mutex> lock(g_drivesMutex);
  for (auto& d : g_drives) d.clear();
  // Lowering the flag makes EnsureDrives read HOME again.
  g_drivesReady = false;
  EnsureDrives();
}

bool DriveDirectory(char letter, std::string& out) {
  // Drive letters are upper case: a lower-case letter names no drive.
  if (letter < 'A' || letter > 'Z') return false;
  std::lock_guard<std::mutex> lock(g_drivesMutex);
  EnsureDrives();
  if (g_drives[letter - 'A'].empty()) return false;
  out = g_drives[letter - 'A'];
  return true;
}

std::vector<char> Drives() {
  std::lock_guard<std::mutex> lock(g_drivesMutex);
  EnsureDrives();
  std::vector<char> out;
  for (int i = 0; i < 26; ++i)
    if (!g_drives[i].empty()) out.push_back(static_cast<char>('A' + i));
  return out;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

static std::string UniqueNoCaseMatch(const std::string& hostPath) {
  std::string dir = DirName(hostPath);
  std::string base = BaseName(hostPath);
  if (base.empty()) return "";
  std::string listDir = dir.empty() ? (hostPath.size() && hostPath[0] == '/' ? "/" : ".") : dir;
  DIR* d = ::opendir(listDir.c_str());
  if (!d) return "";
  std::string found;
  int matches = 0;
  while (dirent* e = ::readdir(d)) {
    if (EqualsNoCase(e->d_name, base)) {
      found = e->d_name;
      ++matches;
    }
  }
  ::closedir(d);
  // Two entries such as "README" and "readme" make the choice ambiguous, which counts as no match.
  if (matches != 1) return "";
  return dir.empty() && hostPath[0] != '/' ? found : Join(dir.empty() ? "/" : dir, found);
}

std::string FindExisting(const std::string& hostPath) {
  struct stat st;
  if (::stat(hostPath.c_str(), &st) == 0) return hostPath;
  return UniqueNoCaseMatch(hostPath);
}

std::string ForCreate(const std::string& hostPath) {
  struct stat st;
  // lstat sees a dangling link as an entry, so its own name is kept.
  if (::lstat(hostPath.c_str(), &st) == 0) return hostPath;
  std::string m = UniqueNoCaseMatch(hostPath);
  return m.empty() ? hostPath : m;
}

std::vector<CreatePath> ForCreateIn(const std::string& hostDirectory, const std::vector<std::string>& names) {
  struct Lookup {
    bool exact = false;
    int matches = 0;
    std::string found;
  };
  std::vector<Lookup> lookups(names.size());
  // One scan serves all the names. If the directory can't be opened, each name is joined unchanged
  // and marked as not existing.
  if (DIR* d = ::opendir(hostDirectory.empty() ? "." : hostDirectory.c_str())) {
    while (dirent* e = ::readdir(d))
      for (size_t i = 0; i < names.size(); i++) {
        if (names[i] == e->d_name) lookups[i].exact = true;
        else if (EqualsNoCase(e->d_name, names[i]) && ++lookups[i].matches == 1) lookups[i].found = e->d_name;
      }
    ::closedir(d);
  }
  // As ForCreate: the name itself when it stands there or when no single entry matches it.
  std::vector<CreatePath> paths(names.size());
  for (size_t i = 0; i < names.size(); i++) {
    const Lookup& l = lookups[i];
    const bool matched = !l.exact && l.matches == 1;
    paths[i].path = Join(hostDirectory, matched ? l.found : names[i]);
    paths[i].exists = l.exact || matched;
  }
  return paths;
}

bool CaseInsensitiveMatch(const std::string& pattern, const std::string& name) {
  // Iterative wildcard match with backtracking on the last '*'.
  size_t p = 0, n = 0, star = std::string::npos, mark = 0;
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string::npos) {
      // The last '*' takes one more character and the rest of the pattern is tried again: "*.TXT"
      // on "a.txt.txt" first stops at the second dot, then matches from there.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace pl::path
