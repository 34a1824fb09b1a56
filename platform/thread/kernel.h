// The layer's scheduler state: the thread registry, message queues, the clock, timers and the
// one rule by which every wait serves messages sent to the waiting thread's windows.
//
// One mutex (Kernel::mutex) guards all of it. Every thread waits on its own condition
// variable; whoever makes a thread runnable calls Wake() on it. A thread marked blocked has
// nothing to do, so "every program thread is blocked" is an exact idle test, on which the
// virtual clock and the test driver's waits rely.
//
// Internal to the layer.
#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/base/messages.h"

namespace pl::kernel {

struct ThreadRecord;

// The answer to a message sent across threads. Both sides hold it, so either side ending gives
// the other a definite result and never a hang.
struct Reply {
  bool done = false;
  MRESULT result = 0;
  std::weak_ptr<ThreadRecord> waiter;
};

struct SentMessage {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1, mp2;
  std::shared_ptr<Reply> reply;
};

struct PostedMessage {
  QMSG qmsg;
  std::shared_ptr<void> payload;  // kept alive until the message is retrieved
};

struct MessageQueue {
  std::weak_ptr<ThreadRecord> owner;
  std::deque<PostedMessage> posted;  // posts and input, in arrival order
  std::deque<SentMessage> sent;
  std::vector<HWND> paintPending;    // windows with an update region, first come first served
  std::vector<std::pair<HWND, ULONG>> timerPending;  // coalesced ticks
  bool destroyed = false;
  ULONG size = 0;  // as asked; queues are unbounded
};

enum class State { Running, BlockedQueue, BlockedClock, BlockedObject, Ended };

struct ThreadRecord {
  TID tid = 0;
  bool program = true;  // the program's threads are in the registry; the layer's own are not
  std::string name;
  State state = State::Running;
  std::condition_variable cv;
  std::shared_ptr<MessageQueue> queue;
  HAB hab = 0;
  int64_t deadline = -1;  // clock deadline of the current timed wait, -1 none
  bool stopRequested = false;
  bool forcedEnd = false;
  int priorityClass = 2;  // PRTYC_REGULAR
  int priorityLevel = 0;  // 0..31
  pthread_t native{};
  int modalDepth = 0;
  int sendDepth = 0;
  bool waitedFor = false;  // DosWaitThread(0) has reported its end
};

// Timers behind WinStartTimer. A tick is due at `due`; after it is queued the next is due one
// interval later.
struct Timer {
  HWND hwnd;
  ULONG id;
  ULONG interval;
  int64_t due;
  std::weak_ptr<ThreadRecord> thread;
};

enum class ClockMode { Real, VirtualAuto, VirtualManual };

struct Kernel {
  std::mutex mutex;
  std::condition_variable idleCv;  // the driver waits here
  std::map<TID, std::shared_ptr<ThreadRecord>> threads;
  TID nextTid = 1;
  ClockMode clockMode = ClockMode::Real;
  int64_t virtualNow = 0;
  int64_t autoHorizon = -1;  // the virtual clock may jump to deadlines up to here (-1: not now)
  std::vector<Timer> timers;
  uint64_t idleGeneration = 0;
  bool terminating = false;  // the process is ending: every wait returns
};

Kernel& K();

// The calling thread's record; null for a thread the layer does not know.
std::shared_ptr<ThreadRecord> Current();
ThreadRecord* CurrentRaw();
// Registers the calling thread (thread 1 for the first program thread of a session).
std::shared_ptr<ThreadRecord> AttachCurrent(bool program, const std::string& name);
void DetachCurrent(int exitState = 0);  // marks the caller ended and wakes its waiters
// Semaphores owned by a thread that ends pass to their next requester (semaphores.cpp).
void ReleaseMutexesOfLocked(TID tid);
std::shared_ptr<ThreadRecord> FindThread(TID tid);

// Under K().mutex:
void Wake(ThreadRecord& t);
void WakeObjectWaiters();  // threads waiting on a thread's end, a semaphore or a mutex
int64_t NowLocked();
// Blocks the caller until woken, the clock passes `deadline` (-1: none) or the process ends.
void BlockLocked(std::unique_lock<std::mutex>& lock, ThreadRecord& self, State kind, int64_t deadline);
// Fires what is due on the clock: ends timed waits and queues timer ticks.
void ProcessDueLocked();
bool AllProgramThreadsBlockedLocked();
int64_t NextDeadlineLocked();  // -1 none

// Servicing wait: runs `done` under the lock until it holds, handling messages sent to the
// caller's windows meanwhile (never posted ones). False when the deadline passed first, the
// thread was asked to stop or the process is ending.
enum class WaitEnd { Done, Timeout, Interrupted };
WaitEnd ServiceUntil(const std::function<bool()>& done, int64_t deadline = -1);

// Handles one sent message of the caller's queue, unlocking while it runs. True if one ran.
bool HandleOneSentLocked(std::unique_lock<std::mutex>& lock, ThreadRecord& self);

// What the kernel needs of the window modules above it. The session installs the desktop's.
class Windows {
 public:
  // Delivers a message sent to a window of the calling thread and returns its result.
  virtual MRESULT dispatch(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) = 0;
  // The calling program thread ends: the windows it leaves are destroyed.
  virtual void threadEnding(TID tid) = 0;

 protected:
  ~Windows() = default;
};
void SetWindows(Windows* windows);
MRESULT DispatchDirect(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void ThreadEnding(TID tid);

// Puts a message at the end of a queue and wakes its thread; false when the queue has ended.
bool PostLocked(MessageQueue& q, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, std::shared_ptr<void> payload = nullptr);

// Session lifecycle (tests run several in one process).
void ResetForSession(ClockMode mode);
void SetTerminating();

}  // namespace pl::kernel
