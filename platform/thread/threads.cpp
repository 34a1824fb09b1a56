// Program threads: creation, the registry, waits, cooperative stops and priorities.
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/base/config.h"
#include "platform/diag/iexception.h"
#include "platform/diag/log.h"
#include "platform/thread/kernel.h"
#include "platform/thread/pmdos.h"
#include "platform/thread/process_internal.h"

using namespace pl::kernel;

namespace {

// Carries a program thread from its record to its join. CreateProgramThread enters the record in
// K().threads before the native thread exists, ThreadMain runs the body and puts the native handle
// on the ended list, and ReapEndedThreads joins what it finds there. Waits, stops and priorities
// work on the records under K().mutex, while the ended list and the running count have
// g_endedMutex, so a thread can count as ended before it is joined.
struct StartBlock {
  std::shared_ptr<ThreadRecord> record;
  PFNTHREAD fn;
  uintptr_t param;
};

// Native threads whose program thread has ended, waiting to be joined, and the number of
// native threads made that have not yet reached that list.
std::mutex g_endedMutex;
std::condition_variable g_endedCv;
size_t g_nativesRunning = 0;
std::vector<pthread_t>& EndedNatives() {
  static auto* ended = new std::vector<pthread_t>;
  return *ended;
}

void* ThreadMain(void* arg) {
  {
    // Owns the block from here on. The inner scope frees it, and its reference to the record,
    // before the thread reports itself finished.
    std::unique_ptr<StartBlock> start(static_cast<StartBlock*>(arg));
    pl::process::EnterThread(start->record);
    pl::process::RunGuarded([&] { start->fn(start->param); });
    pl::process::LeaveThread();
  }
  std::lock_guard<std::mutex> lock(g_endedMutex);
  // Listing the handle and lowering the count under one lock means that a reaper who sees the
  // lower count also finds the handle.
  EndedNatives().push_back(pthread_self());
  --g_nativesRunning;
  g_endedCv.notify_all();
  return nullptr;
}

// Works on the calling thread only, whatever record is passed, so the record must be the caller's
// own.
void ApplyNativePriority(ThreadRecord& t) {
  // Best effort: lowering through nice, the idle class through SCHED_IDLE; raising may fail.
  pid_t ktid = static_cast<pid_t>(::syscall(SYS_gettid));
  if (t.priorityClass == PRTYC_IDLETIME) {
    sched_param sp{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &sp);
  } else {
    // Positive levels lower the nice value by a third, negative ones raise it by half: 31 gives
    // -10, -31 gives 15.
    int nice = t.priorityLevel < 0 ? 0 : -(t.priorityLevel / 3);
    if (t.priorityLevel < 0) nice = std::min(19, -t.priorityLevel / 2);
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(ktid), nice);
  }
}

}  // namespace

namespace pl::process {

void ReapEndedThreads(bool awaitEnded) {
  size_t notEnded = 0;
  if (awaitEnded) {
    std::lock_guard<std::mutex> lock(K().mutex);
    // Threads still at work are allowed for in the wait below: with 4 natives running and 1
    // program thread not ended, it waits until the count is down to 1.
    for (auto& [tid, t] : K().threads)
      if (t->program && t->state != State::Ended) ++notEnded;
  }
  std::vector<pthread_t> ended;
  {
    std::unique_lock<std::mutex> lock(g_endedMutex);
    // A thread marked ended reaches the list a moment later; one that never ends is not waited for.
    if (awaitEnded) g_endedCv.wait_for(lock, std::chrono::seconds(5), [&] { return g_nativesRunning <= notEnded; });
    // Swapped out so that the joins run without the lock, which ending threads need, and no handle
    // is joined twice.
    ended.swap(EndedNatives());
  }
  for (pthread_t native : ended) pthread_join(native, nullptr);
}

std::shared_ptr<ThreadRecord> CreateProgramThread(PFNTHREAD fn, uintptr_t param, bool withQueue, ULONG stack,
                                                  const std::string& name) {
  ReapEndedThreads(false);
  auto t = std::make_shared<ThreadRecord>();
  t->program = true;
  t->name = name;
  {
    std::lock_guard<std::mutex> lock(K().mutex);
    t->tid = K().nextTid++;
    t->hab = 0x10000 + t->tid;
    if (withQueue) {
      // The queue exists before the body runs, so a quit posted at once is never lost.
      t->queue = std::make_shared<MessageQueue>();
      t->queue->owner = t;
    }
    K().threads[t->tid] = t;
  }
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // The floor here is 8 MiB, so the 256 KiB minimum of DosCreateThread still yields 8 MiB.
  size_t size = std::max<size_t>(stack, size_t(8) << 20);
  pthread_attr_setstacksize(&attr, size);
  auto* block = new StartBlock{t, fn, param};
  pthread_t native;
  int rc;
  {
    // Held across the creation so that a very short thread cannot lower the count before it was
    // raised, which would wrap the unsigned value.
    std::lock_guard<std::mutex> lock(g_endedMutex);
    rc = pthread_create(&native, &attr, ThreadMain, block);
    if (rc == 0) ++g_nativesRunning;
  }
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    // ThreadMain never ran, so the block is still ours to free.
    delete block;
    std::lock_guard<std::mutex> lock(K().mutex);
    t->state = State::Ended;
    return nullptr;
  }
  return t;  // the thread records its own native handle when it starts; joined once it ends
}

}  // namespace pl::process

APIRET DosCreateThread(PTID ptid, PFNTHREAD pfn, uintptr_t param, ULONG, ULONG cbStack) {
  if (!ptid || !pfn) return ERROR_INVALID_PARAMETER;
  auto t = pl::process::CreateProgramThread(pfn, param, false, std::max<ULONG>(cbStack, 256 * 1024), "thread");
  if (!t) return ERROR_NOT_ENOUGH_MEMORY;
  *ptid = t->tid;
  return NO_ERROR;
}

APIRET DosWaitThread(PTID ptid, ULONG option) {
  if (!ptid) return ERROR_INVALID_PARAMETER;
  auto self = Current();
  const TID want = *ptid;
  const TID me = self ? self->tid : 0;
  TID found = 0;
  bool none = false;
  // Runs under K().mutex and returns true in two cases: a thread was found, or none is left to
  // wait for. With thread 3 ended and already reported and thread 4 running, a wait for any skips
  // 3, clears none at 4 and returns false.
  auto check = [&] {
    none = true;
    for (auto& [tid, t] : K().threads) {
      if (!t->program || tid == me) continue;
      if (want != 0 && tid != want) continue;
      if (t->state == State::Ended) {
        // A wait for any thread reports each ended one once; a wait by tid reports it again.
        if (!t->waitedFor || want != 0) {
          t->waitedFor = true;
          found = tid;
          return true;
        }
        continue;
      }
      none = false;
    }
    return none;  // nothing left to wait for
  };
  if (option == DCWW_NOWAIT) {
    std::lock_guard<std::mutex> lock(K().mutex);
    if (check() && found) {
      *ptid = found;
      return NO_ERROR;
    }
    // Without waiting, ERROR_INTERRUPT means that a matching thread still runs.
    return none ? ERROR_INVALID_THREADID : ERROR_INTERRUPT;
  }
  int64_t bound;
  {
    std::lock_guard<std::mutex> lock(K().mutex);
    // Even an indefinite wait has this bound; passing it ends the run through ForceEnd, which does
    // not return.
    bound = NowLocked() + pl::config::Get().exitWaitMs;
  }
  WaitEnd end = ServiceUntil(check, bound);
  if (end == WaitEnd::Timeout) {
    pl::process::ForceEnd("a thread wait passed its bound");
  }
  if (end == WaitEnd::Interrupted) return ERROR_INTERRUPT;
  if (found) {
    *ptid = found;
    return NO_ERROR;
  }
  return ERROR_INVALID_THREADID;
}

APIRET DosKillThread(TID tid) {
  std::lock_guard<std::mutex> lock(K().mutex);
  auto t = FindThread(tid);
  if (!t || !t->program || t->state == State::Ended) return ERROR_INVALID_THREADID;
  t->stopRequested = true;
  Wake(*t);
  // A thread without a queue learns of the stop only through stopRequested and the wake.
  if (t->queue) PostLocked(*t->queue, 0, WM_QUIT, 0, 0);
  return NO_ERROR;
}

APIRET DosSetPriority(ULONG scope, ULONG ulClass, LONG delta, ULONG tid) {
  // Process-wide scopes are accepted without effect.
  if (scope != PRTYS_THREAD) return NO_ERROR;
  auto self = Current();
  std::shared_ptr<ThreadRecord> t;
  {
    std::lock_guard<std::mutex> lock(K().mutex);
    t = tid == 0 ? self : FindThread(tid);
    if (!t) return ERROR_INVALID_THREADID;
    if (ulClass != PRTYC_NOCHANGE) t->priorityClass = static_cast<int>(ulClass);
    // The delta adds to the current level: 20 plus 15 stops at 31, and a following -31 gives 0.
    t->priorityLevel = std::clamp(t->priorityLevel + delta, -31, 31);
  }
  // Another thread's change stays in its record, because the native call reaches only the caller.
  if (t == self && pl::config::Get().nativePriorities) ApplyNativePriority(*t);
  return NO_ERROR;
}
