#include "engine/physics/WheelModel.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

constexpr float kTwoPi = 6.28318531f;
constexpr float kDegToRadW = 0.0174532925f;

glm::vec3 Rotate(const glm::quat& q, const glm::vec3& v) {
  return q * v;
}

// Steering turns about the wheel's up axis; in the engine's left-handed frame a positive
// angle turns forward (+Z) toward right (+X).
glm::quat SteerRotation(float degrees) {
  return glm::angleAxis(degrees * kDegToRadW, glm::vec3(0.0f, 1.0f, 0.0f));
}

}  // namespace

void UpdateWheel(PhysicsWorld& world, BodyId body, const WheelMount& mount, const WheelParams& p,
                 const WheelInput& in, float dt, WheelState& s) {
  glm::vec3 up = Rotate(mount.rotation, glm::vec3(0, 1, 0));
  float reach = p.suspensionDistance + p.radius;
  RayQuery q;
  q.layerMask = p.layerMask;
  q.hitTriggers = false;
  q.ignore = body;
  RayHit hit;
  bool grounded = world.Raycast(mount.point, -up, reach, q, &hit);
  float sprung = std::max(in.sprungMass, 1.0f);
  if (!grounded) {
    s.grounded = false;
    s.compression = 0.0f;
    s.suspensionForce = 0.0f;
    s.hitBody = kNoBody;
    s.hitUser = nullptr;
    s.forwardSlip = s.sidewaysSlip = 0.0f;
    // A free wheel spins up under the motor and stops under the brake.
    float inertia = std::max(0.5f * p.mass * p.radius * p.radius, 1e-3f);
    float w = s.rpm * kTwoPi / 60.0f;
    w += in.motorTorque / inertia * dt;
    float brake = in.brakeTorque / inertia * dt;
    w = std::abs(w) <= brake ? 0.0f : w - std::copysign(brake, w);
    s.rpm = w * 60.0f / kTwoPi;
    s.spinAngle = std::fmod(s.spinAngle + w * dt / kDegToRadW, 360.0f);
    s.center = mount.point - up * p.suspensionDistance;
    return;
  }
  s.grounded = true;
  s.hitPoint = hit.point;
  s.hitNormal = hit.normal;
  s.hitBody = hit.body;
  s.hitUser = hit.shapeUser;

  float compression = reach - hit.distance;
  float overTravel = std::max(0.0f, compression - p.suspensionDistance);
  compression = std::min(compression, p.suspensionDistance);
  s.compression = compression;
  s.center = mount.point - up * (p.suspensionDistance - compression);

  glm::vec3 groundVel(0.0f);
  if (world.motion(hit.body) != Motion::Static && world.motion(hit.body) != Motion::Trigger)
    groundVel = world.PointVelocity(hit.body, hit.point);
  glm::vec3 vel = world.PointVelocity(body, hit.point) - groundVel;
  float closing = -glm::dot(vel, up);  // compression rate
  // A bottomed-out wheel hits its stop: the stop takes the closing speed out in place of
  // the damper (both together throw the car back up off a hard landing), pushes back
  // gently on what went past the travel, and the damper still holds the rebound.
  float force = p.spring * compression;
  if (overTravel > 0.0f)
    force += p.spring * 2.0f * overTravel + sprung * std::max(0.0f, closing) / dt +
             p.damper * std::min(0.0f, closing);
  else
    force += p.damper * closing;
  force = std::max(0.0f, force);
  s.suspensionForce = force;

  // Tyre directions in the ground plane.
  glm::vec3 n = hit.normal;
  glm::vec3 fwd = Rotate(mount.rotation * SteerRotation(in.steerAngle), glm::vec3(0, 0, 1));
  fwd -= n * glm::dot(n, fwd);
  float fl = glm::length(fwd);
  fwd = fl > 1e-5f ? fwd / fl : Rotate(mount.rotation, glm::vec3(0, 0, 1));
  glm::vec3 side = glm::normalize(glm::cross(n, fwd));
  s.forwardDir = fwd;
  s.sidewaysDir = side;

  float vLong = glm::dot(vel, fwd);
  float vLat = glm::dot(vel, side);
  s.forwardSlip = vLong;
  s.sidewaysSlip = vLat;

  // Longitudinal: drive, brake and rolling resistance. Brake and rolling resistance may
  // stop the wheel but never push it backwards.
  float stopForce = -vLong * sprung / dt;
  float drive = in.motorTorque / p.radius;
  float resist = std::max(0.0f, in.brakeTorque) / p.radius + p.rollingResistance * force;
  float longF = drive + std::clamp(stopForce, -resist, resist);
  // Lateral: cancel most of the sideways speed in one step, which reads as a sticky tyre.
  float latF = -vLat * sprung / dt * 0.8f;

  float maxLong = p.forwardGrip * force, maxLat = p.sidewaysGrip * force;
  longF = std::clamp(longF, -maxLong, maxLong);
  latF = std::clamp(latF, -maxLat, maxLat);

  glm::vec3 base = s.center - up * p.radius;
  glm::vec3 app = base + up * p.forceAppPointDistance;
  glm::vec3 total = up * force + fwd * longF + side * latF;
  world.AddForceAtPosition(body, total, app, ForceMode::Force);
  if (world.motion(hit.body) == Motion::Dynamic)
    world.AddForceAtPosition(hit.body, -total, hit.point, ForceMode::Force);

  // A rolling wheel turns with the ground.
  float w = vLong / p.radius;
  s.rpm = w * 60.0f / kTwoPi;
  s.spinAngle = std::fmod(s.spinAngle + w * dt / kDegToRadW, 360.0f);
}

void WheelPose(const WheelMount& mount, const WheelParams& params, const WheelInput& input,
               const WheelState& state, glm::vec3* position, glm::quat* rotation) {
  glm::vec3 up = Rotate(mount.rotation, glm::vec3(0, 1, 0));
  float drop = params.suspensionDistance - (state.grounded ? state.compression : 0.0f);
  if (position) *position = mount.point - up * drop;
  // Spin about the axle (+X): positive rolling forward turns the top of the wheel forward.
  glm::quat spin = glm::angleAxis(state.spinAngle * kDegToRadW, glm::vec3(1, 0, 0));
  if (rotation) *rotation = mount.rotation * SteerRotation(input.steerAngle) * spin;
}

}  // namespace eng
