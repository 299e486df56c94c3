/*
 * Captures a prop's rigidbody and local pose once in Awake; ResetObject relies on that capture to
 * stop the body and put it back.
 */
#include "game/track/PhysicsEffects.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"

namespace game {

void PhysicsEffects::Awake() {
  State& s = *state;
  // A repeated Awake must not replace the first pose with one that physics has since changed.
  if (s.taken) return;
  s.taken = true;
  s._RB = gameObject().GetComponent<eng::Rigidbody>();
  s.initialPosition = transform().localPosition();
  s.initialRotation = transform().localRotation();
}

void PhysicsEffects::ResetObject() {
  State& s = *state;
  if (auto* rb = s._RB.get()) {
    // A frozen body keeps no speed to carry into its next release.
    rb->SetVelocity(eng::Vec3(0));
    rb->SetAngularVelocity(eng::Vec3(0));
    rb->SetIsKinematic(true);
  }
  transform().SetLocalPosition(s.initialPosition);
  transform().SetLocalRotation(s.initialRotation);
}

}  // namespace game
