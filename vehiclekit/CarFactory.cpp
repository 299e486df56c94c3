#include "vehiclekit/CarFactory.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "vehiclekit/CarController.h"

namespace vkit {

eng::GameObject& BuildCar(eng::Engine& engine, const eng::Vec3& position, const CarDef& s) {
  eng::GameObject& car = engine.CreateGameObject("Car");
  car.SetTag("Player");
  car.transform().SetPosition(position);

  // The chassis objects carry the car's tag too: trigger zones look at the tag of the
  // collider that entered them.
  eng::GameObject& body = engine.CreateGameObject("Body", &car.transform());
  body.SetTag("Player");
  body.transform().SetLocalPosition({0, s.bodyY, 0});
  body.AddComponent<eng::BoxCollider>().SetSize(s.bodySize);
  eng::GameObject& cabin = engine.CreateGameObject("Cabin", &car.transform());
  cabin.SetTag("Player");
  cabin.transform().SetLocalPosition({0, s.bodyY + 0.5f * (s.bodySize.y + s.cabinSize.y), -0.3f});
  cabin.AddComponent<eng::BoxCollider>().SetSize(s.cabinSize);

  const float sprung = s.mass / 4.0f;
  const float spring = sprung * s.naturalFrequency * s.naturalFrequency;
  const float damper = 2.0f * s.dampingRatio * std::sqrt(spring * sprung);
  const char* names[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
  const float xs[] = {-s.wheelX, s.wheelX, -s.wheelX, s.wheelX};
  const float zs[] = {s.wheelZ, s.wheelZ, -s.wheelZ, -s.wheelZ};
  for (int i = 0; i < 4; ++i) {
    eng::GameObject& w = engine.CreateGameObject(names[i], &car.transform());
    w.transform().SetLocalPosition({xs[i], s.wheelY, zs[i]});
    auto& wc = w.AddComponent<eng::WheelCollider>();
    wc.settings.radius = s.wheelRadius;
    wc.settings.suspensionDistance = s.suspensionDistance;
    wc.settings.suspensionSpring = {spring, damper, 0.5f};
    wc.settings.forwardGrip = s.forwardGrip;
    wc.settings.sidewaysGrip = s.sidewaysGrip;
    // Tyre forces act at the body's height so that braking does not stand the car on its nose.
    wc.settings.forceAppPointDistance = s.wheelRadius + 0.15f;
  }

  // The body last: its colliders and wheels are all in place when it enters the world.
  auto& rb = car.AddComponent<eng::Rigidbody>();
  rb.SetMass(s.mass);
  rb.SetAngularDrag(0.05f);
  rb.SetCenterOfMass({0, s.bodyY - 0.15f, 0});
  if (s.sideOn)
    rb.SetConstraints(eng::kFreezePositionX | eng::kFreezeRotationY | eng::kFreezeRotationZ);
  car.AddComponent<CarController>();
  return car;
}

eng::GameObject& BuildPiece(eng::Engine& engine, const eng::Vec3& top, const eng::Vec3& size,
                            float pitch, eng::Transform* parent) {
  eng::GameObject& go = engine.CreateGameObject("Piece", parent);
  eng::Quat q = eng::EulerToQuat({pitch, 0, 0});
  go.transform().SetPositionAndRotation(top - q * eng::Vec3(0, size.y * 0.5f, 0), q);
  go.AddComponent<eng::BoxCollider>().SetSize(size);
  return go;
}

TestTrack BuildTestTrack(eng::Engine& engine) {
  TestTrack t;
  t.root = &engine.CreateGameObject("TestTrack");
  eng::Transform* root = &t.root->transform();
  const float width = 6.0f, thick = 1.0f;
  BuildPiece(engine, {0, 0, 30}, {width, thick, 100}, 0, root);
  // A piece pitched about its centre: its top centre sits half its length along the slope.
  auto slope = [&](float startZ, float startY, float degrees, float length) {
    float rad = degrees * eng::kDegToRad;
    eng::Vec3 mid{0, startY + std::sin(rad) * length * 0.5f,
                  startZ + std::cos(rad) * length * 0.5f};
    BuildPiece(engine, mid, {width, thick, length}, -degrees, root);
    return eng::Vec2(startZ + std::cos(rad) * length, startY + std::sin(rad) * length);
  };
  eng::Vec2 kickEnd = slope(80.0f, 0.0f, 10.0f, 8.0f);
  t.kickerEndZ = kickEnd.x;
  t.landingStartZ = kickEnd.x + 15.0f;
  eng::Vec2 landEnd = slope(t.landingStartZ, 0.0f, -15.0f, 70.0f);
  BuildPiece(engine, {0, landEnd.y, landEnd.x + 80.0f}, {width, thick, 160}, 0, root);
  return t;
}

}  // namespace vkit
