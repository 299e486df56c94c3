#pragma once
// Engine internals shared by its source files: the scheduler's slots.

#include <functional>

#include "engine/core/Engine.h"

namespace eng {

// Waits compare clock sums with this much slack, so a wait lands on the frame it names.
inline constexpr double kTimeEpsilon = 1e-9;

struct Engine::RoutineSlot {
  RoutineId id = 0;
  Behaviour* owner = nullptr;
  Routine::Handle handle;
  bool running = false;
  bool stopped = false;
  bool done = false;
};

struct Engine::InvokeSlot {
  Behaviour* owner = nullptr;
  std::function<void()> f;
  double next = 0;
  double rate = 0;
  bool repeat = false;
  bool cancelled = false;
};

}  // namespace eng
