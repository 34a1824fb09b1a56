// Memory objects: reserved address space, committed on request.
#include <sys/mman.h>

#include <map>
#include <mutex>

#include "platform/thread/memory_internal.h"
#include "platform/thread/pmdos.h"

namespace {

std::mutex g_mutex;
// Maps each base address to its size, which munmap needs. Never destroyed, so it stays usable
// during static destruction.
std::map<void*, size_t>& Objects() {
  static auto* m = new std::map<void*, size_t>;
  return *m;
}
int g_failReserveAt = -1, g_failCommitAt = -1;
int g_reserves = 0, g_commits = 0;

}  // namespace

namespace pl::memory {

void FailReserveAfter(int n) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // With 5 reservations counted and n = 2 the limit is 7: two more succeed, then each one fails
  // until the fault is reset or set anew.
  g_failReserveAt = n < 0 ? -1 : g_reserves + n;
}

void FailCommitAfter(int n) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_failCommitAt = n < 0 ? -1 : g_commits + n;
}

void ResetFaults() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_failReserveAt = g_failCommitAt = -1;
}

}  // namespace pl::memory

APIRET DosAllocMem(PVOID* ppb, ULONG cb, ULONG flag) {
  if (!ppb || cb == 0) return ERROR_INVALID_PARAMETER;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_failReserveAt >= 0 && g_reserves++ >= g_failReserveAt) return ERROR_NOT_ENOUGH_MEMORY;
    // The test above counts only while a fault is armed; this counts otherwise, so each call
    // counts once.
    if (g_failReserveAt < 0) g_reserves++;
  }
  bool commit = flag & PAG_COMMIT;
  // Without PAG_COMMIT the range is address space only, and touching it faults until DosSetMem
  // grants access.
  void* p = ::mmap(nullptr, cb, commit ? PROT_READ | PROT_WRITE : PROT_NONE,
                   MAP_PRIVATE | MAP_ANONYMOUS | (commit ? 0 : MAP_NORESERVE), -1, 0);
  if (p == MAP_FAILED) return ERROR_NOT_ENOUGH_MEMORY;
  std::lock_guard<std::mutex> lock(g_mutex);
  Objects()[p] = cb;
  *ppb = p;
  return NO_ERROR;
}

APIRET DosSetMem(PVOID pb, ULONG cb, ULONG flag) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_failCommitAt >= 0 && g_commits++ >= g_failCommitAt) return ERROR_NOT_ENOUGH_MEMORY;
    if (g_failCommitAt < 0) g_commits++;
  }
  int prot = PROT_NONE;
  if (flag & (PAG_READ | PAG_COMMIT)) prot |= PROT_READ;
  if (flag & PAG_WRITE) prot |= PROT_WRITE;
  // Decommit overrides the other flags. It only removes access, and the pages stay mapped.
  if (flag & PAG_DECOMMIT) prot = PROT_NONE;
  return ::mprotect(pb, cb, prot) == 0 ? NO_ERROR : ERROR_NOT_ENOUGH_MEMORY;
}

APIRET DosFreeMem(PVOID pb) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = Objects().find(pb);
  // Only the exact base address from DosAllocMem is accepted; an inner pointer or a second free
  // unmaps nothing.
  if (it == Objects().end()) return ERROR_INVALID_PARAMETER;
  ::munmap(pb, it->second);
  Objects().erase(it);
  return NO_ERROR;
}
