/*
 * Keeps a registry of threads and lets each one block on its own condition variable until another
 * thread wakes it, a deadline passes or the session ends. A servicing wait loops in ServiceUntil,
 * which tests its condition, runs one message sent to the caller and only then sleeps in
 * BlockLocked. Whoever changes shared state does so under K().mutex and calls Wake, and the
 * sleeper then tests its condition again. FindThread, the wake functions and those named Locked
 * expect the mutex to be held already. Attaching, detaching, ServiceUntil, the session reset and
 * SetTerminating take it themselves, so calling them with it held would deadlock.
 */
#include "platform/thread/kernel.h"

#include <algorithm>
#include <chrono>

#include "platform/diag/log.h"

namespace pl::kernel {

// Shares ownership with the registry, so a running thread's record outlives its removal by
// ResetForSession.
thread_local std::shared_ptr<ThreadRecord> t_current;

namespace {

Windows* g_windows = nullptr;
// Layer and test threads are numbered apart from the program's, so program ids run 1, 2, 3...
TID g_nextForeignTid = 10001;

// Fixed at the first call, so that millisecond deadlines can be turned back into time points in
// BlockLocked with the same origin RealNow counts from.
std::chrono::steady_clock::time_point RealEpoch() {
  static const auto epoch = std::chrono::steady_clock::now();
  return epoch;
}

int64_t RealNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - RealEpoch())
      .count();
}

}  // namespace

Kernel& K() {
  // Never destroyed: threads may outlive static destruction.
  static Kernel* k = new Kernel;
  return *k;
}

std::shared_ptr<ThreadRecord> Current() { return t_current; }
ThreadRecord* CurrentRaw() { return t_current.get(); }

std::shared_ptr<ThreadRecord> AttachCurrent(bool program, const std::string& name) {
  if (t_current) return t_current;
  auto t = std::make_shared<ThreadRecord>();
  t->program = program;
  t->name = name;
  t->native = pthread_self();
  {
    std::lock_guard<std::mutex> lock(K().mutex);
    t->tid = program ? K().nextTid++ : g_nextForeignTid++;
    K().threads[t->tid] = t;
  }
  t_current = t;
  return t;
}

}  // namespace pl::kernel

namespace pl::process {
// Binds an existing record to the calling thread without registering it; a later AttachCurrent
// then returns this record and hands out no new id.
void AdoptCurrent(const std::shared_ptr<pl::kernel::ThreadRecord>& record) { pl::kernel::t_current = record; }
}  // namespace pl::process

namespace pl::kernel {

void DetachCurrent(int) {
  std::shared_ptr<ThreadRecord> t = t_current;
  if (!t) return;
  {
    std::lock_guard<std::mutex> lock(K().mutex);
    t->state = State::Ended;
    if (t->queue) {
      // From here PostLocked refuses the queue. Senders still waiting get the reply's default
      // result, 0.
      t->queue->destroyed = true;
      // Answer sends nobody will serve now.
      for (SentMessage& s : t->queue->sent) {
        s.reply->done = true;
        if (auto w = s.reply->waiter.lock()) Wake(*w);
      }
      t->queue->sent.clear();
      t->queue->posted.clear();
    }
    K().timers.erase(std::remove_if(K().timers.begin(), K().timers.end(),
                                    [&](const Timer& tm) { return tm.thread.lock() == t; }),
                     K().timers.end());
    ReleaseMutexesOfLocked(t->tid);
    WakeObjectWaiters();
    // A thread's end can leave only blocked program threads behind without BlockLocked running, so
    // idle waiters are told here too.
    K().idleCv.notify_all();
  }
  t_current.reset();
}

std::shared_ptr<ThreadRecord> FindThread(TID tid) {
  auto it = K().threads.find(tid);
  return it == K().threads.end() ? nullptr : it->second;
}

void Wake(ThreadRecord& t) {
  // The state changes here, not when the thread gets to run, so the idle test counts a woken
  // thread as busy at once. An ended thread is never revived.
  if (t.state != State::Ended) t.state = State::Running;
  t.cv.notify_all();
}

void WakeObjectWaiters() {
  for (auto& [tid, t] : K().threads)
    if (t->state == State::BlockedObject) Wake(*t);
}

int64_t NowLocked() {
  return K().clockMode == ClockMode::Real ? RealNow() : K().virtualNow;
}

// Also true when no live program thread is left.
bool AllProgramThreadsBlockedLocked() {
  for (auto& [tid, t] : K().threads) {
    if (!t->program || t->state == State::Ended) continue;
    if (t->state == State::Running) return false;
  }
  return true;
}

int64_t NextDeadlineLocked() {
  int64_t next = -1;
  auto consider = [&](int64_t d) {
    if (d >= 0 && (next < 0 || d < next)) next = d;
  };
  for (auto& [tid, t] : K().threads)
    if (t->state == State::BlockedClock || t->state == State::BlockedObject || t->state == State::BlockedQueue)
      consider(t->deadline);
  for (const Timer& tm : K().timers) consider(tm.due);
  return next;
}

void ProcessDueLocked() {
  int64_t now = NowLocked();
  for (auto& [tid, t] : K().threads)
    if (t->state != State::Running && t->state != State::Ended && t->deadline >= 0 && t->deadline <= now)
      Wake(*t);
  for (Timer& tm : K().timers) {
    if (tm.due > now) continue;
    // Counted from now, not from the missed due time: due 100, interval 50, now 230 gives one tick
    // and a next due of 280. An interval of 0 becomes 1, or the timer would stay due on every
    // pass.
    tm.due = now + std::max<ULONG>(tm.interval, 1);
    auto t = tm.thread.lock();
    if (!t || !t->queue || t->queue->destroyed) continue;
    auto& pending = t->queue->timerPending;
    std::pair<HWND, ULONG> key{tm.hwnd, tm.id};
    if (std::find(pending.begin(), pending.end(), key) == pending.end()) pending.push_back(key);
    Wake(*t);
  }
}

void BlockLocked(std::unique_lock<std::mutex>& lock, ThreadRecord& self, State kind, int64_t deadline) {
  Kernel& k = K();
  if (k.terminating) return;
  int64_t effective = deadline;
  if (k.clockMode == ClockMode::Real) {
    // On the real clock each thread wakes itself for its own timers.
    for (const Timer& tm : k.timers)
      if (tm.thread.lock().get() == &self && (effective < 0 || tm.due < effective)) effective = tm.due;
  }
  // Set before the idle test below, so the last program thread to block counts itself. The mutex
  // stays held until the wait releases it, so no Wake can slip in between.
  self.state = kind;
  self.deadline = deadline;
  if (self.program && AllProgramThreadsBlockedLocked()) {
    k.idleGeneration++;
    k.idleCv.notify_all();
  }
  if (k.clockMode == ClockMode::Real && effective >= 0) {
    auto when = RealEpoch() + std::chrono::milliseconds(effective);
    self.cv.wait_until(lock, when, [&] { return self.state == State::Running || k.terminating || RealNow() >= effective; });
    ProcessDueLocked();
  } else {
    self.cv.wait(lock, [&] { return self.state == State::Running || k.terminating; });
  }
  // A wait ended by time or termination leaves the blocked state in place, so it is cleared here.
  // The caller isn't told why it woke and must check for itself.
  if (self.state != State::Ended) self.state = State::Running;
  self.deadline = -1;
}

bool HandleOneSentLocked(std::unique_lock<std::mutex>& lock, ThreadRecord& self) {
  if (!self.queue || self.queue->sent.empty()) return false;
  // Taken off the queue before unlocking, since other threads may add to it and the handler may
  // itself serve further messages.
  SentMessage s = std::move(self.queue->sent.front());
  self.queue->sent.pop_front();
  lock.unlock();
  MRESULT result = 0;
  try {
    result = DispatchDirect(s.hwnd, s.msg, s.mp1, s.mp2);
  } catch (...) {
    // The sender is released with result 0 before the exception travels on, and the lock is held
    // again as the caller expects.
    lock.lock();
    s.reply->done = true;
    if (auto w = s.reply->waiter.lock()) Wake(*w);
    throw;
  }
  lock.lock();
  s.reply->done = true;
  s.reply->result = result;
  if (auto w = s.reply->waiter.lock()) Wake(*w);
  return true;
}

WaitEnd ServiceUntil(const std::function<bool()>& done, int64_t deadline) {
  std::shared_ptr<ThreadRecord> self = Current();
  if (!self) self = AttachCurrent(false, "foreign");
  std::unique_lock<std::mutex> lock(K().mutex);
  for (;;) {
    // The order decides the outcome: a condition that holds wins over termination and timeout, and
    // waiting sent messages are served even when the deadline has passed.
    if (done()) return WaitEnd::Done;
    if (K().terminating || self->stopRequested) return WaitEnd::Interrupted;
    if (HandleOneSentLocked(lock, *self)) continue;
    if (deadline >= 0 && NowLocked() >= deadline) return WaitEnd::Timeout;
    BlockLocked(lock, *self, State::BlockedObject, deadline);
  }
}

void SetWindows(Windows* windows) { g_windows = windows; }

MRESULT DispatchDirect(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return g_windows ? g_windows->dispatch(hwnd, msg, mp1, mp2) : 0;
}

void ThreadEnding(TID tid) {
  if (g_windows) g_windows->threadEnding(tid);
}

bool PostLocked(MessageQueue& q, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, std::shared_ptr<void> payload) {
  if (q.destroyed) return false;
  q.posted.push_back({{hwnd, msg, mp1, mp2, static_cast<ULONG>(NowLocked()), 0, 0, 0}, std::move(payload)});
  if (auto t = q.owner.lock()) Wake(*t);
  return true;
}

void ResetForSession(ClockMode mode) {
  std::lock_guard<std::mutex> lock(K().mutex);
  Kernel& k = K();
  // Records of ended threads go; the caller's own record (the test thread) stays.
  for (auto it = k.threads.begin(); it != k.threads.end();) {
    // Program records go whatever their state, so ids can restart at 1 without clashing.
    if (it->second->state == State::Ended || it->second->program) it = k.threads.erase(it);
    else ++it;
  }
  k.nextTid = 1;
  k.clockMode = mode;
  k.virtualNow = 0;
  k.autoHorizon = -1;
  k.timers.clear();
  k.terminating = false;
}

void SetTerminating() {
  std::lock_guard<std::mutex> lock(K().mutex);
  K().terminating = true;
  // Waits also test the flag itself, and BlockLocked returns at once while it is set, until
  // ResetForSession clears it.
  for (auto& [tid, t] : K().threads) Wake(*t);
  K().idleCv.notify_all();
}

}  // namespace pl::kernel
