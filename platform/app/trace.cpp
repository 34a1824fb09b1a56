/*
 * Writes trace lines to a target chosen by environment variables, which are read on first use and
 * then cached. A Scope asks Enabled() once, when it is built; if tracing is on it writes an entry
 * line and deepens the thread's indent, and its destructor writes the matching exit line. The
 * mutex guards the settings and keeps the lines of different threads apart.
 */
#include "platform/app/trace.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/diag/log.h"
#include "platform/thread/kernel.h"

namespace pl::trace {

namespace {

enum class Mode { Off, Prefix, NoPrefix };

struct Settings {
  Mode mode = Mode::Off;
  std::string target = "STDERR";
};

std::mutex g_mutex;
std::atomic<int> g_loaded{0};  // 0: not read, 1: off, 2: on
Settings g_settings;
std::atomic<unsigned long> g_sequence{0};

// The layer's number of the calling thread, or 0 for a thread the layer does not know.
unsigned long ThreadNumber() {
  auto* t = pl::kernel::CurrentRaw();
  return t ? t->tid : 0;
}

const char* Env(const char* a, const char* b) {
  // An empty value counts as set, so b is consulted only when a is absent.
  const char* v = std::getenv(a);
  return v ? v : std::getenv(b);
}

void Load() {
  std::lock_guard<std::mutex> lock(g_mutex);
  Settings s;
  if (const char* v = Env("ICLUI TRACE", "ICLUI_TRACE")) {
    if (strcasecmp(v, "ON") == 0) s.mode = Mode::Prefix;
    if (strcasecmp(v, "NOPREFIX") == 0) s.mode = Mode::NoPrefix;
  }
  if (const char* t = Env("ICLUI TRACETO", "ICLUI_TRACETO")) s.target = t;
  g_settings = s;
  // Set after the settings. Enabled() may read it relaxed because WriteLine reads the settings
  // under the mutex.
  g_loaded = s.mode == Mode::Off ? 1 : 2;
}

thread_local int t_depth = 0;

}  // namespace

bool Enabled() {
  int l = g_loaded.load(std::memory_order_relaxed);
  if (l == 0) {
    Load();
    l = g_loaded.load();
  }
  return l == 2;
}

void Reload() { Load(); }

void WriteLine(const char* text) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::string line;
  if (g_settings.mode == Mode::Prefix) {
    char prefix[48];
    // The third line written, from thread 5, starts with "00000003 5 ".
    std::snprintf(prefix, sizeof prefix, "%08lu %lu ", g_sequence.fetch_add(1) + 1, ThreadNumber());
    line = prefix;
  }
  line += text;
  line += '\n';
  if (strcasecmp(g_settings.target.c_str(), "STDOUT") == 0) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  } else if (strcasecmp(g_settings.target.c_str(), "STDERR") == 0) {
    std::fwrite(line.data(), 1, line.size(), stderr);
  } else if (FILE* f = std::fopen(g_settings.target.c_str(), "a")) {
    // The file is reopened for each line; if that fails, the line is dropped.
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
  }
}

void Scope::Enter() {
  active_ = true;
  std::string s(static_cast<size_t>(t_depth) * 2, ' ');
  s += "+" + std::string(function_) + " line " + std::to_string(line_);
  ++t_depth;
  WriteLine(s.c_str());
}

void Scope::Exit() {
  // Lowered before the indent is built, so the exit line aligns with its entry.
  --t_depth;
  std::string s(static_cast<size_t>(t_depth > 0 ? t_depth : 0) * 2, ' ');
  s += "-" + std::string(function_);
  WriteLine(s.c_str());
}

}  // namespace pl::trace
