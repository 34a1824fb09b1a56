// Mutex and event semaphores, and the critical section.
//
// Named mutexes ("\SEM32\...") are system-wide through an flock()ed lock file per name, so a
// second instance of the program gets ERROR_DUPLICATE_NAME and stops, as the program expects.
// The lock files live where only the user can make files, so that no other user can hold a name
// and keep the program from starting.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

#include "platform/base/config.h"
#include "platform/base/handle_table.h"
#include "platform/diag/log.h"
#include "platform/thread/kernel.h"
#include "platform/thread/pmdos.h"
#include "platform/thread/semaphores_internal.h"

using namespace pl::kernel;

namespace {

struct MutexSem {
  std::string name;
  int lockFd = -1;
  TID owner = 0;
  ULONG count = 0;
  bool ownerDied = false;
  bool closed = false;
};

struct EventSem {
  bool posted = false;
  ULONG postCount = 0;
  bool closed = false;
};

pl::HandleTable<MutexSem, pl::HandleKind::Mutex>& Mutexes() {
  static auto* t = new pl::HandleTable<MutexSem, pl::HandleKind::Mutex>;
  return *t;
}
pl::HandleTable<EventSem, pl::HandleKind::EventSem>& Events() {
  static auto* t = new pl::HandleTable<EventSem, pl::HandleKind::EventSem>;
  return *t;
}

std::map<std::string, HMTX>& Names() {
  static auto* m = new std::map<std::string, HMTX>;
  return *m;
}

int g_failNextCreates = 0;

// A directory no other user can write into: a real directory of the user's own, without write
// access for group or others.
bool OwnedByUserAlone(const std::string& dir) {
  struct stat st;
  return !dir.empty() && ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 022) == 0;
}

// `dir`, made with mode 0700 when missing; empty unless it is the user's alone.
std::string OwnDirectory(const std::string& dir) {
  ::mkdir(dir.c_str(), 0700);
  return OwnedByUserAlone(dir) ? dir : std::string();
}

// Where the lock files go: the configured directory (tests), else $XDG_RUNTIME_DIR, else a
// directory of the user's own in the temporary directory, else one in the home directory.
// Empty when there is none.
std::string LockDirectory() {
  if (!pl::config::Get().lockDirectory.empty()) return pl::config::Get().lockDirectory;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && OwnedByUserAlone(runtime)) return runtime;
  const char* tmp = std::getenv("TMPDIR");
  const std::string user = std::to_string(::geteuid());
  std::string dir = OwnDirectory(std::string(tmp && *tmp ? tmp : "/tmp") + "/taveno-" + user);
  if (dir.empty()) {
    // Someone else took the name in the temporary directory.
    const char* home = std::getenv("HOME");
    if (home && *home) dir = OwnDirectory(std::string(home) + "/.taveno-locks");
  }
  return dir;
}

std::string LockFilePath(const std::string& name) {
  const std::string base = LockDirectory();
  if (base.empty()) return {};
  std::string safe;
  for (char c : name) safe += (c == '\\' || c == '/') ? '_' : c;
  return base + "/taveno-sem-" + std::to_string(::geteuid()) + safe + ".lock";
}

bool IsSystemName(const std::string& name) {
  return name.size() > 7 && (name.compare(0, 7, "\\SEM32\\") == 0 || name.compare(0, 7, "/SEM32/") == 0);
}

std::recursive_mutex& CritSec() {
  static auto* m = new std::recursive_mutex;
  return *m;
}

}  // namespace

namespace pl::kernel {

void ReleaseMutexesOfLocked(TID tid) {
  Mutexes().forEach([&](LHANDLE, const std::shared_ptr<MutexSem>& m) {
    if (m->owner == tid) {
      m->owner = 0;
      m->count = 0;
      m->ownerDied = true;  // the next requester is told
    }
  });
}

}  // namespace pl::kernel

namespace pl::sem {

void FailNextMutexCreates(int n) {
  std::lock_guard<std::mutex> lock(K().mutex);
  g_failNextCreates = n;
}

void ResetForSession() {
  std::lock_guard<std::mutex> lock(K().mutex);
  Mutexes().forEach([](LHANDLE, const std::shared_ptr<MutexSem>& m) {
    if (m->lockFd >= 0) ::close(m->lockFd);
    m->lockFd = -1;
  });
  Mutexes().reset();
  Events().reset();
  Names().clear();
  g_failNextCreates = 0;
}

}  // namespace pl::sem

APIRET DosCreateMutexSem(PCSZ pszName, HMTX* phmtx, ULONG, BOOL32 fState) {
  if (!phmtx) return ERROR_INVALID_PARAMETER;
  auto self = Current();
  std::lock_guard<std::mutex> lock(K().mutex);
  if (g_failNextCreates > 0) {
    --g_failNextCreates;
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  auto m = std::make_shared<MutexSem>();
  if (pszName && *pszName) {
    m->name = pszName;
    if (Names().count(m->name)) return ERROR_DUPLICATE_NAME;
    if (IsSystemName(m->name)) {
      std::string path = LockFilePath(m->name);
      int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0) return ERROR_ACCESS_DENIED;
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return ERROR_DUPLICATE_NAME;  // another process holds the name
      }
      m->lockFd = fd;
    }
  }
  if (fState && self) {
    m->owner = self->tid;
    m->count = 1;
  }
  HMTX h = Mutexes().insert(m);
  if (!m->name.empty()) Names()[m->name] = h;
  *phmtx = h;
  return NO_ERROR;
}

APIRET DosRequestMutexSem(HMTX hmtx, ULONG ulTimeout) {
  auto m = Mutexes().find(hmtx);
  if (!m) return ERROR_INVALID_HANDLE;
  auto self = Current();
  if (!self) self = AttachCurrent(false, "foreign");
  const TID me = self->tid;
  bool died = false;
  auto take = [&] {
    if (m->closed) return true;
    if (m->owner == me) {
      m->count++;
      return true;
    }
    if (m->owner == 0) {
      m->owner = me;
      m->count = 1;
      died = m->ownerDied;
      m->ownerDied = false;
      return true;
    }
    return false;
  };
  if (ulTimeout == SEM_IMMEDIATE_RETURN) {
    std::lock_guard<std::mutex> lock(K().mutex);
    if (!take()) return ERROR_TIMEOUT;
  } else {
    int64_t deadline = -1;
    if (ulTimeout != SEM_INDEFINITE_WAIT) {
      std::lock_guard<std::mutex> lock(K().mutex);
      deadline = NowLocked() + ulTimeout;
    }
    WaitEnd end = ServiceUntil(take, deadline);
    if (end == WaitEnd::Timeout) return ERROR_TIMEOUT;
    if (end == WaitEnd::Interrupted) return ERROR_INTERRUPT;
  }
  if (m->closed) return ERROR_INVALID_HANDLE;
  return died ? ERROR_SEM_OWNER_DIED : NO_ERROR;
}

APIRET DosReleaseMutexSem(HMTX hmtx) {
  auto m = Mutexes().find(hmtx);
  if (!m) return ERROR_INVALID_HANDLE;
  auto self = Current();
  std::lock_guard<std::mutex> lock(K().mutex);
  if (!self || m->owner != self->tid) return ERROR_NOT_OWNER;
  if (--m->count == 0) {
    m->owner = 0;
    WakeObjectWaiters();
  }
  return NO_ERROR;
}

APIRET DosCloseMutexSem(HMTX hmtx) {
  std::lock_guard<std::mutex> lock(K().mutex);
  auto m = Mutexes().remove(hmtx);
  if (!m) return ERROR_INVALID_HANDLE;
  m->closed = true;
  if (m->lockFd >= 0) ::close(m->lockFd);
  m->lockFd = -1;
  if (!m->name.empty()) Names().erase(m->name);
  WakeObjectWaiters();
  return NO_ERROR;
}

APIRET DosCreateEventSem(PCSZ, HEV* phev, ULONG, BOOL32 fState) {
  if (!phev) return ERROR_INVALID_PARAMETER;
  auto e = std::make_shared<EventSem>();
  e->posted = fState != 0;
  *phev = Events().insert(e);
  return NO_ERROR;
}

APIRET DosPostEventSem(HEV hev) {
  auto e = Events().find(hev);
  if (!e) return ERROR_INVALID_HANDLE;
  std::lock_guard<std::mutex> lock(K().mutex);
  e->posted = true;
  e->postCount++;
  WakeObjectWaiters();
  return NO_ERROR;
}

APIRET DosResetEventSem(HEV hev, PULONG pulPostCt) {
  auto e = Events().find(hev);
  if (!e) return ERROR_INVALID_HANDLE;
  std::lock_guard<std::mutex> lock(K().mutex);
  if (pulPostCt) *pulPostCt = e->postCount;
  e->posted = false;
  e->postCount = 0;
  return NO_ERROR;
}

APIRET DosWaitEventSem(HEV hev, ULONG ulTimeout) {
  auto e = Events().find(hev);
  if (!e) return ERROR_INVALID_HANDLE;
  int64_t deadline = -1;
  if (ulTimeout != SEM_INDEFINITE_WAIT) {
    std::lock_guard<std::mutex> lock(K().mutex);
    deadline = NowLocked() + ulTimeout;
  }
  WaitEnd end = ServiceUntil([&] { return e->posted || e->closed; }, deadline);
  if (end == WaitEnd::Timeout) return ERROR_TIMEOUT;
  if (end == WaitEnd::Interrupted) return ERROR_INTERRUPT;
  return e->closed ? ERROR_INVALID_HANDLE : NO_ERROR;
}

APIRET DosCloseEventSem(HEV hev) {
  std::lock_guard<std::mutex> lock(K().mutex);
  auto e = Events().remove(hev);
  if (!e) return ERROR_INVALID_HANDLE;
  e->closed = true;
  WakeObjectWaiters();
  return NO_ERROR;
}

APIRET DosEnterCritSec() {
  CritSec().lock();
  return NO_ERROR;
}

APIRET DosExitCritSec() {
  CritSec().unlock();
  return NO_ERROR;
}
