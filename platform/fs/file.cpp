#include "platform/fs/file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/fs/path.h"

namespace pl {

namespace {

std::mutex g_faultMutex;
bool g_faultArmed = false;
fault::WriteFault g_fault;
std::atomic<int> g_faultsTriggered{0};

// A stream whose writes go through a counter, so that a fault can stop them like a full disk.
struct FaultyFile {
  int fd = -1;
  int64_t written = 0;
  int64_t failAfter = -1;
  bool failAtClose = false;
};

ssize_t FaultyRead(void* cookie, char* buf, size_t size) {
  auto* f = static_cast<FaultyFile*>(cookie);
  return ::read(f->fd, buf, size);
}

ssize_t FaultyWrite(void* cookie, const char* buf, size_t size) {
  auto* f = static_cast<FaultyFile*>(cookie);
  size_t allowed = size;
  if (f->failAfter >= 0) {
    int64_t room = f->failAfter - f->written;
    if (room <= 0) {
      g_faultsTriggered++;
      errno = ENOSPC;
      return -1;
    }
    if (static_cast<int64_t>(allowed) > room) allowed = static_cast<size_t>(room);
  }
  ssize_t n = ::write(f->fd, buf, allowed);
  if (n > 0) f->written += n;
  return n;
}

int FaultySeek(void* cookie, off64_t* offset, int whence) {
  auto* f = static_cast<FaultyFile*>(cookie);
  off_t r = ::lseek(f->fd, *offset, whence);
  if (r < 0) return -1;
  *offset = r;
  return 0;
}

int FaultyClose(void* cookie) {
  std::unique_ptr<FaultyFile> f(static_cast<FaultyFile*>(cookie));
  int rc = ::close(f->fd);
  if (f->failAtClose) {
    g_faultsTriggered++;
    errno = EIO;
    return -1;
  }
  return rc;
}

bool IsWriteMode(const char* mode) { return std::strpbrk(mode, "wa+") != nullptr; }

// The open(2) flags of an fopen mode. A file opened for writing never follows a link in its last
// component (a link planted at the name would send the write elsewhere); 'x' asks for a file that
// must be new.
bool OpenFlagsOf(const char* mode, int& flags) {
  const bool plus = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return false;
  }
  if (IsWriteMode(mode)) flags |= O_NOFOLLOW;
  if (std::strchr(mode, 'x') && (flags & O_CREAT)) flags |= O_EXCL;
  flags |= O_CLOEXEC;
  return true;
}

// The stdio mode for fdopen: the letters fdopen knows.
std::string StreamModeOf(const char* mode) {
  std::string m(1, mode[0]);
  if (std::strchr(mode, '+')) m += '+';
  return m;
}

FILE* OpenWithFault(const std::string& hostPath, const char* mode, const fault::WriteFault& plan) {
  int flags = 0;
  if (!OpenFlagsOf(mode, flags)) return nullptr;
  int fd = ::open(hostPath.c_str(), flags, 0666);
  if (fd < 0) return nullptr;
  auto* f = new FaultyFile{fd, 0, plan.failAfterBytes, plan.failAtClose};
  cookie_io_functions_t io{FaultyRead, FaultyWrite, FaultySeek, FaultyClose};
  FILE* s = ::fopencookie(f, StreamModeOf(mode).c_str(), io);
  if (!s) {
    ::close(fd);
    delete f;
    return nullptr;
  }
  // Fully buffered, so that a fault after n bytes shows where a real full disk shows: at a
  // flush or at the close.
  ::setvbuf(s, nullptr, _IOFBF, 65536);
  return s;
}

FILE* OpenStream(const std::string& hostPath, const char* mode) {
  int flags = 0;
  if (!OpenFlagsOf(mode, flags)) return nullptr;
  int fd = ::open(hostPath.c_str(), flags, 0666);
  if (fd < 0) return nullptr;
  FILE* s = ::fdopen(fd, StreamModeOf(mode).c_str());
  if (!s) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
  }
  return s;
}

}  // namespace

FILE* fopen(const char* path, const char* mode) {
  if (!path || !mode) {
    errno = EINVAL;
    return nullptr;
  }
  std::string host;
  if (!path::ToHost(path, host)) {
    errno = ENOENT;
    return nullptr;
  }
  if (mode[0] == 'r') {
    std::string existing = path::FindExisting(host);
    if (!existing.empty()) host = existing;
  } else {
    host = path::ForCreate(host);
  }
  return OpenResolved(host, mode);
}

FILE* OpenResolved(const std::string& hostPath, const char* mode) {
  if (!mode || hostPath.empty()) {
    errno = hostPath.empty() ? ENOENT : EINVAL;
    return nullptr;
  }
  if (IsWriteMode(mode)) {
    std::lock_guard<std::mutex> lock(g_faultMutex);
    if (g_faultArmed && (g_fault.pathPart.empty() || hostPath.find(g_fault.pathPart) != std::string::npos))
      return OpenWithFault(hostPath, mode, g_fault);
  }
  return OpenStream(hostPath, mode);
}

FILE* OpenForRewrite(const std::string& hostPath) {
  FILE* s = OpenResolved(hostPath, "rb+");  // a write mode: no link followed, faults as planned
  if (!s) return nullptr;
  struct stat st;
  const int fd = ::fileno(s);
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid()) {
    std::fclose(s);
    return nullptr;
  }
  return s;
}

bool TruncateAtPosition(FILE* stream) {
  if (!stream || std::fflush(stream) != 0) return false;
  const off_t at = ::ftello(stream);
  const int fd = ::fileno(stream);
  return at >= 0 && fd >= 0 && ::ftruncate(fd, at) == 0;
}

FILE* OpenRegularFile(const char* path, int64_t maxBytes) {
  std::string host;
  if (!path || !path::ToHost(path, host)) {
    errno = ENOENT;
    return nullptr;
  }
  const std::string existing = path::FindExisting(host);
  if (!existing.empty()) host = existing;
  // Without O_NONBLOCK a FIFO would block in open() until a writer came.
  int fd = ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  int error = 0;
  if (::fstat(fd, &st) != 0) error = errno;
  else if (!S_ISREG(st.st_mode)) error = EINVAL;
  else if (maxBytes >= 0 && st.st_size > maxBytes) error = EFBIG;
  else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) error = errno;
  FILE* s = error ? nullptr : ::fdopen(fd, "rb");
  if (!s) {
    if (!error) error = errno;
    ::close(fd);
    errno = error;
  }
  return s;
}

namespace fs {

int64_t FileSize64(const std::string& path) {
  std::string host = path::FindExisting(path::ToHostOrSame(path));
  struct stat st;
  if (host.empty() || ::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

bool Exists(const std::string& path) {
  std::string host;
  if (!path::ToHost(path, host)) return false;
  return !path::FindExisting(host).empty();
}

bool IsDirectory(const std::string& path) {
  std::string host;
  if (!path::ToHost(path, host)) return false;
  host = path::FindExisting(host);
  struct stat st;
  return !host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Remove(const std::string& path) {
  // The name itself goes: a link is removed, never what it names (a dangling one too).
  std::string host = path::ForCreate(path::ToHostOrSame(path));
  return !host.empty() && ::unlink(host.c_str()) == 0;
}

bool IsPrivateDirectory(const std::string& hostPath) {
  struct stat st;
  return ::lstat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

bool MakePrivateDirectory(const std::string& parent, const std::string& prefix, std::string& made) {
  std::string host;
  if (!path::ToHost(parent, host)) {
    errno = ENOENT;
    return false;
  }
  std::string pattern = path::Join(host, prefix + "XXXXXX");
  if (!::mkdtemp(pattern.data())) return false;
  if (!IsPrivateDirectory(pattern)) {
    ::rmdir(pattern.c_str());
    errno = EPERM;
    return false;
  }
  made = pattern;
  return true;
}

bool RemoveTree(const std::string& hostPath) {
  std::error_code ec;
  std::filesystem::remove_all(hostPath, ec);  // removes links, never what they name
  return !ec;
}

namespace {

// Temporary files of AtomicFileWriter: this prefix, six random characters, this suffix; short,
// so that a name of up to 255 bytes can still be written beside it.
constexpr char kTemporaryPrefix[] = ".~pl";
constexpr char kTemporarySuffix[] = ".tmp";

bool IsTemporaryName(const std::string& name) {
  const size_t prefix = sizeof kTemporaryPrefix - 1, suffix = sizeof kTemporarySuffix - 1;
  return name.size() == prefix + 6 + suffix && name.compare(0, prefix, kTemporaryPrefix) == 0 &&
         name.compare(name.size() - suffix, suffix, kTemporarySuffix) == 0;
}

std::string RandomTemporaryName() {
  static std::atomic<unsigned> counter{0};
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  uint64_t v = (static_cast<uint64_t>(::getpid()) << 32) ^ static_cast<uint64_t>(::time(nullptr)) ^
               (uint64_t{++counter} * 0x9E3779B97F4A7C15ull) ^ reinterpret_cast<uintptr_t>(&v);
  std::string name = kTemporaryPrefix;
  for (int i = 0; i < 6; i++, v /= 62) name += kLetters[v % 62];
  return name + kTemporarySuffix;
}

// A stream over `fd` for writing; faults armed for `faultPath` apply to it.
FILE* WriteStreamOver(int fd, const std::string& faultPath) {
  {
    std::lock_guard<std::mutex> lock(g_faultMutex);
    if (g_faultArmed && (g_fault.pathPart.empty() || faultPath.find(g_fault.pathPart) != std::string::npos)) {
      auto* f = new FaultyFile{fd, 0, g_fault.failAfterBytes, g_fault.failAtClose};
      cookie_io_functions_t io{FaultyRead, FaultyWrite, FaultySeek, FaultyClose};
      FILE* s = ::fopencookie(f, "w", io);
      if (!s) delete f;
      else ::setvbuf(s, nullptr, _IOFBF, 65536);
      return s;
    }
  }
  return ::fdopen(fd, "wb");
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& path) {
  std::string host;
  if (!path::ToHost(path, host)) return;
  target_ = path::ForCreate(host);
  directory_ = path::DirName(target_);
  if (directory_.empty()) directory_ = ".";
  // An unnamed file is linked in through /proc at the end; without /proc it cannot be.
  if (::access("/proc/self/fd", X_OK) == 0) fd_ = ::open(directory_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  for (int attempt = 0; fd_ < 0 && attempt < 100; attempt++) {
    // No unnamed files on this file system: a new file of a short name of its own.
    temp_ = path::Join(directory_, RandomTemporaryName());
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    temp_.clear();
    return;
  }
  stream_ = WriteStreamOver(fd_, target_);
  if (!stream_) Discard();
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

void AtomicFileWriter::Discard() {
  if (stream_) std::fclose(stream_);
  else if (fd_ >= 0) ::close(fd_);
  stream_ = nullptr;
  fd_ = -1;
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

bool AtomicFileWriter::Commit() {
  if (!stream_) return false;
  bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
  if (ok) ::fsync(fd_);
  // An unnamed file gets its name now, through its descriptor; then it takes the target's place.
  for (int attempt = 0; ok && temp_.empty() && attempt < 100; attempt++) {
    std::string name = path::Join(directory_, RandomTemporaryName());
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) temp_ = name;
    else if (errno != EEXIST) ok = false;
  }
  if (temp_.empty()) ok = false;
  ok = (std::fclose(stream_) == 0) && ok;
  stream_ = nullptr;
  fd_ = -1;
  if (ok) ok = ::rename(temp_.c_str(), target_.c_str()) == 0;
  if (!ok && !temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  return ok;
}

void RemoveInterruptedWrites(const std::string& directory) {
  std::string host;
  if (!path::ToHost(directory, host)) return;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(host, ec)) {
    const std::string name = entry.path().filename().string();
    struct stat st;
    if (IsTemporaryName(name) && ::lstat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == ::geteuid())
      ::unlink(entry.path().c_str());
  }
}

}  // namespace fs

namespace fault {

void ArmWriteFault(const WriteFault& f) {
  std::lock_guard<std::mutex> lock(g_faultMutex);
  g_fault = f;
  g_faultArmed = true;
  g_faultsTriggered = 0;
}

void ClearWriteFault() {
  std::lock_guard<std::mutex> lock(g_faultMutex);
  g_faultArmed = false;
  g_fault = {};
}

bool WriteFaultArmed() {
  std::lock_guard<std::mutex> lock(g_faultMutex);
  return g_faultArmed;
}

int WriteFaultsTriggered() { return g_faultsTriggered.load(); }

}  // namespace fault

}  // namespace pl
