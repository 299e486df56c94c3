/*
 * Maps the keys of serialized physics components onto their members and registers the component
 * types under the names that data uses. A derived collider visits its shared settings first and
 * then its own shape fields, so one pass of a visitor covers the whole component. The strings are
 * what stored data is matched by, so changing one cuts off data written with the old key, while
 * members can be renamed freely.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace eng {

// Fields are read straight into the members: files load before the component is enabled,
// so the physics world sees the values when the component joins it.

void ColliderSettings::Reflect(data::Visitor& v) {
  v.Field("isTrigger", isTrigger);
  v.Field("center", center);
  v.Field("friction", friction);
  v.Field("bounciness", bounciness);
}

// Visits the settings flat, not under a key of their own, so isTrigger or friction sits beside
// size or radius in the same component.
void Collider::Reflect(data::Visitor& v) { settings_.Reflect(v); }

void BoxCollider::Reflect(data::Visitor& v) {
  Collider::Reflect(v);
  v.Field("size", size_);
}

void SphereCollider::Reflect(data::Visitor& v) {
  Collider::Reflect(v);
  v.Field("radius", radius_);
}

void CapsuleCollider::Reflect(data::Visitor& v) {
  Collider::Reflect(v);
  v.Field("radius", radius_);
  v.Field("height", height_);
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
  v.Field("mass", mass);
  v.Field("isKinematic", isKinematic);
  v.Field("useGravity", useGravity);
  v.Field("drag", drag);
  v.Field("angularDrag", angularDrag);
  // Built once, on the first call. Combined names stand beside the single bits: FreezePosition is
  // 2 | 4 | 8 = 14, FreezeRotation is 16 | 32 | 64 = 112 and FreezeAll is 14 | 112 = 126.
  static const data::EnumInfo kFreezeNames{
      "constraint",
      {{"FreezePositionX", kFreezePositionX}, {"FreezePositionY", kFreezePositionY},
       {"FreezePositionZ", kFreezePositionZ}, {"FreezeRotationX", kFreezeRotationX},
       {"FreezeRotationY", kFreezeRotationY}, {"FreezeRotationZ", kFreezeRotationZ},
       {"FreezePosition", kFreezePosition}, {"FreezeRotation", kFreezeRotation},
       {"FreezeAll", kFreezeAll}}};
  // Visited as flags because several constraints can be set at once.
  v.Flags("constraints", constraints, kFreezeNames);
  v.Field("automaticCenterOfMass", automaticCenterOfMass);
  v.Field("centerOfMass", centerOfMass);
}

void JointSpring::Reflect(data::Visitor& v) {
  v.Field("spring", spring);
  v.Field("damper", damper);
  v.Field("targetPosition", targetPosition);
}

void WheelSettings::Reflect(data::Visitor& v) {
  v.Field("radius", radius);
  v.Field("mass", mass);
  v.Field("suspensionDistance", suspensionDistance);
  v.Field("forceAppPointDistance", forceAppPointDistance);
  v.Field("suspensionSpring", suspensionSpring);
  v.Field("center", center);
  v.Field("forwardGrip", forwardGrip);
  v.Field("sidewaysGrip", sidewaysGrip);
  v.LayerMask("layerMask", layerMask);
  v.Field("steerAngle", steerAngle);
  v.Field("motorTorque", motorTorque);
  v.Field("brakeTorque", brakeTorque);
  v.Field("sprungMass", sprungMass);  // 0: shared from the body's mass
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
