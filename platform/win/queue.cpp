// Anchor blocks, message queues, posting, sending and retrieval.
//
// Order of retrieval (one loop, below in GetMessage): messages sent to the thread's windows are
// handled inside the call first; then posted messages and input, in arrival order; then
// WM_PAINT for windows with an update region; then WM_TIMER.
#include <algorithm>
#include <string>

#include "platform/diag/log.h"
#include "platform/thread/kernel.h"
#include "platform/win/pmwin.h"
#include "platform/win/window_table.h"

using namespace pl::kernel;

namespace {

// Marks a queue handle in its top byte: thread 5 gets 0x5100000000000005. WinPostQueueMsg checks
// this byte before it reads the low 32 bits as a thread id.
constexpr uint64_t kQueueTag = uint64_t(0x51) << 56;

HMQ QueueHandleOf(TID tid) { return kQueueTag | tid; }

// Null unless the calling thread has a live queue. A destroyed queue stays attached to its thread,
// only flagged, until WinCreateMsgQueue replaces it.
std::shared_ptr<ThreadRecord> SelfWithQueue() {
  auto self = Current();
  return self && self->queue && !self->queue->destroyed ? self : nullptr;
}

// Window 0 matches every window and the range 0, 0 every message; any other range includes both
// ends.
bool InFilter(const QMSG& m, HWND hwndFilter, ULONG first, ULONG last) {
  if (hwndFilter && m.hwnd != hwndFilter) return false;
  if (first == 0 && last == 0) return true;
  return m.msg >= first && m.msg <= last;
}

// Owns the payload of the posted message this thread removed last, so that a text pointer in its
// second parameter stays valid while the message is handled.
thread_local std::shared_ptr<void> t_lastPayload;

// The one retrieval loop. Returns true with a message, false when `wait` is off and nothing is
// there. WM_QUIT is returned like any message.
bool GetMessage(ThreadRecord& self, QMSG& out, HWND hwndFilter, ULONG first, ULONG last, bool remove, bool wait) {
  std::unique_lock<std::mutex> lock(K().mutex);
  // Each pass starts again from the top, because the queue may have changed while a sent message
  // was handled or the thread was blocked.
  for (;;) {
    MessageQueue& q = *self.queue;
    // Termination overrides filters and queued messages: each call then yields a made-up WM_QUIT,
    // so message loops wind down.
    if (K().terminating) {
      out = {0, WM_QUIT, 0, 0, static_cast<ULONG>(NowLocked()), 0, 0, 0};
      return true;
    }
    if (HandleOneSentLocked(lock, self)) continue;
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
      // WM_QUIT passes any filter, so a loop that asks for a narrow range can still end. Skipped
      // messages keep their place.
      if (!InFilter(it->qmsg, hwndFilter, first, last) && it->qmsg.msg != WM_QUIT) continue;
      out = it->qmsg;
      if (remove) {
        // The payload must be moved out before the erase destroys its entry; the assignment also
        // releases the previous one.
        t_lastPayload = std::move(it->payload);
        q.posted.erase(it);
      }
      return true;
    }
    if (!q.paintPending.empty() && (first == 0 || (WM_PAINT >= first && WM_PAINT <= last))) {
      auto it = std::find_if(q.paintPending.begin(), q.paintPending.end(),
                             [&](HWND h) { return !hwndFilter || h == hwndFilter; });
      if (it != q.paintPending.end()) {
        // The window stays pending until its update region is validated.
        out = {*it, WM_PAINT, 0, 0, static_cast<ULONG>(NowLocked()), 0, 0, 0};
        return true;
      }
    }
    if (!q.timerPending.empty() && (first == 0 || (WM_TIMER >= first && WM_TIMER <= last))) {
      auto it = std::find_if(q.timerPending.begin(), q.timerPending.end(),
                             [&](const auto& p) { return !hwndFilter || p.first == hwndFilter; });
      if (it != q.timerPending.end()) {
        out = {it->first, WM_TIMER, static_cast<MPARAM>(it->second), 0, static_cast<ULONG>(NowLocked()), 0, 0, 0};
        // A peek without removal leaves the timer pending, so the next retrieval can report it
        // again.
        if (remove) q.timerPending.erase(it);
        return true;
      }
    }
    if (!wait) return false;
    BlockLocked(lock, self, State::BlockedQueue, -1);
  }
}

}  // namespace

namespace pl::win {

// The payload travels with the message and keeps alive what the parameters point to. Window 0
// means the calling thread's own queue. The result is FALSE for an unknown window, for a missing
// queue, or when PostLocked declines.
BOOL PostWithPayload(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, std::shared_ptr<void> payload) {
  std::shared_ptr<MessageQueue> q;
  if (hwnd == 0) {
    auto self = Current();
    if (!self) return FALSE;
    q = self->queue;
  } else {
    auto w = Find(hwnd);
    if (!w) return FALSE;
    q = w->queue.lock();
  }
  if (!q) return FALSE;
  std::lock_guard<std::mutex> lock(K().mutex);
  return PostLocked(*q, hwnd, msg, mp1, mp2, std::move(payload)) ? TRUE : FALSE;
}

BOOL DestroyQueue(HMQ hmq) {
  auto self = Current();
  // A thread can destroy only its own queue: the handle must match its thread id.
  if (!self || !self->queue || hmq != QueueHandleOf(self->tid)) return FALSE;
  std::lock_guard<std::mutex> lock(K().mutex);
  self->queue->destroyed = true;
  // Senders wait in WinSendMsg for reply->done, so each is marked done and woken before the list
  // is cleared; otherwise they would wait for an answer that never comes.
  for (SentMessage& s : self->queue->sent) {
    s.reply->done = true;
    if (auto w = s.reply->waiter.lock()) Wake(*w);
  }
  self->queue->sent.clear();
  self->queue->posted.clear();
  return TRUE;
}

}  // namespace pl::win

HAB WinInitialize(ULONG) {
  auto self = Current();
  if (!self) self = AttachCurrent(false, "foreign");
  std::lock_guard<std::mutex> lock(K().mutex);
  // Built from the thread id, so thread 3 gets 0x10003; WinQueryAnchorBlock computes the same
  // value from the window's thread.
  if (!self->hab) self->hab = 0x10000 + self->tid;
  return self->hab;
}

BOOL WinTerminate(HAB) { return TRUE; }

HMQ WinCreateMsgQueue(HAB, LONG cmsg) {
  auto self = Current();
  if (!self) self = AttachCurrent(false, "foreign");
  std::lock_guard<std::mutex> lock(K().mutex);
  if (!self->hab) self->hab = 0x10000 + self->tid;
  // A second call with a live queue returns the same handle and ignores cmsg.
  if (!self->queue || self->queue->destroyed) {
    self->queue = std::make_shared<MessageQueue>();
    self->queue->owner = self;
    self->queue->size = static_cast<ULONG>(cmsg);
  }
  return QueueHandleOf(self->tid);
}

HAB WinQueryAnchorBlock(HWND hwnd) {
  auto w = pl::win::Find(hwnd);
  if (!w) return 0;
  return 0x10000 + w->tid;
}

// Computed without a lookup, so a handle comes back even for a thread that has no queue;
// WinPostQueueMsg finds that out.
HMQ WinQueryQueueHandle(TID tid) { return QueueHandleOf(tid); }

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return pl::win::PostWithPayload(hwnd, msg, mp1, mp2, nullptr);
}

BOOL WinPostMsgText(HWND hwnd, ULONG msg, MPARAM mp1, PCSZ text) {
  auto copy = std::make_shared<std::string>(text ? text : "");
  // Moving the shared_ptr below does not move the string, so this pointer stays good for as long
  // as the payload lives. A null text is sent as an empty string.
  MPARAM mp2 = MPFROMP(copy->c_str());
  return pl::win::PostWithPayload(hwnd, msg, mp1, mp2, std::move(copy));
}

BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if ((hmq & (uint64_t(0xFF) << 56)) != kQueueTag) return FALSE;
  TID tid = static_cast<TID>(hmq & 0xFFFFFFFFu);
  std::lock_guard<std::mutex> lock(K().mutex);
  auto t = FindThread(tid);
  // Posted with window 0, so a retrieval that filters on a window passes over it.
  return t && t->queue && PostLocked(*t->queue, 0, msg, mp1, mp2) ? TRUE : FALSE;
}

// A send to the thread's own window runs on the caller's stack; one to another thread queues an
// entry with a shared Reply and waits for it. A result of 0 may be the window's answer or a failed
// send.
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  constexpr int kMaxSendDepth = 64;
  auto w = pl::win::Find(hwnd);
  if (!w) return 0;
  auto self = Current();
  if (!self) self = AttachCurrent(false, "foreign");
  if (w->tid == self->tid) {
    // A procedure that sends to its own thread's windows without end would overflow the stack;
    // past this depth the send fails instead, with a line in the log that names it (Wine keeps
    // the same bound on window-procedure recursion).
    if (self->sendDepth >= kMaxSendDepth) {
      pl::log::Write("win: message 0x%lx to window 0x%llx refused: sends nested %d deep on thread %lu",
                     static_cast<unsigned long>(msg), static_cast<unsigned long long>(hwnd), kMaxSendDepth,
                     static_cast<unsigned long>(self->tid));
      return 0;
    }
    self->sendDepth++;
    // The destructor lowers the count on every way out, exceptions included.
    struct Depth {
      ThreadRecord& t;
      ~Depth() { t.sendDepth--; }
    } depth{*self};
    return pl::win::Dispatch(hwnd, msg, mp1, mp2);
  }
  auto reply = std::make_shared<Reply>();
  reply->waiter = self;
  {
    std::lock_guard<std::mutex> lock(K().mutex);
    auto target = FindThread(w->tid);
    // Checked under the same lock as the push, which DestroyQueue also takes, so the queue cannot
    // be destroyed in between and strand the sender.
    if (!target || target->state == State::Ended || !target->queue || target->queue->destroyed) return 0;
    target->queue->sent.push_back({hwnd, msg, mp1, mp2, reply});
    Wake(*target);
  }
  // Incoming sends are served during the wait; otherwise two threads sending to each other would
  // both block.
  pl::kernel::ServiceUntil([&] { return reply->done; });
  std::lock_guard<std::mutex> lock(K().mutex);
  return reply->done ? reply->result : 0;
}

BOOL WinGetMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last) {
  auto self = SelfWithQueue();
  if (!self || !pqmsg) return FALSE;
  GetMessage(*self, *pqmsg, hwndFilter, first, last, true, true);
  // GetMessage returns WM_QUIT like any message; turning it into FALSE here ends a while
  // (WinGetMsg(...)) loop, with *pqmsg still filled in.
  return pqmsg->msg == WM_QUIT ? FALSE : TRUE;
}

BOOL WinPeekMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last, ULONG fl) {
  auto self = SelfWithQueue();
  if (!self || !pqmsg) return FALSE;
  // Never blocks. Unlike in WinGetMsg, a WM_QUIT found here gives TRUE, so the caller must check
  // for it.
  return GetMessage(*self, *pqmsg, hwndFilter, first, last, fl & PM_REMOVE, false) ? TRUE : FALSE;
}

BOOL WinInSendMsg(HAB) {
  auto self = Current();
  return self && self->sendDepth > 0;
}
