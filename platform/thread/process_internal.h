// Process and session lifecycle inside the layer: thread entry and exit, the guard at the top
// of every program thread, forced ends, and in-process sessions for the test driver.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/thread/kernel.h"
#include "platform/thread/pmdos.h"

namespace pl::process {

// Thrown by DosExit inside an in-process session (and by DosExit(EXIT_THREAD)) to unwind the
// calling thread; caught by the layer at the top of the thread. Not an IException.
struct ThreadTermination {};

std::shared_ptr<kernel::ThreadRecord> CreateProgramThread(PFNTHREAD fn, uintptr_t param, bool withQueue,
                                                          ULONG stack, const std::string& name);
// Joins the native threads of program threads that have ended, so that their last clean-up
// (thread-local storage) is over and their stacks are freed. Called before each new thread is
// made, and when a session ends with `awaitEnded`: then it first waits (bounded) for every thread
// marked ended to finish.
void ReapEndedThreads(bool awaitEnded);
void EnterThread(const std::shared_ptr<kernel::ThreadRecord>& record);
void LeaveThread();  // its windows are destroyed (kernel::ThreadEnding) and it is marked ended
void RunGuarded(const std::function<void()>& body);

// Ends the process (or the in-process session) after a bound passed: logs the threads left.
void ForceEnd(const char* reason);

// The session: one run of the program (the process, or one in-process test run).
struct SessionResult {
  bool ended = false;
  int exitCode = -1;
  bool forced = false;
  std::vector<std::string> threadsLeft;
};

bool InProcess();
// A new run: no result yet (the session resets the layer's tables).
void BeginRun(bool inProcess);
void RecordExit(int code);
SessionResult Result();

// What presents the desktop outside the process (the X11 backend), stopped before the process
// ends. The backend registers itself when it starts.
class Presentation {
 public:
  virtual void stop() = 0;

 protected:
  ~Presentation() = default;
};
void SetPresentation(Presentation* presentation);
void StopBackend();  // stops the registered presentation once; later calls do nothing

}  // namespace pl::process
