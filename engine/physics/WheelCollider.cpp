#include "engine/physics/WheelCollider.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace eng {

WheelCollider::~WheelCollider() {
  if (system_ != nullptr) system_->Remove(*this);
}

void WheelCollider::OnEnable() {
  Engine* e = gameObject().engine();
  if (e == nullptr) return;
  system_ = &e->System<PhysicsSystem>();
  system_->Add(*this);
}

void WheelCollider::OnDisable() {
  if (system_ != nullptr) system_->Remove(*this);
}

void WheelCollider::OnDestroy() {
  if (system_ != nullptr) system_->Remove(*this);
  system_ = nullptr;
}

Rigidbody* WheelCollider::attachedRigidbody() const {
  for (const Transform* t = &transform(); t != nullptr; t = t->parent())
    if (auto* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->isActiveAndEnabled())
      return rb;
  return nullptr;
}

float WheelCollider::sprungMass() const {
  if (sprungMassOverride_ > 0.0f) return sprungMassOverride_;
  if (sharedMass_ > 0.0f) return sharedMass_;
  Rigidbody* rb = attachedRigidbody();
  if (rb == nullptr) return 0.0f;
  int count = 0;
  for (WheelCollider* w : rb->gameObject().GetComponentsInChildren<WheelCollider>())
    if (w->isActiveAndEnabled()) ++count;
  return rb->mass() / float(std::max(count, 1));
}

WheelMount WheelCollider::Mount() const {
  WheelMount m;
  m.point = transform().TransformPoint(center);
  m.rotation = transform().rotation();
  return m;
}

WheelParams WheelCollider::Params() const {
  WheelParams p;
  p.radius = std::max(radius, 0.01f);
  p.mass = std::max(mass, 0.01f);
  p.suspensionDistance = std::max(suspensionDistance, 0.0f);
  p.spring = std::max(suspensionSpring.spring, 0.0f);
  p.damper = std::max(suspensionSpring.damper, 0.0f);
  p.targetPosition = std::clamp(suspensionSpring.targetPosition, 0.0f, 1.0f);
  p.forceAppPointDistance = forceAppPointDistance;
  p.forwardGrip = forwardGrip;
  p.sidewaysGrip = sidewaysGrip;
  p.layerMask = layerMask;
  return p;
}

WheelInput WheelCollider::Input() const {
  WheelInput in;
  in.motorTorque = motorTorque;
  in.brakeTorque = std::max(brakeTorque, 0.0f);
  in.steerAngle = steerAngle;
  in.sprungMass = sprungMass();
  return in;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  if (!state_.grounded) return false;
  hit.point = state_.hitPoint;
  hit.normal = state_.hitNormal;
  hit.forwardDir = state_.forwardDir;
  hit.sidewaysDir = state_.sidewaysDir;
  hit.force = state_.suspensionForce;
  hit.forwardSlip = state_.forwardSlip;
  hit.sidewaysSlip = state_.sidewaysSlip;
  hit.collider = ground_.get();
  return true;
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
  WheelPose(Mount(), Params(), Input(), state_, &position, &rotation);
}

}  // namespace eng
