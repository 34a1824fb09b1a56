// Exit's request to the loads in progress. A load that runs when the program ends would hold its
// slot thread past Exit's bound; so the shutdown sets this once, and the decoders look at it
// between chunks and between records and end at once. Cleared when the program starts.
#pragma once

#include <atomic>

namespace load_stop {

inline std::atomic<bool>& Flag() {
  static std::atomic<bool> flag{false};
  return flag;
}
inline void Request() { Flag().store(true, std::memory_order_relaxed); }
inline void Clear() { Flag().store(false, std::memory_order_relaxed); }
inline bool Requested() { return Flag().load(std::memory_order_relaxed); }

}  // namespace load_stop
