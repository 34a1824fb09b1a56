// The class library's trace: a scope at the entry of a function writes an entry line naming the
// function's signature and line, and an exit line when it closes. Written only when the switch
// "ICLUI TRACE" (or ICLUI_TRACE) is ON or NOPREFIX, to the target that "ICLUI TRACETO" names
// (STDERR, the default; STDOUT; or a file path). Trace never changes behaviour.
#pragma once

namespace pl::trace {

bool Enabled();
void Reload();  // re-read the switches (tests)

class Scope {
 public:
  Scope(const char* function, int line) : function_(function), line_(line) {
    if (Enabled()) Enter();
  }
  ~Scope() {
    if (active_) Exit();
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  void Enter();
  void Exit();
  const char* function_;
  int line_;
  bool active_ = false;
};

void WriteLine(const char* text);

}  // namespace pl::trace

#define IFUNCTRACE_DEVELOP() ::pl::trace::Scope pl_trace_scope_(__PRETTY_FUNCTION__, __LINE__)
#define IFUNCTRACE_ALL() IFUNCTRACE_DEVELOP()
#define IMODTRACE_DEVELOP(name) ::pl::trace::Scope pl_trace_scope_(name, __LINE__)
