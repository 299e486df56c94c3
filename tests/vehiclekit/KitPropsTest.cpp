// The car's engine hum, the boost strip and the floor that brings a fallen car back, on the
// stock car.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "vehiclekit/BoostZone.h"
#include "vehiclekit/CarController.h"
#include "vehiclekit/CarFactory.h"
#include "vehiclekit/EngineSound.h"
#include "vehiclekit/FollowCamera.h"
#include "vehiclekit/RespawnZone.h"

namespace vkit {
namespace {

// Checks the engine hum, the boost strip and the respawn floor against a stock car on simple
// pieces of track. The fixture supplies an engine and a car that ignores the input axes, so a test
// moves it by scripted throttle or by setting its velocity. A derived fixture adds a trigger far
// below a short piece, with a respawn zone bound to that car. The tests then step frames and read
// pitch, speed, cars inside or the number of respawns.
struct Props : ::testing::Test {
  void SetUp() override { eng::Log::SetEcho(false); }
  eng::Engine engine;
  eng::GameObject& Car(eng::Vec3 at) {
    eng::GameObject& car = BuildCar(engine, at);
    car.GetComponent<CarController>()->settings.useInputAxes = false;
    return car;
  }
  // Projects the velocity onto the car's own forward axis, so sideways or vertical motion adds
  // nothing and rolling backwards gives a negative speed.
  float ForwardSpeed(eng::GameObject& car) {
    return glm::dot(car.GetComponent<eng::Rigidbody>()->velocity(), car.transform().forward());
  }
};

TEST_F(Props, EngineHumRisesWithTheRevs) {
  BuildPiece(engine, {0, 0, 0}, {10, 1, 400});
  eng::GameObject& car = Car({0, 0.6f, -150});
  auto& hum = car.AddComponent<eng::AudioSource>();
  hum.clip = "engine_hum";
  hum.loop = true;
  auto& sound = car.AddComponent<EngineSound>();
  engine.RunFrames(50);
  EXPECT_NEAR(hum.pitch, sound.idlePitch, 0.05f) << "idle hum at rest";
  car.GetComponent<CarController>()->SetScriptedInput(1.0f);
  engine.RunFrames(100);
  EXPECT_GT(hum.pitch, sound.idlePitch + 0.5f) << "revving raises the pitch";
  EXPECT_LE(hum.pitch, sound.maxPitch);
  // Asks for the pitch at twice the full engine speed, which must give the same result as full
  // speed.
  EXPECT_FLOAT_EQ(sound.PitchFor(2.0f), sound.maxPitch) << "engine speed is clamped";
}

TEST_F(Props, BoostStripSpeedsUpCarsInsideOnlyAndStopsAtItsLimit) {
  BuildPiece(engine, {0, 0, 0}, {10, 1, 400});
  auto& strip = engine.CreateGameObject("Boost");
  strip.transform().SetPosition({0, 1, 20});
  auto& box = strip.AddComponent<eng::BoxCollider>();
  // Centred at z 20 and 30 m long, the strip covers z 5 to 35, so the first car starts just short
  // of it.
  box.SetSize({10, 2, 30});
  box.SetIsTrigger(true);
  auto& boost = strip.AddComponent<BoostZone>();
  boost.maxSpeed = 25;

  eng::GameObject& fast = Car({0, 0.6f, 0});     // rolls into the strip
  eng::GameObject& slow = Car({0, 0.6f, -150});  // the same car far behind, never inside
  // Both cars get the same push and no throttle, so a difference in speed between them comes from
  // the strip. At 8 m/s the rear car covers at most 32 m in the test's four seconds and stays far
  // away.
  for (auto* c : {&fast, &slow}) c->GetComponent<eng::Rigidbody>()->SetVelocity({0, 0, 8});
  engine.RunFrames(50);
  EXPECT_EQ(boost.carsInside(), 1);
  EXPECT_GT(ForwardSpeed(fast), ForwardSpeed(slow) + 5) << "the strip pushed the car inside";
  engine.RunFrames(150);
  EXPECT_EQ(boost.carsInside(), 0) << "the car left the strip";
  EXPECT_LT(ForwardSpeed(fast), boost.maxSpeed + 3) << "no push beyond the limit";
}

// A short piece over a floor of death 20 m below, as in the sandbox.
struct Floor : Props {
  RespawnZone* zone = nullptr;
  eng::GameObject* car = nullptr;
  eng::Rigidbody* body = nullptr;
  void Build(eng::Vec3 carAt = {0, 0.6f, 0}) {
    BuildPiece(engine, {0, 0, 0}, {10, 1, 20});
    auto& floor = engine.CreateGameObject("Floor");
    floor.transform().SetPosition({0, -20, 0});
    auto& box = floor.AddComponent<eng::BoxCollider>();
    // The trigger fills y -21 to -19 and reaches well past the piece on all sides, so a car
    // leaving over any edge drops into it.
    box.SetSize({50, 2, 400});
    box.SetIsTrigger(true);
    car = &Car(carAt);
    body = car->GetComponent<eng::Rigidbody>();
    zone = &floor.AddComponent<RespawnZone>();
    // The zone is bound to this one car, so the car has to be built before this point.
    zone->car = car->GetComponent<CarController>();
  }
};

TEST_F(Floor, CarThatFallsOffComesBackToItsStartAtRest) {
  Build();
  auto& cam = engine.CreateGameObject("Cam").AddComponent<FollowCamera>();
  cam.SetTarget(car);
  engine.RunFrames(10);
  body->SetVelocity({0, 0, 15});  // off the end of the piece
  // Stepping single frames and stopping at the first respawn lets the checks see the car just
  // after it was put back. The limit of 300 frames (6 s) leaves ample time for a fall of about 20
  // m, which takes some 2 s.
  for (int i = 0; i < 300 && zone->respawns() == 0; ++i) engine.RunFrames(1);
  ASSERT_EQ(zone->respawns(), 1) << "the fall ended in the floor";
  const eng::Vec3 p = car->transform().position();
  EXPECT_NEAR(p.z, 0.0f, 0.01f);
  EXPECT_NEAR(p.y, 0.6f + zone->spawnLift, 0.05f);
  EXPECT_LT(glm::length(body->velocity()), 0.5f) << "at rest, not still falling";
  EXPECT_LT(cam.transform().position().y - p.y, 10.0f) << "the camera cut back to the car";
  engine.RunFrames(100);
  EXPECT_EQ(zone->respawns(), 1) << "standing on the piece again, no further respawns";
  EXPECT_GT(car->transform().position().y, -0.5f);
}

TEST_F(Floor, ResetKeyAndAFallBelowTheFloorBothRespawnAtTheSpawnPoint) {
  Build();
  auto& spawn = engine.CreateGameObject("Spawn");
  spawn.transform().SetPosition({0, 0.6f, 5});
  zone->spawnPoint = &spawn;
  engine.RunFrames(5);
  auto& input = engine.System<eng::InputSystem>();
  body->SetVelocity({0, 0, 6});
  // In 0.4 s at 6 m/s the car gets to about z 2.4 at most, so finding it at z 5 afterwards proves
  // that the spawn point was used.
  engine.RunFrames(20);
  input.SetKey("r", true);
  engine.RunFrames(1);
  input.SetKey("r", false);
  // A further frame with the key up: one press must count as one respawn.
  engine.RunFrames(1);
  EXPECT_EQ(zone->respawns(), 1) << "the key";
  EXPECT_NEAR(car->transform().position().z, 5.0f, 0.05f);

  // Placed under the floor in one go (too fast for the trigger to see it pass).
  car->transform().SetPosition({0, -60, 5});
  // At y -60 the car is clear of the trigger, whose underside is at y -21, so this respawn cannot
  // depend on contact.
  engine.RunFrames(2);
  EXPECT_EQ(zone->respawns(), 2) << "below the floor";
  EXPECT_GT(car->transform().position().y, 0.0f);
}

TEST_F(Floor, OtherBodiesFallThroughWithoutMovingTheCar) {
  Build();
  auto& crate = engine.CreateGameObject("Crate");
  // At z 50 the crate is past the piece, which ends at z 10, but still over the floor. Two seconds
  // of falling from y -10 take it into the trigger.
  crate.transform().SetPosition({0, -10, 50});
  crate.AddComponent<eng::BoxCollider>();
  crate.AddComponent<eng::Rigidbody>().SetMass(10);
  engine.RunFrames(100);
  EXPECT_EQ(zone->respawns(), 0);
  EXPECT_LT(crate.transform().position().y, -15.0f) << "the crate fell into the floor";
}

}  // namespace
}  // namespace vkit
