#pragma once
// WheelCollider: a ray-cast wheel on the Rigidbody above it (see WheelModel.h). Its object's
// position is the top of the suspension travel; its up axis is the suspension, its forward
// the rolling direction. Inputs are read in the physics step, so set them in FixedUpdate or
// Update; the pose and ground state are those of the last step.

#include "engine/core/Component.h"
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

class WheelCollider : public Behaviour {
 public:
  WheelCollider() = default;
  ~WheelCollider() override;

  // Configuration.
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

  // Mass carried by this wheel: the body's mass shared among its enabled wheels unless set.
  float sprungMass() const;
  void SetSprungMass(float kg) { sprungMassOverride_ = kg; }

  bool isGrounded() const { return state_.grounded; }
  bool GetGroundHit(WheelHit& hit) const;
  void GetWorldPose(Vec3& position, Quat& rotation) const;
  float rpm() const { return state_.rpm; }
  float compression() const { return state_.compression; }
  Rigidbody* attachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Reflect(data::Visitor& v);

  WheelCollider(const WheelCollider& o)
      : Behaviour(o), radius(o.radius), mass(o.mass), suspensionDistance(o.suspensionDistance),
        forceAppPointDistance(o.forceAppPointDistance), suspensionSpring(o.suspensionSpring),
        center(o.center), forwardGrip(o.forwardGrip), sidewaysGrip(o.sidewaysGrip),
        layerMask(o.layerMask), steerAngle(o.steerAngle), motorTorque(o.motorTorque),
        brakeTorque(o.brakeTorque), sprungMassOverride_(o.sprungMassOverride_) {}
  WheelCollider& operator=(const WheelCollider&) = delete;

 private:
  friend class PhysicsSystem;
  WheelMount Mount() const;
  WheelParams Params() const;
  WheelInput Input() const;

  float sprungMassOverride_ = 0.0f;
  float sharedMass_ = 0.0f;
  WheelState state_;
  Ref<Collider> ground_;  // what the last step stood on
  PhysicsSystem* system_ = nullptr;
};

}  // namespace eng
