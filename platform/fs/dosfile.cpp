/*
 * Carries out the Dos file calls on a POSIX file system: pl::path maps drive letters and DOS paths
 * to host paths, which then go to stat, open, opendir and unlink. The state behind them is
 * process-wide: a current directory for each drive, the running searches and the open files.
 * DosFindFirst reads and sorts a whole directory at once, and DosFindNext hands out one stored
 * name per call until DosFindClose drops the search. Drive state and searches have a mutex each.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/base/handle_table.h"
#include "platform/fs/path.h"
#include "platform/fs/pmfile.h"
#include "platform/thread/kernel.h"

namespace {

struct DriveState {
  std::mutex mutex;
  // Drives count from 1 for A, so 3 is C.
  ULONG current = 3;
  // Indexed by drive number, 1 to 26, which leaves slot 0 unused. Entries have no leading slash,
  // and an empty one is the root.
  std::array<std::string, 27> dirs;  // the current directory of each drive, below its root
};

// Allocated once and not deleted, so it stays usable while static objects are destroyed at exit.
// The other tables here do the same.
DriveState& Drives() {
  static auto* d = new DriveState;
  return *d;
}

// A snapshot of the matching names, with `next` as the index of the one to hand out. Files created
// after DosFindFirst do not turn up in it.
struct FindState {
  std::vector<std::string> names;
  size_t next = 0;
  std::string dir;
};

std::mutex g_findMutex;
std::map<HDIR, FindState>& Finds() {
  static auto* m = new std::map<HDIR, FindState>;
  return *m;
}
// The real handle that stands behind HDIR_SYSTEM for each thread.
std::map<TID, HDIR>& SystemHandles() {
  static auto* m = new std::map<TID, HDIR>;
  return *m;
}
// Incremented before use, so the first handle given out is 3. Guarded by g_findMutex.
HDIR g_nextHdir = 2;

struct OpenFile {
  int fd;
};
pl::HandleTable<OpenFile, pl::HandleKind::File>& Files() {
  static auto* t = new pl::HandleTable<OpenFile, pl::HandleKind::File>;
  return *t;
}

void FillStatus(const struct stat& st, FILESTATUS3& out) {
  std::memset(&out, 0, sizeof out);
  out.cbFile64 = st.st_size;
  // The 32-bit sizes stop at INT_MAX: a file of 3 GiB reports 2147483647 here, while cbFile64
  // keeps the exact size.
  out.cbFile = static_cast<ULONG>(std::min<int64_t>(st.st_size, INT_MAX));
  out.cbFileAlloc = static_cast<ULONG>(std::min<int64_t>(int64_t(st.st_blocks) * 512, INT_MAX));
  out.attrFile = S_ISDIR(st.st_mode) ? FILE_DIRECTORY : FILE_NORMAL;
}

// An empty result stands for every failure: a null path, one that does not map to the host, or one
// that FindExisting does not find.
std::string ExistingHost(PCSZ path) {
  std::string host;
  if (!path || !pl::path::ToHost(path, host)) return "";
  return pl::path::FindExisting(host);
}

// Writes the next name of a search into the caller's buffer. The buffer is checked before the
// index moves, so a null or short one does not use up a name.
bool FillFind(FindState& f, PVOID buf, ULONG cb) {
  if (f.next >= f.names.size() || !buf || cb < sizeof(FILEFINDBUF3)) return false;
  const std::string& name = f.names[f.next++];
  auto* out = static_cast<FILEFINDBUF3*>(buf);
  std::memset(out, 0, sizeof *out);
  struct stat st;
  // A file deleted since the snapshot is still reported by name, with its size left at zero.
  if (::stat(pl::path::Join(f.dir, name).c_str(), &st) == 0) {
    out->cbFile = static_cast<ULONG>(std::min<int64_t>(st.st_size, INT_MAX));
    out->attrFile = FILE_NORMAL;
  }
  // The length field is a single byte, so longer names are cut to 255.
  size_t n = std::min<size_t>(name.size(), 255);
  out->cchName = static_cast<UCHAR>(n);
  std::memcpy(out->achName, name.data(), n);
  return true;
}

}  // namespace

namespace pl::fs {
void ResetForSession() {
  {
    // This lock is released before g_findMutex is taken, so the two are not held together.
    std::lock_guard<std::mutex> lock(Drives().mutex);
    Drives().current = 3;
    for (auto& d : Drives().dirs) d.clear();
  }
  std::lock_guard<std::mutex> lock(g_findMutex);
  Finds().clear();
  SystemHandles().clear();
  // The descriptors have to be closed while the table still lists them; resetting it first would
  // lose their numbers.
  Files().forEach([](LHANDLE, const std::shared_ptr<OpenFile>& f) { ::close(f->fd); });
  Files().reset();
}
}  // namespace pl::fs

APIRET DosQueryPathInfo(PCSZ pszPath, ULONG, PVOID pInfoBuf, ULONG cbInfoBuf) {
  std::string host = ExistingHost(pszPath);
  struct stat st;
  if (host.empty() || ::stat(host.c_str(), &st) != 0) return ERROR_FILE_NOT_FOUND;
  // The information is optional: with a null or short buffer the call only tests that the path
  // exists.
  if (pInfoBuf && cbInfoBuf >= sizeof(FILESTATUS3)) FillStatus(st, *static_cast<FILESTATUS3*>(pInfoBuf));
  return NO_ERROR;
}

APIRET DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical) {
  ULONG map = 0;
  // Bit 0 stands for A: with drives A and C the map is 1 + 4 = 5.
  for (char c : pl::path::Drives()) map |= 1u << (c - 'A');
  std::lock_guard<std::mutex> lock(Drives().mutex);
  if (pdisknum) *pdisknum = Drives().current;
  if (plogical) *plogical = map;
  return NO_ERROR;
}

APIRET DosSetDefaultDisk(ULONG disknum) {
  std::string root;
  if (disknum < 1 || disknum > 26 || !pl::path::DriveDirectory(static_cast<char>('A' + disknum - 1), root))
    return ERROR_INVALID_DRIVE;
  std::lock_guard<std::mutex> lock(Drives().mutex);
  Drives().current = disknum;
  // The process's working directory follows the drive to the directory remembered for it, or to
  // the drive's root if that cannot be entered.
  std::string dir = pl::path::Join(root, Drives().dirs[disknum]);
  if (::chdir(dir.c_str()) != 0) ::chdir(root.c_str());
  return NO_ERROR;
}

APIRET DosQueryCurrentDir(ULONG disknum, PCHAR pBuf, PULONG pcbBuf) {
  if (!pcbBuf) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(Drives().mutex);
  // Drive number 0 asks for the current drive.
  ULONG drive = disknum ? disknum : Drives().current;
  if (drive < 1 || drive > 26) return ERROR_INVALID_DRIVE;
  const std::string& dir = Drives().dirs[drive];
  // The size needed includes the terminator: "docs/old" has 8 characters and asks for 9. A buffer
  // that is too small gets that number back and no text.
  if (dir.size() + 1 > *pcbBuf) {
    *pcbBuf = static_cast<ULONG>(dir.size() + 1);
    return ERROR_BUFFER_OVERFLOW;
  }
  if (pBuf) std::memcpy(pBuf, dir.c_str(), dir.size() + 1);
  return NO_ERROR;
}

APIRET DosSetCurrentDir(PCSZ pszDir) {
  if (!pszDir) return ERROR_INVALID_PARAMETER;
  std::string path = pszDir;
  for (char& c : path)
    if (c == '\\') c = '/';
  std::lock_guard<std::mutex> lock(Drives().mutex);
  ULONG drive = Drives().current;
  if (path.size() >= 2 && path[1] == ':') {  // a drive in the path: that drive's directory
    if (path[0] < 'A' || path[0] > 'Z') return ERROR_INVALID_DRIVE;
    drive = static_cast<ULONG>(path[0] - 'A' + 1);
    path = path.substr(2);
  }
  std::string root;
  if (!pl::path::DriveDirectory(static_cast<char>('A' + drive - 1), root)) return ERROR_INVALID_DRIVE;
  // A relative path continues from the drive's own current directory. An absolute one only loses
  // its slash, as directories are stored below the root.
  std::string rel = path.empty() || path[0] != '/' ? pl::path::Join(Drives().dirs[drive], path) : path.substr(1);
  // Normalise "." and ".." below the drive's root.
  std::vector<std::string> parts;
  // With "a/b" current, "../c" becomes "a/b/../c" and ends as "a/c". A ".." at the root is
  // dropped, and so are the empty parts left by doubled slashes.
  size_t start = 0;
  while (start <= rel.size()) {
    size_t slash = rel.find('/', start);
    std::string part = rel.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::string joined;
  for (const auto& p : parts) joined = joined.empty() ? p : joined + "/" + p;
  std::string host = pl::path::FindExisting(pl::path::Join(root, joined));
  struct stat st;
  // Checked before anything is stored, so a missing directory or a plain file leaves the drive's
  // directory as it was.
  if (host.empty() || ::stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
  Drives().dirs[drive] = joined;
  // Naming another drive changes only what is remembered for it; the process moves there when
  // DosSetDefaultDisk selects it.
  if (drive == Drives().current && ::chdir(host.c_str()) != 0) return ERROR_ACCESS_DENIED;
  return NO_ERROR;
}

APIRET DosFindFirst(PCSZ pszFileSpec, HDIR* phdir, ULONG flAttribute, PVOID pfindbuf, ULONG cbBuf, PULONG pcFileNames,
                    ULONG) {
  if (!pszFileSpec || !phdir) return ERROR_INVALID_PARAMETER;
  std::string wanted = pszFileSpec;
  for (char& c : wanted)
    if (c == '\\') c = '/';
  std::string dir = pl::path::DirName(wanted), pattern = pl::path::BaseName(wanted);
  if (dir.empty() && !wanted.empty() && wanted[0] == '/') dir.assign(1, '/');
  std::string hostDir;
  if (!pl::path::ToHost(dir.empty() ? "." : dir, hostDir)) return ERROR_PATH_NOT_FOUND;
  FindState f;
  f.dir = hostDir;
  if (DIR* d = ::opendir(hostDir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name.empty() || name[0] == '.') continue;
      struct stat st;
      // stat follows symbolic links, so a link counts as what it points to and a dangling one is
      // skipped.
      if (::stat(pl::path::Join(hostDir, name).c_str(), &st) != 0) continue;
      bool isDir = S_ISDIR(st.st_mode);
      // Directories are listed only on request, in addition to the regular files, which are always
      // considered.
      if (isDir && !(flAttribute & FILE_DIRECTORY)) continue;
      if (!isDir && !S_ISREG(st.st_mode)) continue;
      if (pl::path::CaseInsensitiveMatch(pattern, name)) f.names.push_back(name);
    }
    ::closedir(d);
  } else {
    return ERROR_PATH_NOT_FOUND;
  }
  // readdir promises no order. Names are sorted without regard to case, and those differing only
  // in case fall back to byte order, so "A.txt" comes before "a.txt".
  std::sort(f.names.begin(), f.names.end(), [](const std::string& a, const std::string& b) {
    int c = strcasecmp(a.c_str(), b.c_str());
    return c != 0 ? c < 0 : a < b;
  });
  std::lock_guard<std::mutex> lock(g_findMutex);
  // phdir is read as well as written: it says whether to use the thread's system handle, create a
  // new one or reuse an existing one.
  HDIR h = *phdir;
  if (h == HDIR_SYSTEM) {
    // One system handle per thread: two threads' searches never meet.
    auto* self = pl::kernel::CurrentRaw();
    TID tid = self ? self->tid : 0;
    auto it = SystemHandles().find(tid);
    // The top bit keeps system handles apart from those made by HDIR_CREATE, though both draw on
    // the same counter.
    if (it == SystemHandles().end()) it = SystemHandles().emplace(tid, ++g_nextHdir | 0x80000000u).first;
    h = it->second;
  } else if (h == HDIR_CREATE) {
    h = ++g_nextHdir;
    *phdir = h;
  }
  // Replaces any earlier search under the same handle, which therefore starts again from its first
  // name.
  Finds()[h] = std::move(f);
  FindState& state = Finds()[h];
  if (!FillFind(state, pfindbuf, cbBuf)) {
    if (pcFileNames) *pcFileNames = 0;
    return ERROR_NO_MORE_FILES;
  }
  if (pcFileNames) *pcFileNames = 1;
  return NO_ERROR;
}

APIRET DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbfindbuf, PULONG pcFilenames) {
  std::lock_guard<std::mutex> lock(g_findMutex);
  HDIR h = hDir;
  if (h == HDIR_SYSTEM) {
    auto* self = pl::kernel::CurrentRaw();
    auto it = SystemHandles().find(self ? self->tid : 0);
    // The thread has not started a search on the system handle yet.
    if (it == SystemHandles().end()) return ERROR_INVALID_HANDLE;
    h = it->second;
  }
  auto it = Finds().find(h);
  if (it == Finds().end()) return ERROR_INVALID_HANDLE;
  if (!FillFind(it->second, pfindbuf, cbfindbuf)) {
    if (pcFilenames) *pcFilenames = 0;
    return ERROR_NO_MORE_FILES;
  }
  if (pcFilenames) *pcFilenames = 1;
  return NO_ERROR;
}

APIRET DosFindClose(HDIR hDir) {
  std::lock_guard<std::mutex> lock(g_findMutex);
  HDIR h = hDir;
  if (h == HDIR_SYSTEM) {
    auto* self = pl::kernel::CurrentRaw();
    auto it = SystemHandles().find(self ? self->tid : 0);
    if (it == SystemHandles().end()) return ERROR_INVALID_HANDLE;
    h = it->second;
  }
  // Only the search goes. A thread's system handle stays in SystemHandles for its next
  // DosFindFirst, and a second close before that reports an invalid handle.
  return Finds().erase(h) ? NO_ERROR : ERROR_INVALID_HANDLE;
}

APIRET DosOpen(PCSZ pszFileName, HFILE* pHf, PULONG pulAction, ULONG, ULONG, ULONG, ULONG, PVOID) {
  if (!pHf) return ERROR_INVALID_PARAMETER;
  std::string host = ExistingHost(pszFileName);
  struct stat st;
  if (host.empty() || ::stat(host.c_str(), &st) != 0) return ERROR_FILE_NOT_FOUND;
  // Tested explicitly because a read-only open of a directory would succeed on the host.
  if (S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;  // a directory does not open
  int fd = ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // a FIFO must not block here
  if (fd < 0) return ERROR_ACCESS_DENIED;
  *pHf = Files().insert(std::make_shared<OpenFile>(OpenFile{fd}));
  if (pulAction) *pulAction = 1;  // FILE_EXISTED
  return NO_ERROR;
}

APIRET DosQueryFileInfo(HFILE hf, ULONG, PVOID pInfo, ULONG cbInfoBuf) {
  auto f = Files().find(hf);
  if (!f) return ERROR_INVALID_HANDLE;
  struct stat st;
  // Asks the descriptor rather than the path, so the answer still holds after the file has been
  // renamed or deleted.
  if (::fstat(f->fd, &st) != 0) return ERROR_ACCESS_DENIED;
  if (pInfo && cbInfoBuf >= sizeof(FILESTATUS3)) FillStatus(st, *static_cast<FILESTATUS3*>(pInfo));
  return NO_ERROR;
}

APIRET DosClose(HFILE hFile) {
  // The entry leaves the table before the descriptor is closed, so closing the handle again finds
  // nothing and cannot hit a descriptor number the system has since reused.
  auto f = Files().remove(hFile);
  if (!f) return ERROR_INVALID_HANDLE;
  ::close(f->fd);
  return NO_ERROR;
}

APIRET DosDelete(PCSZ pszFile) {
  std::string host = ExistingHost(pszFile);
  if (host.empty()) return ERROR_FILE_NOT_FOUND;
  // Whatever the reason unlink fails, the caller sees ERROR_ACCESS_DENIED.
  return ::unlink(host.c_str()) == 0 ? NO_ERROR : ERROR_ACCESS_DENIED;
}
