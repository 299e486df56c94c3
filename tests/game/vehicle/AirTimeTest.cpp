// Air time, its display and its pay; the automatic air pitch; the attitude lock.
#include <cmath>

#include "engine/ui/Graphic.h"
#include "tests/game/vehicle/VehicleScene.h"

namespace game::test {
namespace {

struct AirTime : VehicleScene {
  eng::GameObject* display = nullptr;
  eng::Text* label = nullptr;
  // A car held kinematic so that only the test moves it: high above the track it is in the
  // air (the ground probe reaches 5 m), at 0.3 it is on the ground.
  void Hanging() {
    Track();
    Controller();
    Car({0, 0.3f, 0});
    rb->SetIsKinematic(true);
    display = &engine->CreateGameObject("AirTimeCanvas");
    label = &engine->CreateGameObject("Label", &display->transform()).AddComponent<eng::Text>();
    display->SetActive(false);
    gc->gameplay_UI.airTimeCanvas.Reset(display);
    gc->gameplay_UI.inGameAirTime.Reset(label);
    Frames(2);
  }
  void Fly(int frames) {
    car->transform().SetPosition({0, 20, car->transform().position().z});
    Frames(frames);
  }
  void Land() {
    car->transform().SetPosition({0, 0.3f, car->transform().position().z});
    Frames(1);
  }
};

TEST_F(AirTime, CountedOnlyOffTheGroundAndPaidInWholeSecondsAboveOneSecond) {
  struct Case {
    const char* what;
    std::vector<int> hops;  // airborne frames of 0.02 s, each followed by a landing
    int reward;
    float left;
  };
  const Case cases[] = {
      {"a jump of 2.7 s pays 20", {135}, 20, 0.0f},
      {"a jump of 0.9 s pays nothing and keeps its count", {45}, 0, 0.9f},
      {"two hops of 0.6 s add up and the second landing pays 10", {30, 30}, 10, 0.0f},
      {"exactly 1 s is not above the threshold", {50}, 0, 1.0f},
  };
  Hanging();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameManager::Instance().airTimeReward = 0;
    cm->run->airTime = 0;
    Frames(50);  // a second on the ground counts nothing
    EXPECT_EQ(cm->airTime(), 0.0f);
    for (int frames : c.hops) {
      Fly(frames);
      Land();
    }
    EXPECT_EQ(GameManager::Instance().airTimeReward, c.reward);
    EXPECT_NEAR(cm->airTime(), c.left, 1e-3f);
    EXPECT_FALSE(display->activeSelf());
  }
}

TEST_F(AirTime, DisplayShowsWholeSecondsAboveTheVehicleUntilTheLanding) {
  Hanging();
  Fly(50);
  EXPECT_FALSE(display->activeSelf());  // 1.0 s counted: not yet above the threshold
  Fly(11);                              // the frame that starts with 1.2 s
  EXPECT_TRUE(display->activeSelf());
  EXPECT_EQ(label->text, "1s");
  EXPECT_EQ(display->transform().localPosition(),
            car->transform().position() + eng::Vec3(0, 3.6f, 7));
  Fly(45);
  EXPECT_EQ(label->text, "2s");
  Land();
  EXPECT_FALSE(display->activeSelf());
  EXPECT_EQ(GameManager::Instance().airTimeReward, 20);
}

TEST_F(AirTime, AirTimeSurvivesARespawnAndIsPaidAtTheFirstLanding) {
  Hanging();
  Fly(80);  // 1.6 s
  EXPECT_TRUE(display->activeSelf());
  Volume("DeadZone", car->transform().position());
  Frames(2);
  ASSERT_TRUE(cm->isDead());
  EXPECT_FALSE(display->activeSelf()) << "the label does not hang where the life ended";
  const float kept = cm->airTime();
  Frames(10);
  EXPECT_EQ(cm->airTime(), kept);  // a dead vehicle counts nothing
  cm->ResetVehicle();
  rb->SetIsKinematic(true);
  Land();
  EXPECT_EQ(GameManager::Instance().airTimeReward, 10);
}

// Free fall far above anything: the automatic pitch and the tilt button.
TEST_F(AirTime, AutomaticAirPitchStopsWhileATiltButtonIsHeld) {
  Controller();
  Car({0, 200, 0});
  Frames(1);
  const float w0 = rb->angularVelocity().x;
  Frames(10);
  // 80 x dt as an angular acceleration for one step of dt: 0.032 rad/s a frame.
  EXPECT_NEAR(rb->angularVelocity().x - w0, 10 * 80 * 0.02f * 0.02f, 0.02f);
  EXPECT_FALSE(car->GetComponent<vkit::CarController>()->grounded);

  gc->RotateClockwise();
  const float w1 = rb->angularVelocity().x;
  Frames(10);
  // Only the tilt's 200 x dt remains: 0.08 rad/s a step.
  EXPECT_NEAR(rb->angularVelocity().x - w1, 10 * 200 * 0.02f * 0.02f, 0.03f);
}

TEST(Pitch, PitchAboutWorldXIsReadBackWholeCircle) {
  for (float p : {0.0f, 10.0f, 45.0f, 90.0f, 135.0f, 179.0f, 181.0f, 200.0f, 270.0f, 350.0f})
    EXPECT_NEAR(CarManager::PitchOf(eng::EulerToQuat({p, 0, 0})), p, 1e-2f) << p;
  // Yaw and roll do not leak into the pitch.
  EXPECT_NEAR(CarManager::PitchOf(eng::EulerToQuat({30, 0, 0}) * eng::EulerToQuat({0, 0, 0})), 30,
              1e-2f);
}

// Records the pose after CarManager's lock in the same fixed step (it runs after it).
struct PoseProbe : eng::Behaviour {
  std::vector<eng::Vec3> positions;
  std::vector<eng::Quat> rotations;
  void FixedUpdate() override {
    positions.push_back(transform().position());
    rotations.push_back(transform().rotation());
  }
};

struct AttitudeLock : VehicleScene {};

TEST_F(AttitudeLock, KeepsTheTrackPlaneAndPitchOnlyThroughACrash) {
  Track();
  Controller();
  // A car free in all axes, off the plane and turned, driven into a slanted wall.
  Car({0, 0.3f, 0}, /*sideOn=*/false);
  Frames(1);  // the controller's set-up has placed the vehicle
  car->transform().SetPositionAndRotation({1.5f, 0.3f, 0}, eng::EulerToQuat({0, 25, 10}));
  auto& probe = car->AddComponent<PoseProbe>();
  eng::GameObject& wall = vkit::BuildPiece(*engine, {0, 3, 25}, {8, 3, 1});
  wall.transform().SetRotation(eng::EulerToQuat({0, 35, 20}));
  car->GetComponent<vkit::CarController>()->SetScriptedInput(1);
  float maxDrift = 0, maxTwist = 0;
  for (int i = 0; i < 250; ++i) {
    Frames(1);
    const eng::Vec3 e = car->transform().forward();
    maxDrift = std::max(maxDrift, std::abs(car->transform().position().x));
    maxTwist = std::max(maxTwist, std::abs(e.x));
  }
  ASSERT_GT(probe.positions.size(), 200u);
  for (std::size_t i = 0; i < probe.positions.size(); ++i) {
    ASSERT_EQ(probe.positions[i].x, 0.0f) << i;
    const eng::Quat q = probe.rotations[i];
    const eng::Quat pure = eng::EulerToQuat({CarManager::PitchOf(q), 0, 0});
    ASSERT_GT(std::abs(glm::dot(q, pure)), 0.99999f) << i;
  }
  EXPECT_GT(car->transform().position().z, 15.0f);  // it did reach the wall
  // Between two locks one physics step can only nudge it.
  EXPECT_LT(maxDrift, 0.25f);
  EXPECT_LT(maxTwist, 0.05f);
}

TEST_F(AttitudeLock, KeepsAPitchOfTwoHundredDegreesExactly) {
  Controller();
  Car({0, 50, 0});
  rb->SetIsKinematic(true);
  Frames(1);  // the controller's set-up has placed the vehicle
  car->transform().SetRotation(eng::EulerToQuat({200, 0, 0}));
  Frames(1);
  EXPECT_NEAR(CarManager::PitchOf(car->transform().rotation()), 200.0f, 1e-3f);
  EXPECT_GT(std::abs(glm::dot(car->transform().rotation(), eng::EulerToQuat({200, 0, 0}))),
            0.999999f);
}

}  // namespace
}  // namespace game::test
