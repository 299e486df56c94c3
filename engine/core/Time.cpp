#include "engine/core/Time.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Engine.h"

namespace eng {
namespace {

// Counts seconds from the clock's own construction; the steady clock never runs backwards.
class RealClock : public Clock {
 public:
  double FrameStart() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin_).count();
  }

 private:
  std::chrono::steady_clock::time_point origin_ = std::chrono::steady_clock::now();
};

class ManualClock : public Clock {
 public:
  explicit ManualClock(double step) : step_(step) {}
  double FrameStart() override {
    // Counted before use, so with a step of 0.02 the first frame starts at 0.02, not 0, and the
    // 50th at 1.0.
    ++frames_;
    // Multiply rather than accumulate, so frame n is exactly n * step.
    return double(frames_) * step_;
  }

 private:
  double step_;
  std::int64_t frames_ = 0;
};

const Engine::TimeState& T() {
  return Engine::Current().time();
}

}  // namespace

std::unique_ptr<Clock> MakeRealClock() {
  return std::make_unique<RealClock>();
}
std::unique_ptr<Clock> MakeManualClock(double step) {
  return std::make_unique<ManualClock>(step);
}

float Time::deltaTime() {
  return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime;
}
float Time::unscaledDeltaTime() {
  return T().inFixedStep ? T().fixedDeltaTime : T().unscaledDeltaTime;
}
double Time::time() {
  return T().time;
}
double Time::unscaledTime() {
  return T().unscaledTime;
}
double Time::realtimeSinceStartup() {
  return T().realtime;
}
float Time::timeScale() {
  return T().timeScale;
}
void Time::SetTimeScale(float scale) {
  // NaN and negatives stop time; a huge scale is held at the fastest.
  Engine::Current().time().timeScale = scale > 0 ? std::min(scale, kMaxTimeScale) : 0.0f;
}
float Time::fixedDeltaTime() {
  return T().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float step) {
  Engine::Current().time().fixedDeltaTime = std::max(0.0001f, step);
}
std::int64_t Time::frameCount() {
  return T().frameCount;
}
bool Time::inFixedTimeStep() {
  return T().inFixedStep;
}

}  // namespace eng
