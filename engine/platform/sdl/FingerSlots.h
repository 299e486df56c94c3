#pragma once
// Pointer slots for touch fingers: a finger keeps its slot while it is down, and a new
// finger takes the lowest free slot, so slot 0 (the primary pointer) always goes to a
// finger when one is free. Plain bookkeeping, no SDL.

#include <cstdint>
#include <map>

namespace eng {

class FingerSlots {
 public:
  // The slot of a finger that just went down (or already is).
  int Down(std::int64_t finger) {
    if (auto it = slots_.find(finger); it != slots_.end()) return it->second;
    int free = 0;
    while (Used(free)) ++free;
    slots_.emplace(finger, free);
    return free;
  }
  // The slot of a finger that is down, or -1.
  int Find(std::int64_t finger) const {
    auto it = slots_.find(finger);
    return it == slots_.end() ? -1 : it->second;
  }
  // Frees the finger's slot; returns it, or -1 for a finger that was not down.
  int Up(std::int64_t finger) {
    auto it = slots_.find(finger);
    if (it == slots_.end()) return -1;
    const int slot = it->second;
    slots_.erase(it);
    return slot;
  }

 private:
  bool Used(int slot) const {
    for (auto& entry : slots_)
      if (entry.second == slot) return true;
    return false;
  }
  std::map<std::int64_t, int> slots_;
};

}  // namespace eng
