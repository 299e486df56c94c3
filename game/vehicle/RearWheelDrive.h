#pragma once
// RearWheelDrive: drives a plain wheel-collider car from the "Horizontal" and "Vertical"
// input axes: front wheels (local z > 0) steer, rear wheels (z < 0) drive. With `wheelShape`
// set, each wheel's first child shows the wheel; a wheel without one gets a copy of it.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fresh.h"
#include "engine/core/Ref.h"
#include "engine/data/Assets.h"

namespace eng {
class GameObject;
class WheelCollider;
namespace data {
class Visitor;
}
}  // namespace eng

namespace game {

class RearWheelDrive : public eng::Behaviour {
 public:
  float maxAngle = 30;
  float maxTorque = 300;
  eng::data::AssetRef<const eng::GameObject> wheelShape;

  // Looked up at start: the wheel colliders on this object and below it.
  eng::Fresh<std::vector<eng::Ref<eng::WheelCollider>>> wheels;

  void Start() override;
  void Update() override;
  void Reflect(eng::data::Visitor& v);
};

}  // namespace game
