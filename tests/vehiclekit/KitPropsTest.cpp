// The car's engine hum and the boost strip, on the stock car.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "vehiclekit/BoostZone.h"
#include "vehiclekit/CarController.h"
#include "vehiclekit/CarFactory.h"
#include "vehiclekit/EngineSound.h"

namespace vkit {
namespace {

struct Props : ::testing::Test {
  void SetUp() override { eng::Log::SetEcho(false); }
  eng::Engine engine;
  eng::GameObject& Car(eng::Vec3 at) {
    eng::GameObject& car = BuildCar(engine, at);
    car.GetComponent<CarController>()->settings.useInputAxes = false;
    return car;
  }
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
  EXPECT_FLOAT_EQ(sound.PitchFor(2.0f), sound.maxPitch) << "engine speed is clamped";
}

TEST_F(Props, BoostStripSpeedsUpCarsInsideOnlyAndStopsAtItsLimit) {
  BuildPiece(engine, {0, 0, 0}, {10, 1, 400});
  auto& strip = engine.CreateGameObject("Boost");
  strip.transform().SetPosition({0, 1, 20});
  auto& box = strip.AddComponent<eng::BoxCollider>();
  box.SetSize({10, 2, 30});
  box.SetIsTrigger(true);
  auto& boost = strip.AddComponent<BoostZone>();
  boost.maxSpeed = 25;

  eng::GameObject& fast = Car({0, 0.6f, 0});     // rolls into the strip
  eng::GameObject& slow = Car({0, 0.6f, -150});  // the same car far behind, never inside
  for (auto* c : {&fast, &slow}) c->GetComponent<eng::Rigidbody>()->SetVelocity({0, 0, 8});
  engine.RunFrames(50);
  EXPECT_EQ(boost.carsInside(), 1);
  EXPECT_GT(ForwardSpeed(fast), ForwardSpeed(slow) + 5) << "the strip pushed the car inside";
  engine.RunFrames(150);
  EXPECT_EQ(boost.carsInside(), 0) << "the car left the strip";
  EXPECT_LT(ForwardSpeed(fast), boost.maxSpeed + 3) << "no push beyond the limit";
}

}  // namespace
}  // namespace vkit
