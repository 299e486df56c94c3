// A roof that meets the track ends a life; a car that cannot go on does too. The shipped
// stock car on pieces laid by the level builder, so the layers and the probe are the real ones.
#include <ostream>
#include <string>

#include "engine/data/SceneFiles.h"
#include "engine/render/RenderComponents.h"
#include "game/track/LevelBuilder.h"
#include "tests/game/vehicle/VehicleScene.h"

namespace game::test {
namespace {

// A flat track, a solid block standing on it at z 60 and a low roof over it at z 120.
constexpr const char* kLevel = R"({
  "theme": "island",
  "level": {"winReward": 100, "loseReward": 10, "survivalChances": 3, "spawn": {"at": 10}},
  "track": [{"flat": 200}],
  "props": [
    {"name": "block", "at": 60, "up": 1, "size": [6, 2, 8]},
    {"name": "roof", "at": 120, "up": 2.3, "size": [7, 0.4, 12], "ceiling": true}
  ]
})";

struct RoofLanding : VehicleScene {
  void SetUp() override {
    VehicleScene::SetUp();
    std::string error;
    ASSERT_TRUE(BuildLevelFromText(*engine, kLevel, "roof test", nullptr, error)) << error;
    Controller(3);
    car = StockVehicle({0, 1, 10});
    ASSERT_NE(car, nullptr);
    car->SetActive(true);
    cm = car->GetComponent<CarManager>();
    rb = car->GetComponent<eng::Rigidbody>();
    car->GetComponent<vkit::CarController>()->settings.useInputAxes = false;
    gc->playerProps.resize(1);
    gc->playerProps[0].player.Reset(car);
    eng::GameObject& blast = engine->CreateGameObject("Blast");
    auto& fx = blast.AddComponent<eng::ParticleSystem>();
    fx.settings.preset = "blast";
    fx.settings.looping = false;
    gc->blastParticles.Reset(&fx);
  }
  // Drops the car at track distance `z`, `height` above the surface (or the block), pitched.
  void Drop(float z, float height, float pitch) {
    car->transform().SetPositionAndRotation({0, height, z}, eng::EulerToQuat({pitch, 0, 0}));
    rb->SetVelocity({0, 0, 0});
    rb->SetAngularVelocity({0, 0, 0});
  }
};

struct ProbeCase {
  const char* what;
  float z, height, pitch;
  bool blows;
  float speed = 0;  // sliding along the track as it lands
};
void PrintTo(const ProbeCase& c, std::ostream* os) {
  *os << c.what;
}
struct Probe : RoofLanding, ::testing::WithParamInterface<ProbeCase> {};

TEST_P(Probe, BlowsUpARoofOnTheTrackOrASolidPropButNotUnderACeiling) {
  const ProbeCase& c = GetParam();
  Seconds(0.2f);
  Drop(c.z, c.height, c.pitch);
  rb->SetVelocity({0, 0, c.speed});
  Seconds(1.5f);
  EXPECT_EQ(cm->canBlast(), c.blows);
  if (c.blows) {
    EXPECT_EQ(car->transform().position(), CarManager::kParking);
    EXPECT_TRUE(cm->run->_DestroyAble);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Probe,
    ::testing::Values(ProbeCase{"upside down on the track", 30, 2.2f, 180, true},
                      ProbeCase{"upside down on the solid block", 60, 4.2f, 180, true},
                      ProbeCase{"on its back, nose a little down", 30, 2.2f, 160, true},
                      ProbeCase{"sliding on its roof, nose down", 30, 2.2f, 150, true, 15},
                      ProbeCase{"sliding on its roof, tail down", 30, 2.2f, 210, true, 15},
                      ProbeCase{"sliding on its roof, flat", 30, 2.2f, 180, true, 20},
                      ProbeCase{"upright on the track", 30, 0.6f, 0, false},
                      ProbeCase{"upright under the low roof", 120, 0.6f, 0, false},
                      ProbeCase{"upright on the block", 60, 2.6f, 0, false}));

TEST_F(RoofLanding, ARoofBlastCountsADeathAndRespawnsAtTheCheckpointUpright) {
  Seconds(1);
  gc->resetPosition = {0, 1, 30};
  gc->resetRotation = eng::Quat(1, 0, 0, 0);
  Drop(40, 2.2f, 180);
  Seconds(1);
  ASSERT_TRUE(cm->canBlast());
  Seconds(3.5f);  // the blast's delay, then the respawn
  EXPECT_EQ(gc->deathCount, 1);
  EXPECT_FALSE(cm->canBlast());
  EXPECT_NEAR(car->transform().position().z, 30, 0.5f);
  EXPECT_GT(car->transform().up().y, 0.9f);
}

// The stuck rule: staying put for a few seconds ends the life when the car lies off its
// wheels or when the gas is held against something; resting upright, or reversing, never.
struct StuckCase {
  const char* what;
  float z, height, pitch, throttle, seconds;
  bool blows;
};
void PrintTo(const StuckCase& c, std::ostream* os) {
  *os << c.what;
}
struct Stuck : RoofLanding, ::testing::WithParamInterface<StuckCase> {};

TEST_P(Stuck, BlowsUpAfterAFewSecondsButAWaitingCarDoesNot) {
  const StuckCase& c = GetParam();
  Seconds(0.2f);
  Drop(c.z, c.height, c.pitch);
  car->GetComponent<vkit::CarController>()->SetScriptedInput(c.throttle);
  Seconds(c.seconds);
  EXPECT_EQ(cm->canBlast(), c.blows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Stuck,
    ::testing::Values(StuckCase{"upright, coasting", 30, 0.6f, 0, 0, 6, false},
                      StuckCase{"upright, brake and reverse held", 30, 0.6f, 0, -1, 6, false},
                      StuckCase{"gas held against the block", 53.2f, 0.6f, 0, 1, 4.5f, true},
                      StuckCase{"gas held against it only a moment", 53.2f, 0.6f, 0, 1, 2, false},
                      StuckCase{"standing on its nose against the block", 53.5f, 2.3f, 90, 0, 4.5f,
                                true}));

TEST_F(RoofLanding, AFinishCrossedUpsideDownCountsOnlyOnceTheCarLandsOnItsWheels) {
  eng::GameObject& finish = Volume("Finish", {0, 0, 150}, {12, 10, 6});
  Seconds(0.5f);
  // Upside down through the line: not finished yet.
  Drop(150, 3, 180);
  rb->SetVelocity({0, 0, 0});
  cm->OnTriggerEnter(*finish.GetComponent<eng::BoxCollider>());
  EXPECT_FALSE(gc->ResultDecided());
  EXPECT_TRUE(finish.activeSelf());
  // Rolled back onto its wheels and landed past the line: the finish counts now.
  Drop(160, 0.6f, 0);
  Seconds(0.5f);
  EXPECT_TRUE(gc->ResultDecided());
  EXPECT_FALSE(finish.activeSelf());
  EXPECT_FALSE(cm->canBlast());
}

}  // namespace
}  // namespace game::test
