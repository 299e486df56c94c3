#pragma once
// Rigidbody: makes its object and the colliders below it one moving body. Dynamic bodies
// move under forces and gravity and write their pose to the transform after each step;
// kinematic bodies follow their transform (or MovePosition) and push dynamic ones.
// Velocities are world space: metres per second and radians per second.
//
// Timing: forces added in FixedUpdate act in the physics step that follows it. Colliders on
// child objects that move relative to the body (an animated part) move with it at the next
// step; the body's mass properties keep their first shape.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fresh.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng::data {
class Visitor;
}  // namespace eng::data

namespace eng {

class Collider;
class PhysicsSystem;

// The configured fields of a body, as written in scene and prefab files; Instantiate copies
// the record whole.
struct RigidbodySettings : BodySettings {
  bool isKinematic = false;

  void Reflect(data::Visitor& v);
};

class Rigidbody : public Behaviour {
 public:
  Rigidbody() = default;
  ~Rigidbody() override;

  const RigidbodySettings& settings() const { return settings_; }
  float mass() const { return settings_.mass; }
  void SetMass(float mass);
  bool isKinematic() const { return settings_.isKinematic; }
  void SetIsKinematic(bool kinematic);
  bool useGravity() const { return settings_.useGravity; }
  void SetUseGravity(bool on);
  float drag() const { return settings_.drag; }
  float angularDrag() const { return settings_.angularDrag; }
  void SetDrag(float drag);
  void SetAngularDrag(float drag);
  // Freeze bits of PhysicsWorld.h (kFreezePositionX ... kFreezeAll).
  std::uint32_t constraints() const { return settings_.constraints; }
  void SetConstraints(std::uint32_t bits);
  // Local centre of mass; automatic (the colliders' volume centre) until set.
  Vec3 centerOfMass() const;
  void SetCenterOfMass(const Vec3& local);
  void ResetCenterOfMass();
  Vec3 worldCenterOfMass() const;

  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void SetAngularVelocity(const Vec3& w);
  Vec3 GetPointVelocity(const Vec3& worldPoint) const;

  // Pose of the body in the world (its transform's between steps).
  Vec3 position() const;
  Quat rotation() const;
  // Kinematic: sweep there during the next step. Dynamic: teleport.
  void MovePosition(const Vec3& p);
  void MoveRotation(const Quat& q);

  void AddForce(const Vec3& f, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vec3& f, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vec3& f, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
  // Torques in radians: acceleration mode changes angular velocity by t * dt per step.
  void AddTorque(const Vec3& t, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vec3& t, ForceMode mode = ForceMode::Force);

  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Reflect(data::Visitor& v) { settings_.Reflect(v); }

  // The body's id in the world, kNoBody while it is not in the world.
  BodyId bodyId() const { return link_->id; }

 private:
  friend class PhysicsSystem;
  friend class Collider;
  // The world, with pending shape changes applied, or null while not in one.
  PhysicsWorld* Live() const;

  RigidbodySettings settings_;

  // The colliders on objects below this one, with their place in the body when it was
  // last built, so that a part animated on the body moves in it.
  struct Part {
    int shape;
    Ref<Collider> collider;
    Vec3 position;
    Quat rotation;
  };
  // The body's place in the physics system: a copy starts outside any world.
  struct WorldLink {
    PhysicsSystem* system = nullptr;
    BodyId id = kNoBody;
    std::uint32_t version = 0;
    bool hasMoveTarget = false;
    Vec3 movePosition{0, 0, 0};
    Quat moveRotation{1, 0, 0, 0};
    bool shapesDirty = false;
    bool registered = false;
    int layer = 0;
    Vec3 syncedPosition{0, 0, 0};  // the kinematic pose last handed to the world
    Quat syncedRotation{1, 0, 0, 0};
    std::uint32_t ownerKey = 0;  // shared with its trigger colliders so they never pair
    std::vector<Part> parts;
    Vec3 pendingVelocity{0, 0, 0};
    Vec3 pendingAngular{0, 0, 0};
  };
  Fresh<WorldLink> link_;
};

}  // namespace eng
