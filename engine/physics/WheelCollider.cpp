/*
 * Feeds a wheel's settings to the ray-cast wheel model and reports the results. Mount(), Params()
 * and Input() turn the transform and the settings into the model's plain records, clamping values
 * as they go. run_ holds the state, ground collider and shared mass that the queries read.
 * Registration follows OnEnable, OnDisable and OnDestroy, as for a Rigidbody.
 */
#include "engine/physics/WheelCollider.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace eng {

WheelCollider::~WheelCollider() {
  if (run_->system != nullptr) run_->system->Remove(*this);
}

void WheelCollider::OnEnable() {
  Engine* e = gameObject().engine();
  if (e == nullptr) return;
  run_->system = &e->System<PhysicsSystem>();
  run_->system->Add(*this);
}

void WheelCollider::OnDisable() {
  if (run_->system != nullptr) run_->system->Remove(*this);
}

void WheelCollider::OnDestroy() {
  if (run_->system != nullptr) run_->system->Remove(*this);
  // Keeps the destructor from removing the wheel a second time.
  run_->system = nullptr;
}

// Starts at the wheel's own object and climbs; a disabled body is passed over in favour of an
// enabled one higher up.
Rigidbody* WheelCollider::attachedRigidbody() const {
  for (const Transform* t = &transform(); t != nullptr; t = t->parent())
    if (auto* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->isActiveAndEnabled())
      return rb;
  return nullptr;
}

float WheelCollider::sprungMass() const {
  if (settings.sprungMass > 0.0f) return settings.sprungMass;
  // An explicit mass wins, then the shared mass kept in run_; the hierarchy is searched only when
  // neither is above zero. A 1200 kg body with four enabled wheels gives 300 each.
  if (run_->sharedMass > 0.0f) return run_->sharedMass;
  Rigidbody* rb = attachedRigidbody();
  if (rb == nullptr) return 0.0f;
  int count = 0;
  for (WheelCollider* w : rb->gameObject().GetComponentsInChildren<WheelCollider>())
    if (w->isActiveAndEnabled()) ++count;
  // The count can be zero when this wheel is itself disabled, so it is raised to one before
  // dividing.
  return rb->mass() / float(std::max(count, 1));
}

WheelMount WheelCollider::Mount() const {
  WheelMount m;
  m.point = transform().TransformPoint(settings.center);
  m.rotation = transform().rotation();
  return m;
}

WheelParams WheelCollider::Params() const {
  WheelParams p;
  // The model divides torque and speed by the radius, so it must not reach zero.
  p.radius = std::max(settings.radius, 0.01f);
  p.mass = std::max(settings.mass, 0.01f);
  p.suspensionDistance = std::max(settings.suspensionDistance, 0.0f);
  p.spring = std::max(settings.suspensionSpring.spring, 0.0f);
  p.damper = std::max(settings.suspensionSpring.damper, 0.0f);
  p.targetPosition = std::clamp(settings.suspensionSpring.targetPosition, 0.0f, 1.0f);
  p.forceAppPointDistance = settings.forceAppPointDistance;
  p.forwardGrip = settings.forwardGrip;
  p.sidewaysGrip = settings.sidewaysGrip;
  p.layerMask = settings.layerMask;
  return p;
}

WheelInput WheelCollider::Input() const {
  WheelInput in;
  in.motorTorque = settings.motorTorque;
  in.brakeTorque = std::max(settings.brakeTorque, 0.0f);
  in.steerAngle = settings.steerAngle;
  // Zero when no enabled body is found; UpdateWheel raises anything below 1 to 1.
  in.sprungMass = sprungMass();
  return in;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  // In the air the caller's hit is left untouched, so check the result before reading it.
  if (!run_->state.grounded) return false;
  hit.point = run_->state.hitPoint;
  hit.normal = run_->state.hitNormal;
  hit.forwardDir = run_->state.forwardDir;
  hit.sidewaysDir = run_->state.sidewaysDir;
  hit.force = run_->state.suspensionForce;
  hit.forwardSlip = run_->state.forwardSlip;
  hit.sidewaysSlip = run_->state.sidewaysSlip;
  hit.collider = run_->ground.get();
  return true;
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
  // Mount and steering are read now but compression and spin come from the stored state, so the
  // pose follows a transform moved between steps.
  WheelPose(Mount(), Params(), Input(), run_->state, &position, &rotation);
}

}  // namespace eng
