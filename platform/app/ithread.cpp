/*
 * Wraps kernel threads in objects that hold just a thread id. Queue, priority and stop requests
 * use that id afresh each time, so an IThread may outlive the thread it names; the queue and level
 * queries then answer 0 and the class query noChange. Lookups by id are made under the kernel
 * mutex. The application's message loop runs on whichever thread calls it.
 */
#include "platform/app/ithread.h"

#include "platform/diag/iexception.h"
#include "platform/thread/kernel.h"
#include "platform/thread/pmdos.h"
#include "platform/thread/process_internal.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/win/pmwin.h"

using namespace pl::kernel;

IApplication& IApplication::current() {
  static IApplication app;
  return app;
}

IApplication& IApplication::run() {
  HAB hab = WinInitialize(0);
  auto self = Current();
  // WinGetMsg needs a queue on this thread; one that already exists is kept.
  if (!self || !self->queue) WinCreateMsgQueue(hab, 0);
  QMSG q;
  while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
  return *this;
}

namespace {
void RunThreadFn(uintptr_t param) {
  std::unique_ptr<IThreadFn> fn(reinterpret_cast<IThreadFn*>(param));
  fn->run();
}
}  // namespace

IThread::IThread(IThreadFn* fn, bool autoInitGUI) {
  auto t = pl::process::CreateProgramThread(RunThreadFn, reinterpret_cast<uintptr_t>(fn), autoInitGUI, 0, "IThread");
  if (!t) {
    // RunThreadFn, which would have taken ownership of the body, will not run, so it is freed
    // before the throw.
    delete fn;
    ITHROW(IOutOfMemory("The thread could not be started"));
  }
  tid_ = t->tid;
}

IThread::IThread(const IThreadId& id) : tid_(id) {}

IThread::~IThread() = default;

IThread& IThread::current() {
  thread_local std::unique_ptr<IThread> mine;  // one per thread, for its life
  auto self = Current();
  if (!self) self = AttachCurrent(false, "foreign");
  // Rebuilding deletes the earlier object, so a reference kept from before the id changed no
  // longer holds.
  if (!mine || mine->tid_ != self->tid) mine = std::make_unique<IThread>(IThreadId(self->tid));
  return *mine;
}

HMQ IThread::messageQueue() const {
  std::lock_guard<std::mutex> lock(K().mutex);
  auto t = FindThread(tid_);
  return t && t->queue ? WinQueryQueueHandle(tid_) : 0;
}

// Computed without a lookup: thread 5 gives 0x10005 whether or not it still runs.
HAB IThread::anchorBlock() const { return 0x10000 + tid_; }

IThread& IThread::adjustPriority(int delta) {
  DosSetPriority(PRTYS_THREAD, PRTYC_NOCHANGE, delta, tid_);
  return *this;
}

IThread& IThread::setPriority(IApplication::PriorityClass cls, unsigned long level) {
  ULONG c = cls == IApplication::idleTime ? PRTYC_IDLETIME
          : cls == IApplication::timeCritical ? PRTYC_TIMECRITICAL
          : cls == IApplication::foregroundServer ? PRTYC_FOREGROUNDSERVER
          : cls == IApplication::regular ? PRTYC_REGULAR : PRTYC_NOCHANGE;
  LONG current;
  {
    std::lock_guard<std::mutex> lock(K().mutex);
    auto t = FindThread(tid_);
    current = t ? t->priorityLevel : 0;
  }
  // DosSetPriority takes a change of level, not a level: with 5 now and 20 wanted, 15 is passed.
  DosSetPriority(PRTYS_THREAD, c, static_cast<LONG>(level) - current, tid_);
  return *this;
}

IApplication::PriorityClass IThread::priorityClass() const {
  std::lock_guard<std::mutex> lock(K().mutex);
  auto t = FindThread(tid_);
  if (!t) return IApplication::noChange;
  switch (t->priorityClass) {
    case PRTYC_IDLETIME: return IApplication::idleTime;
    case PRTYC_TIMECRITICAL: return IApplication::timeCritical;
    case PRTYC_FOREGROUNDSERVER: return IApplication::foregroundServer;
    default: return IApplication::regular;
  }
}

unsigned long IThread::priorityLevel() const {
  std::lock_guard<std::mutex> lock(K().mutex);
  auto t = FindThread(tid_);
  return t ? static_cast<unsigned long>(t->priorityLevel) : 0;
}

bool IThread::stop() { return DosKillThread(tid_) == NO_ERROR; }
