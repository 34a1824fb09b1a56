// Process start and end, and the guard at the top of every program thread.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

#include "platform/base/config.h"
#include "platform/diag/iexception.h"
#include "platform/diag/log.h"
#include "platform/thread/process_internal.h"

using namespace pl::kernel;

namespace pl::process {

// Ends a run in one of two ways: DosExit records the exit code, then either unwinds the calling
// thread with ThreadTermination, which RunGuarded absorbs, or flushes the output and leaves the
// process. ForceEnd takes the same road after logging what still runs. The run's result and the
// presentation are under g_mutex, the thread table under K().mutex; where both are needed, g_mutex
// is taken first.
void AdoptCurrent(const std::shared_ptr<ThreadRecord>& record);

namespace {

std::mutex g_mutex;
bool g_inProcess = false;
SessionResult g_result;
Presentation* g_presentation = nullptr;

// The caller holds K().mutex. Each entry brings its own leading space, so thread 3 named "thread"
// gives " 3(thread)" and no threads give an empty string.
std::string ThreadsLeftLocked() {
  std::string out;
  for (auto& [tid, t] : K().threads)
    if (t->program && t->state != State::Ended) out += " " + std::to_string(tid) + "(" + t->name + ")";
  return out;
}

}  // namespace

void EnterThread(const std::shared_ptr<ThreadRecord>& record) {
  {
    std::lock_guard<std::mutex> lock(K().mutex);
    record->native = pthread_self();
  }
  // The record was made by the creator; the thread now makes it its own.
  AdoptCurrent(record);
}

void LeaveThread() {
  auto self = Current();
  if (!self) return;
  // The record is still attached while its ending is handled; detaching first would leave
  // Current() without it.
  ThreadEnding(self->tid);
  DetachCurrent();
}

void RunGuarded(const std::function<void()>& body) {
  try {
    body();
  } catch (ThreadTermination&) {
  } catch (IException& e) {
    const IExceptionLocation* loc = e.locationAtIndex(0);
    pl::log::Write("exception left a thread: %s (%s %s %lu)", e.text(), loc ? loc->fileName() : "",
                   loc ? loc->functionName() : "", loc ? loc->lineNumber() : 0ul);
    ForceEnd("an exception left a program thread");
  } catch (std::exception& e) {
    pl::log::Write("exception left a thread: %s", e.what());
    ForceEnd("an exception left a program thread");
  }
}

void ForceEnd(const char* reason) {
  std::string left;
  {
    std::lock_guard<std::mutex> lock(K().mutex);
    left = ThreadsLeftLocked();
  }
  pl::log::Write("ending the process: %s; threads left:%s", reason, left.c_str());
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Set before DosExit, which does not come back.
    g_result.forced = true;
  }
  DosExit(EXIT_PROCESS, 1);
}

bool InProcess() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_inProcess;
}

void BeginRun(bool inProcess) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_inProcess = inProcess;
  g_result = {};
}

void RecordExit(int code) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // The first exit code wins: after RecordExit(0), a forced end's 1 leaves exitCode at 0, though
  // forced still becomes true.
  if (!g_result.ended) {
    g_result.ended = true;
    g_result.exitCode = code;
  }
}

SessionResult Result() {
  std::lock_guard<std::mutex> lock(g_mutex);
  SessionResult r = g_result;
  std::lock_guard<std::mutex> klock(K().mutex);
  for (auto& [tid, t] : K().threads)
    if (t->program && t->state != State::Ended) r.threadsLeft.push_back(std::to_string(tid) + "(" + t->name + ")");
  return r;
}

void SetPresentation(Presentation* presentation) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_presentation = presentation;
}

void StopBackend() {
  Presentation* presentation;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Taking the pointer out under the lock lets only one of two racing callers stop it; stop()
    // then runs unlocked.
    presentation = std::exchange(g_presentation, nullptr);
  }
  if (presentation) presentation->stop();
}

}  // namespace pl::process

void DosExit(ULONG action, ULONG result) {
  if (action == EXIT_PROCESS) {
    pl::process::RecordExit(static_cast<int>(result));
    if (pl::process::InProcess()) {
      pl::kernel::SetTerminating();
      throw pl::process::ThreadTermination{};
    }
    std::fflush(stdout);
    std::fflush(stderr);
    pl::process::StopBackend();
    ::_exit(static_cast<int>(result));
  }
  // Reached for each action but EXIT_PROCESS; the result is dropped.
  throw pl::process::ThreadTermination{};
}
