// The process run by the layer: set-up, the program's entry on thread 1, and the process's end.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/config.h"
#include "platform/entry/program_entry.h"
#include "platform/session/session.h"
#include "platform/thread/process_internal.h"
#include "platform/win/pmwin.h"

using namespace pl::kernel;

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
  pl::session::BeginSession(false);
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
