#pragma once
// The ray-cast wheel: a suspension spring along the wheel's down axis and a simple tyre
// that grips along and across its rolling direction, pushing a body of PhysicsWorld.
// Tuned to be fun on ramps and jumps: stiff grip, no slip curves, no gears.

#include "engine/physics/PhysicsWorld.h"

namespace eng {

struct WheelParams {
  float radius = 0.5f;
  float mass = 20.0f;                  // of the wheel itself, for its spin
  float suspensionDistance = 0.3f;     // travel from fully extended to fully compressed
  float spring = 35000.0f;             // N/m; the spring is unloaded at full extension
  float damper = 4500.0f;              // N s/m
  float targetPosition = 0.5f;         // 0 extended .. 1 compressed; where tuning aims rest
  float forceAppPointDistance = 0.0f;  // from the wheel's base at rest, up the suspension
  float forwardGrip = 1.2f;            // friction coefficients of the tyre
  float sidewaysGrip = 1.5f;
  float rollingResistance = 0.015f;  // fraction of the load
  std::uint32_t layerMask = 0xFFFFFFFFu;
};

struct WheelInput {
  float motorTorque = 0.0f;  // N m, positive drives forward
  float brakeTorque = 0.0f;  // N m, always opposes rolling
  float steerAngle = 0.0f;   // degrees about the suspension axis
  float sprungMass = 0.0f;   // kg carried by this wheel
};

struct WheelState {
  bool grounded = false;
  float compression = 0.0f;  // metres, 0 at full extension
  float suspensionForce = 0.0f;
  glm::vec3 hitPoint{0.0f};
  glm::vec3 hitNormal{0.0f, 1.0f, 0.0f};
  BodyId hitBody = kNoBody;
  void* hitUser = nullptr;
  glm::vec3 forwardDir{0.0f, 0.0f, 1.0f};
  glm::vec3 sidewaysDir{1.0f, 0.0f, 0.0f};
  float forwardSlip = 0.0f;   // ground speed along, m/s (rolling vs ground)
  float sidewaysSlip = 0.0f;  // ground speed across, m/s
  float rpm = 0.0f;
  float spinAngle = 0.0f;  // degrees about the axle
  glm::vec3 center{0.0f};  // world position of the wheel centre after the last update
};

// Where the wheel is mounted: the top of its travel in world space and the wheel's frame
// (its up is the suspension axis, its forward the rolling direction before steering).
struct WheelMount {
  glm::vec3 point{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// One fixed step of one wheel: probes the ground and adds suspension and tyre forces to
// `body` (and the reaction to a dynamic ground body). Forces act in the coming step.
void UpdateWheel(PhysicsWorld& world, BodyId body, const WheelMount& mount,
                 const WheelParams& params, const WheelInput& input, float dt, WheelState& state);

// The wheel's pose as simulated: centre on its travel, turned by steer and spin.
void WheelPose(const WheelMount& mount, const WheelParams& params, const WheelInput& input,
               const WheelState& state, glm::vec3* position, glm::quat* rotation);

}  // namespace eng
