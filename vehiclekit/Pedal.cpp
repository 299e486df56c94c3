#include "vehiclekit/Pedal.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace vkit {

void Pedal::Advance(float dt) {
  if (pressed_)
    value_ = std::min(1.0f, value_ + riseRate * dt);
  else
    value_ = std::max(0.0f, value_ - fallRate * dt);
}

// Real time: the pedals answer the finger also while the game is slowed.
void Pedal::Update() { Advance(eng::Time::unscaledDeltaTime()); }

void Pedal::OnDisable() {
  pressed_ = false;
  value_ = 0.0f;
}

}  // namespace vkit
