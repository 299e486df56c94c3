#include "engine/physics/Collider.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace eng {

Collider::~Collider() {
  // The engine runs OnDisable / OnDestroy before freeing a live collider.
  if (link_->system != nullptr && link_->registered) link_->system->Remove(*this);
}

void Collider::OnEnable() {
  Engine* e = gameObject().engine();
  if (e == nullptr) return;
  link_->system = &e->System<PhysicsSystem>();
  link_->system->Add(*this);
}

void Collider::OnDisable() {
  if (link_->system != nullptr) link_->system->Remove(*this);
}

void Collider::OnDestroy() {
  if (link_->system != nullptr) link_->system->Remove(*this);
  link_->system = nullptr;
}

void Collider::ShapeChanged() {
  if (link_->system != nullptr && link_->registered) link_->system->ShapeChanged(*this);
}

void Collider::WorldPoseChanged(Transform& /*t*/) {
  if (link_->system != nullptr) link_->system->SoloMoved(*this);
}

// Switching this moves the collider between its body's compound and an object of its own, so an
// unchanged value returns early and spares the rebuild.
void Collider::SetIsTrigger(bool trigger) {
  if (settings_.isTrigger == trigger) return;
  settings_.isTrigger = trigger;
  ShapeChanged();
}

void Collider::SetCenter(const Vec3& c) {
  settings_.center = c;
  ShapeChanged();
}

void Collider::SetMaterial(float friction, float bounciness) {
  settings_.friction = std::max(0.0f, friction);
  settings_.bounciness = std::clamp(bounciness, 0.0f, 1.0f);
  ShapeChanged();
}

// Walks from the collider's own object to the root and returns the nearest registered body. An
// unregistered one is passed over, so the collider falls to a body further up or counts as static.
Rigidbody* Collider::attachedRigidbody() const {
  for (const Transform* t = &transform(); t != nullptr; t = t->parent())
    for (Rigidbody* rb : t->gameObject().GetComponents<Rigidbody>())
      if (rb->link_->registered) return rb;
  return nullptr;
}

ShapeDef Collider::MakeShape() const {
  ShapeDef s;
  Vec3 scale = transform().lossyScale();
  s.scale = scale;
  // The center scales with the object: (0, 1, 0) at scale 2 sits 2 units up.
  s.position = settings_.center * scale;
  s.friction = settings_.friction;
  s.restitution = settings_.bounciness;
  // PhysicsSystem casts this pointer back to Collider* in ray hits and contacts, so it must be
  // stored as exactly that type.
  s.user = const_cast<Collider*>(this);
  FillShape(s);
  return s;
}

void BoxCollider::SetSize(const Vec3& s) {
  size_ = glm::abs(s);
  ShapeChanged();
}

void BoxCollider::FillShape(ShapeDef& s) const {
  s.type = ShapeType::Box;
  s.halfExtents = size_ * 0.5f;
}

void SphereCollider::SetRadius(float r) {
  radius_ = std::max(0.0f, r);
  ShapeChanged();
}

void SphereCollider::FillShape(ShapeDef& s) const {
  s.type = ShapeType::Sphere;
  s.radius = radius_;
}

void CapsuleCollider::SetRadius(float r) {
  radius_ = std::max(0.0f, r);
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
  height_ = std::max(0.0f, h);
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  direction_ = std::clamp(axis, 0, 2);
  ShapeChanged();
}

void CapsuleCollider::FillShape(ShapeDef& s) const {
  s.type = ShapeType::Capsule;
  s.radius = radius_;
  s.height = height_;
  s.axis = direction_;
}

void MeshCollider::SetConvex(bool c) {
  convex_ = c;
  ShapeChanged();
}

void MeshCollider::SetMesh(std::shared_ptr<const MeshData> mesh) {
  mesh_ = std::move(mesh);
  ShapeChanged();
}

void MeshCollider::FillShape(ShapeDef& s) const {
  s.type = convex_ ? ShapeType::ConvexHull : ShapeType::TriangleMesh;
  s.mesh = mesh_;
  // A registered mesh outlives its registration's users; hold it without owning it.
  if (!s.mesh && meshAsset_)
    s.mesh = std::shared_ptr<const MeshData>(std::shared_ptr<void>(), meshAsset_.get());
}

}  // namespace eng
