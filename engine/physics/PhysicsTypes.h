#pragma once
// Registers the physics component types with eng::data so that scene and prefab files can
// use them: Rigidbody, BoxCollider, SphereCollider, CapsuleCollider, MeshCollider and
// WheelCollider. Call once at start-up; calling again is harmless.

namespace eng {
void RegisterPhysicsTypes();
}
