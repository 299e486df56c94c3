#pragma once
// Builders for the kit's stock car and test track, in code. Scenes and prefabs describe
// the same objects; tests and benchmarks use these to get a known car without files.
//
// The stock car: a 1200 kg body with a low cabin on four driven wheels, held to the side-on
// track plane (x fixed, pitch only). Forward is +Z, the object's origin is at the top of the
// wheels' suspension travel minus half a metre.

#include <vector>

#include "engine/core/Math.h"

namespace eng {
class Engine;
class GameObject;
class Transform;
}  // namespace eng

namespace vkit {

struct CarDef {
  float mass = 1200.0f;
  eng::Vec3 bodySize{1.8f, 0.6f, 4.0f};
  float bodyY = 0.75f;  // centre of the body box above the origin
  eng::Vec3 cabinSize{1.5f, 0.5f, 1.9f};
  float wheelRadius = 0.4f;
  float wheelX = 0.85f, wheelZ = 1.4f, wheelY = 0.5f;  // mount points
  float suspensionDistance = 0.35f;
  float naturalFrequency = 9.5f;  // rad/s of the sprung mass on its spring
  float dampingRatio = 0.6f;
  float forwardGrip = 1.2f;
  float sidewaysGrip = 1.5f;
  bool sideOn = true;  // freeze x and the yaw and roll axes
};

// The car at `position` facing +Z, with its Rigidbody, colliders, wheels and controller.
eng::GameObject& BuildCar(eng::Engine& engine, const eng::Vec3& position,
                          const CarDef& settings = {});

// A static track piece: a box `size` whose top face centre is at `top`, pitched by
// `pitchDegrees` about X (negative climbs toward +Z).
eng::GameObject& BuildPiece(eng::Engine& engine, const eng::Vec3& top, const eng::Vec3& size,
                            float pitchDegrees = 0.0f, eng::Transform* parent = nullptr);

// The stunt test track, along +Z in the plane x = 0 (tops of pieces listed):
//   run-up      y 0,  z -20 .. 80
//   kicker      10 degrees up from z 80 over 8 m
//   gap         15 m
//   landing     15 degrees down from y 0 over 70 m, then a flat run-out of 160 m
struct TestTrack {
  eng::GameObject* root = nullptr;
  float kickerEndZ = 0.0f;
  float landingStartZ = 0.0f;
};
TestTrack BuildTestTrack(eng::Engine& engine);

}  // namespace vkit
