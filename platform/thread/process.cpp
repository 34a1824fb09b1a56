// Process start and end, and the guard at the top of every program thread.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/base/config.h"
#include "platform/desktop/desktop_internal.h"
#include "platform/diag/iexception.h"
#include "platform/diag/log.h"
#include "platform/entry/program_entry.h"
#include "platform/session/session.h"
#include "platform/thread/process_internal.h"
#include "platform/win/pmwin.h"

using namespace pl::kernel;

namespace pl::process {

void AdoptCurrent(const std::shared_ptr<ThreadRecord>& record);

namespace {

std::mutex g_mutex;
bool g_inProcess = false;
SessionResult g_result;
std::function<void()> g_backendStop;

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
  pl::desktop::DestroyWindowsOfThread(self->tid);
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
    g_result.forced = true;
  }
  DosExit(EXIT_PROCESS, 1);
}

bool InProcess() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_inProcess;
}

void BeginSession(bool inProcess, ClockMode mode) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_inProcess = inProcess;
    g_result = {};
  }
  pl::session::ResetLayer(mode);
}

void RecordExit(int code) {
  std::lock_guard<std::mutex> lock(g_mutex);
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

void SetBackendStopper(std::function<void()> stop) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_backendStop = std::move(stop);
}

void StopBackend() {
  std::function<void()> stop;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    stop = std::move(g_backendStop);
    g_backendStop = nullptr;
  }
  if (stop) stop();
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
  throw pl::process::ThreadTermination{};
}

namespace pl {

namespace {
std::string ExecutablePath(const char* fallback) {
  if (!pl::config::Get().programPath.empty()) return pl::config::Get().programPath;
  char buf[PATH_MAX + 1];
  ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return fallback ? fallback : "";
  buf[n] = 0;
  return buf;
}
}  // namespace

int RunProgram(ProgramEntry entry, int argc, char** argv) {
  pl::config::LoadFromEnvironment();
  std::string self = ExecutablePath(argc > 0 ? argv[0] : nullptr);
  std::vector<char*> args(argv, argv + argc);
  if (args.empty()) args.push_back(nullptr);
  args[0] = self.data();
  args.push_back(nullptr);

  pl::session::ChooseDesktopSize();
  pl::process::BeginSession(false);
  if (!pl::session::StartBackend()) return 1;
  auto main = pl::kernel::AttachCurrent(true, "main");
  WinCreateMsgQueue(WinInitialize(0), 0);
  int rc = 0;
  pl::process::RunGuarded([&] { rc = entry(argc, args.data()); });
  pl::process::RecordExit(rc);

  // The program's entry returned: the threads still running end with the process, after being
  // told to quit and given a moment to do so.
  std::vector<TID> others;
  {
    std::lock_guard<std::mutex> lock(K().mutex);
    for (auto& [tid, t] : K().threads)
      if (t->program && t.get() != main.get() && t->state != State::Ended) others.push_back(tid);
  }
  for (TID tid : others) WinPostQueueMsg(WinQueryQueueHandle(tid), WM_QUIT, 0, 0);
  {
    std::unique_lock<std::mutex> lock(K().mutex);
    int64_t deadline = NowLocked() + 2000;
    auto anyLeft = [&] {
      for (TID tid : others)
        if (auto t = FindThread(tid); t && t->state != State::Ended) return true;
      return false;
    };
    while (anyLeft() && NowLocked() < deadline) {
      lock.unlock();
      ::usleep(5000);
      lock.lock();
    }
  }
  std::fflush(stdout);
  std::fflush(stderr);
  pl::process::StopBackend();
  ::_exit(pl::process::Result().exitCode);
}

}  // namespace pl
