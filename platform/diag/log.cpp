/*
 * Formats each message outside the lock, then under it appends the line to memory or writes it to
 * stderr.
 */
#include "platform/diag/log.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace pl::log {

namespace {
std::mutex g_mutex;
bool g_memory = false;
std::string g_buffer;
}  // namespace

void Write(const char* fmt, ...) {
  char buf[2048];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(buf, sizeof buf - 1, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  // vsnprintf returns the length it wanted, not what fitted: for 5000 characters n is 5000 but buf
  // holds 2046, and the newline still fits at index 2046.
  size_t len = std::min<size_t>(static_cast<size_t>(n), sizeof buf - 2);
  if (len == 0 || buf[len - 1] != '\n') buf[len++] = '\n';
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_memory) {
    g_buffer.append(buf, len);
  } else {
    std::string line = "[platform] ";
    line.append(buf, len);
    ssize_t ignored = ::write(2, line.data(), line.size());
    (void)ignored;
  }
}

void CaptureToMemory(bool on) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_memory = on;
}

std::string Captured() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_buffer;
}

void ClearCaptured() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_buffer.clear();
}

}  // namespace pl::log
