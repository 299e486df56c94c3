#pragma once
// WheelCollider: a ray-cast wheel on the Rigidbody above it (see WheelModel.h). Its object's
// position is the top of the suspension travel; its up axis is the suspension, its forward
// the rolling direction. Inputs are read in the physics step, so set them in FixedUpdate or
// Update; the pose and ground state are those of the last step.

#include "engine/core/Component.h"
#include "engine/core/Fresh.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/WheelModel.h"

namespace eng::data {
class Visitor;
}  // namespace eng::data

namespace eng {

class Collider;
class PhysicsSystem;
class Rigidbody;

struct JointSpring {
  float spring = 35000.0f;
  float damper = 4500.0f;
  float targetPosition = 0.5f;
  void Reflect(data::Visitor& v);
};

struct WheelHit {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 1, 0};
  Vec3 forwardDir{0, 0, 1};
  Vec3 sidewaysDir{1, 0, 0};
  float force = 0.0f;  // suspension force, newtons
  float forwardSlip = 0.0f;
  float sidewaysSlip = 0.0f;
  Collider* collider = nullptr;
};

// The configured fields of a wheel, as written in scene and prefab files; Instantiate copies
// the record whole. The driving inputs are fields too: a file may set a parked wheel's brake.
struct WheelSettings {
  float radius = 0.4f;
  float mass = 20.0f;
  float suspensionDistance = 0.3f;
  float forceAppPointDistance = 0.0f;
  JointSpring suspensionSpring;
  Vec3 center{0, 0, 0};
  float forwardGrip = 1.2f;
  float sidewaysGrip = 1.5f;
  std::uint32_t layerMask = 0xFFFFFFFFu;

  // Driving inputs.
  float steerAngle = 0.0f;   // degrees
  float motorTorque = 0.0f;  // newton metres
  float brakeTorque = 0.0f;

  // Mass carried by the wheel; 0: the body's mass shared among its enabled wheels.
  float sprungMass = 0.0f;

  void Reflect(data::Visitor& v);
};

class WheelCollider : public Behaviour {
 public:
  WheelCollider() = default;
  ~WheelCollider() override;

  WheelSettings settings;

  // Mass carried by this wheel: the body's mass shared among its enabled wheels unless set.
  float sprungMass() const;
  void SetSprungMass(float kg) { settings.sprungMass = kg; }

  bool isGrounded() const { return run_->state.grounded; }
  bool GetGroundHit(WheelHit& hit) const;
  void GetWorldPose(Vec3& position, Quat& rotation) const;
  float rpm() const { return run_->state.rpm; }
  float compression() const { return run_->state.compression; }
  Rigidbody* attachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Reflect(data::Visitor& v) { settings.Reflect(v); }

 private:
  friend class PhysicsSystem;
  WheelMount Mount() const;
  WheelParams Params() const;
  WheelInput Input() const;

  // What the physics system keeps for the wheel: a copy starts off the ground, in no world.
  struct Run {
    float sharedMass = 0.0f;
    WheelState state;
    Ref<Collider> ground;  // what the last step stood on
    PhysicsSystem* system = nullptr;
  };
  Fresh<Run> run_;
};

}  // namespace eng
