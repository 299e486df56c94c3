#pragma once
// vkit::BoostZone: a trigger strip that speeds cars up. While a car's body is inside, it
// accelerates along the car's own forward axis (mass ignored) until the car reaches
// `maxSpeed`, so every car gets the same kick whatever it weighs.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {
class Rigidbody;
namespace data {
class Visitor;
}
}  // namespace eng

namespace vkit {

class BoostZone : public eng::Behaviour {
 public:
  float acceleration = 18.0f;  // m/s² while inside
  float maxSpeed = 35.0f;      // m/s along the car's forward; no push beyond it

  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
  void FixedUpdate() override;
  void OnDisable() override { inside_.clear(); }
  void Reflect(eng::data::Visitor& v);
  int carsInside() const { return int(inside_.size()); }

 private:
  std::vector<eng::Ref<eng::Rigidbody>> inside_;
};

}  // namespace vkit
