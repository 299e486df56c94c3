#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsSystem.h"

namespace eng {

Rigidbody::~Rigidbody() {
  if (system_ != nullptr && registered_) system_->Remove(*this);
}

void Rigidbody::OnEnable() {
  Engine* e = gameObject().engine();
  if (e == nullptr) return;
  system_ = &e->System<PhysicsSystem>();
  system_->Add(*this);
}

void Rigidbody::OnDisable() {
  if (system_ != nullptr) system_->Remove(*this);
}

void Rigidbody::OnDestroy() {
  if (system_ != nullptr) system_->Remove(*this);
  system_ = nullptr;
}

PhysicsWorld* Rigidbody::Live() const {
  if (system_ == nullptr || !registered_) return nullptr;
  if (id_ == kNoBody || shapesDirty_) system_->Flush();
  return id_ == kNoBody ? nullptr : &system_->world();
}

void Rigidbody::SetMass(float m) {
  mass_ = std::max(m, 1e-4f);
  if (PhysicsWorld* w = Live()) w->SetMass(id_, mass_);
}

void Rigidbody::SetIsKinematic(bool k) {
  if (isKinematic_ == k) return;
  isKinematic_ = k;
  if (PhysicsWorld* w = Live()) {
    // A move of the transform since the last step is taken first, as a teleport, so that
    // the body changes kind where the game put it.
    Transform& t = transform();
    if (t.worldVersion() != version_) {
      w->SetPose(id_, t.position(), t.rotation());
      version_ = t.worldVersion();
    }
    w->SetKinematic(id_, k);
    w->GetPose(id_, &syncedPosition_, &syncedRotation_);
  }
}

void Rigidbody::SetUseGravity(bool on) {
  useGravity_ = on;
  if (PhysicsWorld* w = Live()) w->SetUseGravity(id_, on);
}

void Rigidbody::SetDrag(float d) {
  drag_ = std::max(0.0f, d);
  if (PhysicsWorld* w = Live()) w->SetDrag(id_, drag_, angularDrag_);
}

void Rigidbody::SetAngularDrag(float d) {
  angularDrag_ = std::max(0.0f, d);
  if (PhysicsWorld* w = Live()) w->SetDrag(id_, drag_, angularDrag_);
}

void Rigidbody::SetConstraints(std::uint32_t bits) {
  constraints_ = bits & kFreezeAll;
  if (PhysicsWorld* w = Live()) w->SetConstraints(id_, constraints_);
}

Vec3 Rigidbody::centerOfMass() const {
  if (PhysicsWorld* w = Live()) {
    Vec3 world = w->centerOfMassWorld(id_);
    return glm::inverse(rotation()) * (world - position());
  }
  return center_;
}

void Rigidbody::SetCenterOfMass(const Vec3& local) {
  autoCenter_ = false;
  center_ = local;
  if (PhysicsWorld* w = Live()) w->SetCenterOfMass(id_, false, local);
}

void Rigidbody::ResetCenterOfMass() {
  autoCenter_ = true;
  if (PhysicsWorld* w = Live()) w->SetCenterOfMass(id_, true, center_);
}

Vec3 Rigidbody::worldCenterOfMass() const {
  if (PhysicsWorld* w = Live()) return w->centerOfMassWorld(id_);
  return transform().TransformPoint(center_);
}

Vec3 Rigidbody::velocity() const {
  if (PhysicsWorld* w = Live()) return w->velocity(id_);
  return pendingVelocity_;
}

void Rigidbody::SetVelocity(const Vec3& v) {
  if (PhysicsWorld* w = Live())
    w->SetVelocity(id_, v);
  else
    pendingVelocity_ = v;
}

Vec3 Rigidbody::angularVelocity() const {
  if (PhysicsWorld* w = Live()) return w->angularVelocity(id_);
  return pendingAngular_;
}

void Rigidbody::SetAngularVelocity(const Vec3& v) {
  if (PhysicsWorld* w = Live())
    w->SetAngularVelocity(id_, v);
  else
    pendingAngular_ = v;
}

Vec3 Rigidbody::GetPointVelocity(const Vec3& p) const {
  if (PhysicsWorld* w = Live()) return w->PointVelocity(id_, p);
  return pendingVelocity_;
}

Vec3 Rigidbody::position() const {
  if (PhysicsWorld* w = Live()) return w->position(id_);
  return transform().position();
}

Quat Rigidbody::rotation() const {
  if (PhysicsWorld* w = Live()) return w->rotation(id_);
  return transform().rotation();
}

void Rigidbody::MovePosition(const Vec3& p) {
  if (!hasMoveTarget_) moveRotation_ = rotation();
  hasMoveTarget_ = true;
  movePosition_ = p;
}

void Rigidbody::MoveRotation(const Quat& q) {
  if (!hasMoveTarget_) movePosition_ = position();
  hasMoveTarget_ = true;
  moveRotation_ = glm::normalize(q);
}

void Rigidbody::AddForce(const Vec3& f, ForceMode mode) {
  if (PhysicsWorld* w = Live()) w->AddForce(id_, f, mode);
}

void Rigidbody::AddRelativeForce(const Vec3& f, ForceMode mode) {
  AddForce(rotation() * f, mode);
}

void Rigidbody::AddForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
  if (PhysicsWorld* w = Live()) w->AddForceAtPosition(id_, f, p, mode);
}

void Rigidbody::AddTorque(const Vec3& t, ForceMode mode) {
  if (PhysicsWorld* w = Live()) w->AddTorque(id_, t, mode);
}

void Rigidbody::AddRelativeTorque(const Vec3& t, ForceMode mode) {
  AddTorque(rotation() * t, mode);
}

bool Rigidbody::IsSleeping() const {
  if (PhysicsWorld* w = Live()) return w->IsSleeping(id_);
  return false;
}

void Rigidbody::Sleep() {
  if (PhysicsWorld* w = Live()) w->Sleep(id_);
}

void Rigidbody::WakeUp() {
  if (PhysicsWorld* w = Live()) w->WakeUp(id_);
}

}  // namespace eng
