#pragma once
// EasySuspension: derives every wheel's spring, damper, force point and (optionally) travel
// from the mass each wheel carries, every frame, so a vehicle keeps the same feel whatever
// it weighs: spring = (sqrt(m) * naturalFrequency)^2, damper = 2 * dampingRatio * sqrt(spring * m).

#include "engine/core/Component.h"

namespace eng::data {
class Visitor;
}

namespace game {

class EasySuspension : public eng::Behaviour {
 public:
  float naturalFrequency = 10;
  float dampingRatio = 0.8f;
  float forceShift = 0.03f;
  bool setSuspensionDistance = true;

  void Update() override;
  void Reflect(eng::data::Visitor& v);
};

}  // namespace game
