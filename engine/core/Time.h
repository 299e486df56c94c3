#pragma once
// eng::Time: the current engine's frame time. Scaled time stops at time scale 0; real
// (unscaled) time does not. Inside FixedUpdate, deltaTime() is the fixed step. Every reading
// counts from the engine's start or its last clock restart (the game restarts it as each
// level starts).

#include <cstdint>
#include <memory>

namespace eng {

// Where the engine's time comes from. One call per frame.
class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since some fixed origin; called once at the start of every frame.
  virtual double FrameStart() = 0;
};

// Wall-clock time (steady clock).
std::unique_ptr<Clock> MakeRealClock();
// Advances exactly `step` seconds per frame: deterministic tests and headless runs.
std::unique_ptr<Clock> MakeManualClock(double step = 0.02);

class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static double time();
  static double unscaledTime();
  static double realtimeSinceStartup();
  static float timeScale();
  static void SetTimeScale(float scale);  // clamped to >= 0
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float step);
  static std::int64_t frameCount();
  static bool inFixedTimeStep();

  static constexpr float kMaxDeltaTime = 1.0f / 3.0f;
  // The fastest time may run: a scale beyond it is held there, so one frame never asks for
  // more than kMaxDeltaTime * kMaxTimeScale seconds of fixed steps.
  static constexpr float kMaxTimeScale = 100.0f;
};

}  // namespace eng
