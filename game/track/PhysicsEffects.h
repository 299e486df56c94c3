#pragma once
// PhysicsEffects: a prop that rests frozen (kinematic) until a PhysicsEffects trigger zone
// hands it to physics; ResetObject() freezes it again at its first local pose.

#include "engine/core/Component.h"
#include "engine/core/Fresh.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {
class Rigidbody;
}

namespace game {

class PhysicsEffects : public eng::Behaviour {
 public:
  void Awake() override;
  void ResetObject();

  eng::Vec3 initialPosition() const { return state->initialPosition; }

 private:
  struct State {
    eng::Vec3 initialPosition{0};
    eng::Quat initialRotation{1, 0, 0, 0};
    eng::Ref<eng::Rigidbody> _RB;
    bool taken = false;
  };
  eng::Fresh<State> state;
};

}  // namespace game
