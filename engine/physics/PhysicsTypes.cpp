#include "engine/physics/PhysicsTypes.h"

#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace eng {

// Fields are read straight into the members: files load before the component is enabled,
// so the physics world sees the values when the component joins it.

namespace {
// Sizes and lengths of shapes, in metres: never negative.
constexpr data::Range kSize{0, 10000};
constexpr data::Range kLength{0, 10000};
}  // namespace

void ColliderSettings::Reflect(data::Visitor& v) {
  SKY_FIELD(v, isTrigger);
  SKY_FIELD(v, center);
  SKY_FIELD(v, friction, {0, 100});
  SKY_FIELD(v, bounciness, {0, 1});
}

void Collider::Reflect(data::Visitor& v) {
  settings_.Reflect(v);
}

void BoxCollider::Reflect(data::Visitor& v) {
  Collider::Reflect(v);
  v.Field("size", size_, kSize);
}

void SphereCollider::Reflect(data::Visitor& v) {
  Collider::Reflect(v);
  v.Field("radius", radius_, kLength);
}

void CapsuleCollider::Reflect(data::Visitor& v) {
  Collider::Reflect(v);
  v.Field("radius", radius_, kLength);
  v.Field("height", height_, kLength);
  v.Field("direction", direction_);
}

void MeshCollider::Reflect(data::Visitor& v) {
  Collider::Reflect(v);
  v.Field("convex", convex_);
  v.Field("mesh", meshAsset_);
}

// Passes the pointer on as it is; nothing here copies the vertices or indices.
void RegisterCollisionMesh(std::string name, MeshData* mesh) {
  data::AssetRegistry::Register<MeshData>("collisionMesh", std::move(name), mesh);
}

void RigidbodySettings::Reflect(data::Visitor& v) {
  SKY_FIELD(v, mass, {0, 1e6});
  SKY_FIELD(v, isKinematic);
  SKY_FIELD(v, useGravity);
  SKY_FIELD(v, drag, {0, 1000});
  SKY_FIELD(v, angularDrag, {0, 1000});
  static const data::EnumInfo kFreezeNames{"constraint",
                                           {{"FreezePositionX", kFreezePositionX},
                                            {"FreezePositionY", kFreezePositionY},
                                            {"FreezePositionZ", kFreezePositionZ},
                                            {"FreezeRotationX", kFreezeRotationX},
                                            {"FreezeRotationY", kFreezeRotationY},
                                            {"FreezeRotationZ", kFreezeRotationZ},
                                            {"FreezePosition", kFreezePosition},
                                            {"FreezeRotation", kFreezeRotation},
                                            {"FreezeAll", kFreezeAll}}};
  v.Flags("constraints", constraints, kFreezeNames);
  SKY_FIELD(v, automaticCenterOfMass);
  SKY_FIELD(v, centerOfMass);
}

void JointSpring::Reflect(data::Visitor& v) {
  SKY_FIELD(v, spring, {0, 1e8});
  SKY_FIELD(v, damper, {0, 1e8});
  SKY_FIELD(v, targetPosition, {0, 1});
}

void WheelSettings::Reflect(data::Visitor& v) {
  SKY_FIELD(v, radius, {0.01, 10});
  SKY_FIELD(v, mass, {0, 10000});
  SKY_FIELD(v, suspensionDistance, {0, 10});
  SKY_FIELD(v, forceAppPointDistance, {-10, 10});
  SKY_FIELD(v, suspensionSpring);
  SKY_FIELD(v, center);
  SKY_FIELD(v, forwardGrip, {0, 100});
  SKY_FIELD(v, sidewaysGrip, {0, 100});
  v.LayerMask("layerMask", layerMask);
  SKY_FIELD(v, steerAngle, {-90, 90});
  SKY_FIELD(v, motorTorque, {-1e6, 1e6});
  SKY_FIELD(v, brakeTorque, {0, 1e6});
  SKY_FIELD(v, sprungMass, {0, 1e6});  // 0: shared from the body's mass
}

// Only concrete components are registered; Collider itself is just a base. Rigidbody also exposes
// two methods as operations, bound by name.
void RegisterPhysicsTypes() {
  data::Register<Rigidbody>("Rigidbody")
      .Operation("WakeUp", &Rigidbody::WakeUp)
      .Operation("Sleep", &Rigidbody::Sleep);
  data::Register<BoxCollider>("BoxCollider");
  data::Register<SphereCollider>("SphereCollider");
  data::Register<CapsuleCollider>("CapsuleCollider");
  data::Register<MeshCollider>("MeshCollider");
  data::Register<WheelCollider>("WheelCollider");
}

}  // namespace eng
