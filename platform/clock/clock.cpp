/*
 * Sleeps, timers and clock readings, all on state guarded by the kernel's mutex. A timer is an
 * entry in one shared list, keyed by window and id, so starting it again re-arms it instead of
 * adding a second. The functions that move the virtual clock process what has fallen due before
 * they release the mutex. Now() takes that mutex itself, so code already holding it must call
 * NowLocked().
 */
#include "platform/clock/clock.h"

#include <sched.h>

#include <algorithm>

#include "platform/thread/kernel.h"
#include "platform/win/window_table.h"

using namespace pl::kernel;

APIRET DosSleep(ULONG msec) {
  if (msec == 0) {
    sched_yield();
    return NO_ERROR;
  }
  std::shared_ptr<ThreadRecord> self = Current();
  // A thread the kernel has no record of is attached first, because blocking needs a record.
  if (!self) self = AttachCurrent(false, "foreign");
  std::unique_lock<std::mutex> lock(K().mutex);
  int64_t deadline = NowLocked() + msec;
  // The deadline is tested again after each block, so an early wake-up does not shorten the sleep.
  // Termination does end it early, still with NO_ERROR.
  while (NowLocked() < deadline && !K().terminating) {
    if (self->stopRequested) return ERROR_INTERRUPT;
    BlockLocked(lock, *self, State::BlockedClock, deadline);
  }
  return NO_ERROR;
}

ULONG WinStartTimer(HAB, HWND hwnd, ULONG idTimer, ULONG dtTimeout) {
  std::shared_ptr<ThreadRecord> self = Current();
  if (!self || !pl::win::IsWindowOfThread(hwnd, self->tid)) return 0;
  std::lock_guard<std::mutex> lock(K().mutex);
  // A timeout of 0 falls due 1 ms from now rather than at once.
  int64_t due = NowLocked() + std::max<ULONG>(dtTimeout, 1);
  auto& timers = K().timers;
  for (Timer& t : timers) {
    if (t.hwnd == hwnd && t.id == idTimer) {  // a restart re-arms from now
      t.interval = dtTimeout;
      t.due = due;
      return idTimer;
    }
  }
  timers.push_back({hwnd, idTimer, dtTimeout, due, self});
  return idTimer;
}

BOOL WinStopTimer(HAB, HWND hwnd, ULONG idTimer) {
  std::lock_guard<std::mutex> lock(K().mutex);
  auto& timers = K().timers;
  auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == idTimer; });
  if (it == timers.end()) return FALSE;
  // Ticks already noted for the thread are withdrawn too, or one could still arrive after the
  // stop. The timer must still be in the list here, since the iterator is used to reach its
  // thread.
  if (auto t = it->thread.lock(); t && t->queue) {
    auto& p = t->queue->timerPending;
    p.erase(std::remove(p.begin(), p.end(), std::make_pair(hwnd, idTimer)), p.end());
  }
  timers.erase(it);
  return TRUE;
}

// The cut to 32 bits makes this value wrap after about 49.7 days.
ULONG WinGetCurrentTime(HAB) { return static_cast<ULONG>(pl::clock::Now()); }

namespace pl::clock {

int64_t Now() {
  std::lock_guard<std::mutex> lock(K().mutex);
  return NowLocked();
}

bool IsVirtual() {
  std::lock_guard<std::mutex> lock(K().mutex);
  return K().clockMode != ClockMode::Real;
}

void Advance(int64_t ms) {
  std::lock_guard<std::mutex> lock(K().mutex);
  if (K().clockMode == ClockMode::Real) return;
  // A negative step counts as 0, so the clock never runs backwards.
  K().virtualNow += std::max<int64_t>(ms, 0);
  ProcessDueLocked();
}

bool AdvanceToNextDeadline() {
  std::lock_guard<std::mutex> lock(K().mutex);
  if (K().clockMode == ClockMode::Real) return false;
  int64_t next = NextDeadlineLocked();
  if (next < 0) return false;
  // A deadline already in the past leaves the time as it is and is simply processed.
  K().virtualNow = std::max(K().virtualNow, next);
  ProcessDueLocked();
  return true;
}

int64_t NextDeadline() {
  std::lock_guard<std::mutex> lock(K().mutex);
  return NextDeadlineLocked();
}

void StartTimerFor(HWND hwnd, ULONG id, ULONG ms) {
  auto w = pl::win::Find(hwnd);
  if (!w) return;
  std::lock_guard<std::mutex> lock(K().mutex);
  auto t = FindThread(w->tid);
  if (!t) return;
  int64_t due = NowLocked() + std::max<ULONG>(ms, 1);
  for (Timer& tm : K().timers)
    if (tm.hwnd == hwnd && tm.id == id) {
      tm.interval = ms;
      tm.due = due;
      return;
    }
  K().timers.push_back({hwnd, id, ms, due, t});
}

void StopTimersOf(HWND hwnd) {
  std::lock_guard<std::mutex> lock(K().mutex);
  auto& timers = K().timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }), timers.end());
}

}  // namespace pl::clock
