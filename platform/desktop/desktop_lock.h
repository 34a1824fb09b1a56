// The desktop lock as a scope: notifications queued with Defer() run when the outermost scope
// of the thread ends, after the lock is released.
#pragma once

#include <mutex>

#include "platform/desktop/desktop_internal.h"

namespace pl::desktop {

class Locked {
 public:
  Locked();
  ~Locked();
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  std::unique_lock<std::recursive_mutex> lock_;
};

}  // namespace pl::desktop
