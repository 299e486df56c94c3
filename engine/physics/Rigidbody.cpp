/*
 * Passes a body's settings, velocities and forces on to the physics world, and keeps working when
 * there is none. Setters store a setting first and forward it only if Live() yields a world;
 * velocities set outside the world wait in link_, while forces given there are dropped. OnEnable
 * registers the body with the PhysicsSystem; OnDisable, OnDestroy and the destructor take it out.
 * link_ is shared with that system, so its id is read only after Live(), which may flush pending
 * work first.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsSystem.h"

namespace eng {

Rigidbody::~Rigidbody() {
  // OnDestroy nulls the system pointer, so this acts only on a body deleted while still
  // registered.
  if (link_->system != nullptr && link_->registered) link_->system->Remove(*this);
}

void Rigidbody::OnEnable() {
  Engine* e = gameObject().engine();
  if (e == nullptr) return;
  link_->system = &e->System<PhysicsSystem>();
  link_->system->Add(*this);
}

void Rigidbody::OnDisable() {
  if (link_->system != nullptr) link_->system->Remove(*this);
}

void Rigidbody::OnDestroy() {
  if (link_->system != nullptr) link_->system->Remove(*this);
  link_->system = nullptr;
}

PhysicsWorld* Rigidbody::Live() const {
  if (link_->system == nullptr || !link_->registered) return nullptr;
  // A body without an id, or with changed shapes, is flushed before use, so even a getter can
  // trigger that work. The id may still be kNoBody afterwards, hence the second check.
  if (link_->id == kNoBody || link_->shapesDirty) link_->system->Flush();
  return link_->id == kNoBody ? nullptr : &link_->system->world();
}

void Rigidbody::SetMass(float m) {
  // Zero and negative masses become 0.0001, so the stored mass stays above zero.
  settings_.mass = std::max(m, 1e-4f);
  if (PhysicsWorld* w = Live()) w->SetMass(link_->id, settings_.mass);
}

void Rigidbody::SetIsKinematic(bool k) {
  if (settings_.isKinematic == k) return;
  settings_.isKinematic = k;
  if (PhysicsWorld* w = Live()) {
    // A move of the transform since the last step is taken first, as a teleport, so that
    // the body changes kind where the game put it.
    Transform& t = transform();
    if (t.worldVersion() != link_->version) {
      w->SetPose(link_->id, t.position(), t.rotation());
      link_->version = t.worldVersion();
    }
    w->SetKinematic(link_->id, k);
    // Reads back the pose at the switch, so the synced pose does not date from an earlier
    // kinematic spell.
    w->GetPose(link_->id, &link_->syncedPosition, &link_->syncedRotation);
  }
}

void Rigidbody::SetUseGravity(bool on) {
  settings_.useGravity = on;
  if (PhysicsWorld* w = Live()) w->SetUseGravity(link_->id, on);
}

void Rigidbody::SetDrag(float d) {
  settings_.drag = std::max(0.0f, d);
  // The world takes both drags in one call, so the angular one is passed again unchanged.
  if (PhysicsWorld* w = Live()) w->SetDrag(link_->id, settings_.drag, settings_.angularDrag);
}

void Rigidbody::SetAngularDrag(float d) {
  settings_.angularDrag = std::max(0.0f, d);
  if (PhysicsWorld* w = Live()) w->SetDrag(link_->id, settings_.drag, settings_.angularDrag);
}

void Rigidbody::SetConstraints(std::uint32_t bits) {
  // Bits outside kFreezeAll are dropped before they are stored.
  settings_.constraints = bits & kFreezeAll;
  if (PhysicsWorld* w = Live()) w->SetConstraints(link_->id, settings_.constraints);
}

Vec3 Rigidbody::centerOfMass() const {
  if (PhysicsWorld* w = Live()) {
    // Undoes the body's position, then its rotation. With the body at (10, 0, 0), unrotated, and a
    // world centre of (10, 1, 0), the result is (0, 1, 0). Scale is not divided out.
    Vec3 world = w->centerOfMassWorld(link_->id);
    return glm::inverse(rotation()) * (world - position());
  }
  return settings_.centerOfMass;
}

void Rigidbody::SetCenterOfMass(const Vec3& local) {
  settings_.automaticCenterOfMass = false;
  settings_.centerOfMass = local;
  if (PhysicsWorld* w = Live()) w->SetCenterOfMass(link_->id, false, local);
}

void Rigidbody::ResetCenterOfMass() {
  settings_.automaticCenterOfMass = true;
  // The explicit centre stays in the settings; only the flag tells the world to compute its own.
  if (PhysicsWorld* w = Live()) w->SetCenterOfMass(link_->id, true, settings_.centerOfMass);
}

Vec3 Rigidbody::worldCenterOfMass() const {
  if (PhysicsWorld* w = Live()) return w->centerOfMassWorld(link_->id);
  return transform().TransformPoint(settings_.centerOfMass);
}

Vec3 Rigidbody::velocity() const {
  if (PhysicsWorld* w = Live()) return w->velocity(link_->id);
  return link_->pendingVelocity;
}

void Rigidbody::SetVelocity(const Vec3& v) {
  if (PhysicsWorld* w = Live())
    w->SetVelocity(link_->id, v);
  else
    link_->pendingVelocity = v;
}

Vec3 Rigidbody::angularVelocity() const {
  if (PhysicsWorld* w = Live()) return w->angularVelocity(link_->id);
  return link_->pendingAngular;
}

void Rigidbody::SetAngularVelocity(const Vec3& v) {
  if (PhysicsWorld* w = Live())
    w->SetAngularVelocity(link_->id, v);
  else
    link_->pendingAngular = v;
}

Vec3 Rigidbody::GetPointVelocity(const Vec3& p) const {
  if (PhysicsWorld* w = Live()) return w->PointVelocity(link_->id, p);
  return link_->pendingVelocity;
}

Vec3 Rigidbody::position() const {
  if (PhysicsWorld* w = Live()) return w->position(link_->id);
  return transform().position();
}

Quat Rigidbody::rotation() const {
  if (PhysicsWorld* w = Live()) return w->rotation(link_->id);
  return transform().rotation();
}

void Rigidbody::MovePosition(const Vec3& p) {
  // A move target is always a full pose. The first call fills the half it was not given from the
  // current pose; a later MoveRotation then changes only the rotation and keeps this position.
  if (!link_->hasMoveTarget) link_->moveRotation = rotation();
  link_->hasMoveTarget = true;
  link_->movePosition = p;
}

void Rigidbody::MoveRotation(const Quat& q) {
  if (!link_->hasMoveTarget) link_->movePosition = position();
  link_->hasMoveTarget = true;
  link_->moveRotation = glm::normalize(q);
}

void Rigidbody::AddForce(const Vec3& f, ForceMode mode) {
  if (PhysicsWorld* w = Live()) w->AddForce(link_->id, f, mode);
}

void Rigidbody::AddRelativeForce(const Vec3& f, ForceMode mode) {
  // Turns the local force into world space with the body's rotation at the time of the call; a
  // body that turns later does not turn the force with it.
  AddForce(rotation() * f, mode);
}

void Rigidbody::AddForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
  if (PhysicsWorld* w = Live()) w->AddForceAtPosition(link_->id, f, p, mode);
}

void Rigidbody::AddTorque(const Vec3& t, ForceMode mode) {
  if (PhysicsWorld* w = Live()) w->AddTorque(link_->id, t, mode);
}

void Rigidbody::AddRelativeTorque(const Vec3& t, ForceMode mode) {
  AddTorque(rotation() * t, mode);
}

bool Rigidbody::IsSleeping() const {
  if (PhysicsWorld* w = Live()) return w->IsSleeping(link_->id);
  return false;
}

void Rigidbody::Sleep() {
  if (PhysicsWorld* w = Live()) w->Sleep(link_->id);
}

void Rigidbody::WakeUp() {
  if (PhysicsWorld* w = Live()) w->WakeUp(link_->id);
}

}  // namespace eng
