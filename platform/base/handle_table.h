// Generation-tagged handles. A handle is a slot index plus a generation, so a handle whose
// object is gone never names a later object: every call on it fails cleanly.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/types.h"

namespace pl {

enum class HandleKind : uint8_t { Window = 1, PresSpace, DeviceContext, Bitmap, Palette, Mutex, EventSem, Queue, Anchor, Pointer, File };

template <typename T, HandleKind Kind>
class HandleTable {
 public:
  LHANDLE insert(std::shared_ptr<T> object) {
    std::lock_guard<std::mutex> lock(mutex_);
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<uint32_t>(slots_.size());
      slots_.push_back({});
    }
    Slot& s = slots_[index];
    s.generation++;
    s.object = std::move(object);
    return Encode(index, s.generation);
  }

  std::shared_ptr<T> find(LHANDLE h) const {
    uint32_t index, generation;
    if (!Decode(h, index, generation)) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    if (index >= slots_.size() || slots_[index].generation != generation) return nullptr;
    return slots_[index].object;
  }

  // Removes the object; the handle is stale from now on. Returns the object, if any.
  std::shared_ptr<T> remove(LHANDLE h) {
    uint32_t index, generation;
    if (!Decode(h, index, generation)) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    if (index >= slots_.size() || slots_[index].generation != generation || !slots_[index].object)
      return nullptr;
    std::shared_ptr<T> out = std::move(slots_[index].object);
    slots_[index].object.reset();
    free_.insert(free_.begin(), index);  // reuse the oldest slot last: easier to read in logs
    return out;
  }

  template <typename F>
  void forEach(F&& f) const {
    std::vector<std::pair<LHANDLE, std::shared_ptr<T>>> copy;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].object) copy.emplace_back(Encode(i, slots_[i].generation), slots_[i].object);
    }
    for (auto& [h, o] : copy) f(h, o);
  }

  size_t size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const Slot& s : slots_) n += s.object != nullptr;
    return n;
  }

  // Forgets everything (a new test session). Handles repeat from run to run.
  void reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    slots_.clear();
    free_.clear();
  }

 private:
  struct Slot {
    uint32_t generation = 0;
    std::shared_ptr<T> object;
  };

  static LHANDLE Encode(uint32_t index, uint32_t generation) {
    return (uint64_t(static_cast<uint8_t>(Kind)) << 56) | (uint64_t(generation & 0xFFFFFFu) << 32) |
           (uint64_t(index) + 0x10000u);
  }
  static bool Decode(LHANDLE h, uint32_t& index, uint32_t& generation) {
    if ((h >> 56) != static_cast<uint8_t>(Kind)) return false;
    uint64_t low = h & 0xFFFFFFFFu;
    if (low < 0x10000u) return false;
    index = static_cast<uint32_t>(low - 0x10000u);
    generation = static_cast<uint32_t>((h >> 32) & 0xFFFFFFu);
    return true;
  }

  mutable std::mutex mutex_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

}  // namespace pl
