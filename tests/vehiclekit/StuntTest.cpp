// The stock car on the test track, headless: what makes it fun must hold.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/SceneFiles.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "vehiclekit/CarController.h"
#include "vehiclekit/CarFactory.h"
#include "vehiclekit/KitTypes.h"

namespace vkit {
namespace {

// Measures how the stock car behaves on built pieces and on the test track: resting, steering,
// climbing, jumping, dropping, and passing through triggers. The fixture serves the tests on
// simple pieces, while the jump tests share one function that drives the whole track at full
// throttle and returns a summary of the flight and landing. That function makes its own engine per
// call, so two runs can be compared for closeness or bit for bit. Throughout, the car settles or
// drives for a fixed number of 0.02 s frames before its pose, speed or wheel contacts are judged.
struct Drive : ::testing::Test {
  eng::Engine engine;
  void SetUp() override { eng::Log::SetEcho(false); }
  eng::GameObject& Car(eng::Vec3 at) {
    eng::GameObject& car = BuildCar(engine, at);
    car.GetComponent<CarController>()->settings.useInputAxes = false;
    return car;
  }
  // Adding 0.5 before the cast rounds to the nearest frame. Without it, a quotient such as
  // 149.99999 for three seconds would be cut to 149 frames.
  void Simulate(float seconds) { engine.RunFrames(int(seconds / 0.02f + 0.5f)); }
  static int Grounded(eng::GameObject& car) {
    int n = 0;
    for (auto* w : car.GetComponent<CarController>()->wheels()) n += w->isGrounded();
    return n;
  }
};

TEST_F(Drive, RestsWithoutJitter) {
  BuildPiece(engine, {0, 0, 0}, {20, 1, 40});
  eng::GameObject& car = Car({0, 0.6f, 0});
  Simulate(3);
  eng::Vec3 p0 = car.transform().position();
  eng::Quat q0 = car.transform().rotation();
  float maxSpeed = 0;
  for (int i = 0; i < 100; ++i) {
    engine.RunFrames(1);
    // Keeps the peak over two seconds, since a jittering car can be back at its starting pose on
    // the last frame and still have moved in between.
    maxSpeed = std::max(maxSpeed, glm::length(car.GetComponent<eng::Rigidbody>()->velocity()));
  }
  EXPECT_LT(glm::length(car.transform().position() - p0), 1e-3f);
  // A quaternion and its negative describe the same rotation, so the absolute dot product is
  // compared: 1 means an unchanged attitude.
  EXPECT_GT(std::abs(glm::dot(car.transform().rotation(), q0)), 0.99999f);
  EXPECT_LT(maxSpeed, 5e-3f);
  EXPECT_EQ(Grounded(car), 4);
}

TEST_F(Drive, SteeringTurnsTheFrontWheelsOnly) {
  BuildPiece(engine, {0, 0, 0}, {20, 1, 40});
  eng::GameObject& car = Car({0, 0.6f, 0});
  auto* ctl = car.GetComponent<CarController>();
  ctl->settings.maxSteerAngle = 30;
  // Half steer of a 30 degree maximum must give exactly 15 degrees on the front wheels.
  ctl->SetScriptedInput(0, 0.5f);
  engine.RunFrames(3);
  int front = 0, rear = 0;
  for (auto* w : ctl->wheels()) {
    // Front and rear are told apart by the wheel's local z. The counts after the loop make sure
    // that both branches really ran twice.
    if (w->transform().localPosition().z > 0) {
      ++front;
      EXPECT_FLOAT_EQ(w->settings.steerAngle, 15.0f);
    } else {
      ++rear;
      EXPECT_EQ(w->settings.steerAngle, 0.0f);
    }
  }
  EXPECT_EQ(front, 2);
  EXPECT_EQ(rear, 2);
}

TEST_F(Drive, ClimbsTwentyDegreeRampFromStandingStart) {
  BuildPiece(engine, {0, 0, 0}, {8, 1, 30});
  // 20 degrees up from z 12 over 25 m, a plateau on top.
  const float rad = 20.0f * eng::kDegToRad;
  // A piece is placed by the centre of its top face, so half the 25 m length is laid out along the
  // slope: y 4.28 and z 23.75. The foot at z 12 overlaps the base piece, which ends at z 15.
  BuildPiece(engine, {0, std::sin(rad) * 12.5f, 12 + std::cos(rad) * 12.5f}, {8, 1, 25}, -20);
  const eng::Vec3 top{0, std::sin(rad) * 25, 12 + std::cos(rad) * 25};
  // The plateau is 200 m long and centred 100 m past the ramp's upper end, so its near edge starts
  // right there, at about y 8.55 and z 35.5.
  BuildPiece(engine, top + eng::Vec3(0, 0, 100), {8, 1, 200});
  eng::GameObject& car = Car({0, 0.3f, 0});
  Simulate(1);
  car.GetComponent<CarController>()->SetScriptedInput(1);
  Simulate(8);
  EXPECT_GT(car.transform().position().z, top.z + 5);
  EXPECT_GT(car.transform().position().y, top.y - 0.5f);
  EXPECT_EQ(Grounded(car), 4);
}

// Drives the test track's jump at full throttle; returns the car after `seconds`.
struct JumpRun {
  // The lowest upright value starts at 1, its maximum, so it stays 1 in a run that never lands.
  float topSpeed = 0, airTime = 0, minUpAfterLanding = 1;
  int bounces = 0;
  eng::Vec3 finalPosition{0};
  eng::Quat finalRotation{1, 0, 0, 0};
};

// The car and track built in code, or instantiated from their prefab files.
JumpRun RunJump(bool fromPrefabs = false) {
  eng::Engine engine;
  TestTrack track = BuildTestTrack(engine);
  eng::GameObject* carObject = nullptr;
  if (fromPrefabs) {
    eng::RegisterPhysicsTypes();
    RegisterTypes();
    // The built track is needed in both modes for its kicker position, which is read later. Here
    // its objects are removed, with a frame run afterwards, before the prefab track takes the same
    // place.
    engine.Destroy(*track.root);
    engine.RunFrames(1);
    std::string error;
    const eng::GameObject* trackTpl = eng::data::Prefabs::Get("TestTrack", &error);
    const eng::GameObject* carTpl = eng::data::Prefabs::Get("Car", &error);
    EXPECT_NE(trackTpl, nullptr) << error;
    EXPECT_NE(carTpl, nullptr) << error;
    // A fatal gtest assertion cannot be used in a function that returns a value, so a failed load
    // is reported above and an empty run is returned here.
    if (trackTpl == nullptr || carTpl == nullptr) return {};
    engine.Instantiate(*trackTpl);
    // The start pose must match that of the built car below, because the end positions of both
    // runs are compared.
    carObject = engine.Instantiate(*carTpl, {0, 0.3f, -10}, eng::Quat(1, 0, 0, 0));
  } else {
    carObject = &BuildCar(engine, {0, 0.3f, -10});
  }
  eng::GameObject& car = *carObject;
  auto* ctl = car.GetComponent<CarController>();
  ctl->settings.useInputAxes = false;
  ctl->SetScriptedInput(1);
  JumpRun r;
  bool flew = false, landed = false, airborneAgain = false;
  for (int i = 0; i < 600; ++i) {
    engine.RunFrames(1);
    int g = 0;
    for (auto* w : ctl->wheels()) g += w->isGrounded();
    float z = car.transform().position().z;
    if (z < track.kickerEndZ) r.topSpeed = std::max(r.topSpeed, ctl->forwardSpeed());
    // Flight counts only from 1 m before the kicker's end, so the small drop at the start, when
    // the wheels are also off the ground, is not taken for a jump.
    if (g == 0 && z > track.kickerEndZ - 1) {
      if (!flew) flew = true;
      if (!landed) r.airTime += 0.02f;
      // Air time stops at the first touchdown; later flights count as bounces. The flag makes a
      // bounce count once, however many frames it lasts.
      if (landed && !airborneAgain) {
        airborneAgain = true;
        ++r.bounces;
      }
    }
    if (flew && g > 0) {
      landed = true;
      // It takes two wheels down to end a bounce. Once landed, wheel counts of 0, 0, 1, 0, 2, 0
      // give two bounces, as the single wheel brushing the ground does not split the first.
      if (g >= 2) airborneAgain = false;
    }
    // The y of the up axis is 1 when upright, 0 on its side and -1 on its roof. The 0.7 asked for
    // by the tests is a lean of about 45 degrees.
    if (landed) r.minUpAfterLanding = std::min(r.minUpAfterLanding, car.transform().up().y);
  }
  r.finalPosition = car.transform().position();
  r.finalRotation = car.transform().rotation();
  return r;
}

TEST(Stunt, FliesTheGapAndLandsOnItsWheels) {
  eng::Log::SetEcho(false);
  JumpRun r = RunJump();
  EXPECT_GT(r.topSpeed, 18.0f);
  EXPECT_GT(r.airTime, 0.5f);            // it flew the 15 m gap
  EXPECT_GT(r.finalPosition.z, 140.0f);  // and drove on down the run-out
  EXPECT_LT(r.finalPosition.y, -6.0f);   // on the landing side, not in the gap
  EXPECT_GT(r.minUpAfterLanding, 0.7f);  // never tipped over
  EXPECT_EQ(r.bounces, 0);               // no second flight after touching down
}

TEST(Stunt, PrefabCarDrivesThePrefabTrackLikeTheBuiltOne) {
  eng::Log::SetEcho(false);
  JumpRun built = RunJump(false);
  JumpRun loaded = RunJump(true);
  EXPECT_GT(loaded.airTime, 0.5f);
  EXPECT_EQ(loaded.bounces, 0);
  EXPECT_GT(loaded.minUpAfterLanding, 0.7f);
  // Same objects, same numbers: the runs end within a few centimetres of each other.
  EXPECT_LT(glm::length(loaded.finalPosition - built.finalPosition), 0.05f);
}

TEST(Stunt, SameRunTwiceGivesTheSamePoseToTheLastBit) {
  eng::Log::SetEcho(false);
  JumpRun a = RunJump();
  JumpRun b = RunJump();
  // Comparing raw bytes leaves no tolerance: a difference in the last bit of any component fails.
  EXPECT_EQ(std::memcmp(&a.finalPosition, &b.finalPosition, sizeof(eng::Vec3)), 0);
  EXPECT_EQ(std::memcmp(&a.finalRotation, &b.finalRotation, sizeof(eng::Quat)), 0);
}

TEST_F(Drive, DoesNotTunnelThroughThinPieceAt40MetresPerSecond) {
  struct Row {
    const char* what;
    eng::Vec3 euler;  // the car's attitude
    eng::Vec3 velocity;
  };
  const Row rows[] = {
      {"falling on its wheels", {0, 0, 0}, {0, -40, 0}},
      {"falling on its roof", {180, 0, 0}, {0, -40, 0}},
      {"falling nose first", {90, 0, 0}, {0, -40, 0}},
      {"diving at 45 degrees", {0, 0, 0}, {0, -28.3f, 28.3f}},
  };
  for (const Row& row : rows) {
    // Every phase of a 0.8 m step against the 0.5 m piece.
    for (int phase = 0; phase < 8; ++phase) {
      eng::Engine e;
      BuildPiece(e, {0, 0, 0}, {10, 0.5f, 40});  // y -0.5 .. 0
      // At 40 m/s a frame covers 0.8 m. Eight start heights 0.1 m apart shift the point within
      // that step at which the car meets the piece.
      eng::GameObject& car = BuildCar(e, {0, 6.0f + 0.1f * float(phase), -4});
      car.transform().SetRotation(eng::EulerToQuat(row.euler));
      car.GetComponent<CarController>()->settings.useInputAxes = false;
      car.GetComponent<eng::Rigidbody>()->SetVelocity(row.velocity);
      // The fall takes under 0.25 s even for the dive, so after 0.8 s a car that had passed
      // through would be far below the underside at y -0.5.
      e.RunFrames(40);
      EXPECT_GT(car.transform().position().y, -0.5f) << row.what << " phase " << phase;
    }
  }
}

}  // namespace
}  // namespace vkit

namespace vkit {
namespace {

// Records the tags of the colliders that enter and leave, as trigger zones read them.
struct TagProbe : eng::Behaviour {
  // Enter and exit share one list, so a single comparison covers order, tags and repeated events.
  std::vector<std::string> log;
  void OnTriggerEnter(eng::Collider& c) override { log.push_back("enter:" + c.gameObject().tag()); }
  void OnTriggerExit(eng::Collider& c) override { log.push_back("exit:" + c.gameObject().tag()); }
};

TEST(Stunt, StockCarCrossesAZoneOnceAsThePlayer) {
  eng::Log::SetEcho(false);
  for (bool fromPrefab : {false, true}) {
    eng::Engine engine;
    BuildPiece(engine, {0, 0, 60}, {10, 1, 140});
    // A boost pad or checkpoint volume: chassis and cabin both pass through it.
    eng::GameObject& zone = BuildPiece(engine, {0, 3, 30}, {8, 3, 2});
    zone.SetTag("Boost");
    zone.GetComponent<eng::Collider>()->SetIsTrigger(true);
    auto& zoneProbe = zone.AddComponent<TagProbe>();
    eng::GameObject* car = nullptr;
    if (fromPrefab) {
      eng::RegisterPhysicsTypes();
      RegisterTypes();
      std::string error;
      const eng::GameObject* tpl = eng::data::Prefabs::Get("Car", &error);
      ASSERT_NE(tpl, nullptr) << error;
      car = engine.Instantiate(*tpl, {0, 0.3f, 0}, eng::Quat(1, 0, 0, 0));
    } else {
      car = &BuildCar(engine, {0, 0.3f, 0});
    }
    auto& carProbe = car->AddComponent<TagProbe>();
    auto* ctl = car->GetComponent<CarController>();
    ctl->settings.useInputAxes = false;
    ctl->SetScriptedInput(1);
    engine.RunFrames(300);
    // The zone ends at z 31, so a car beyond z 40 has left it and the exit events are due.
    ASSERT_GT(car->transform().position().z, 40.0f) << fromPrefab;
    // Chassis and cabin both cross the zone, yet one enter and one exit are expected. A pair for
    // each collider would make the list longer and fail here.
    EXPECT_EQ(zoneProbe.log, (std::vector<std::string>{"enter:Player", "exit:Player"}))
        << fromPrefab;
    EXPECT_EQ(carProbe.log, (std::vector<std::string>{"enter:Boost", "exit:Boost"})) << fromPrefab;
  }
}

}  // namespace
}  // namespace vkit

namespace vkit {
namespace {

TEST_F(Drive, FlatDropLandsLevelAndSettlesWithoutBouncingOff) {
  struct Row {
    float height;  // of the car's origin above a long piece
  };
  const Row rows[] = {{1.0f}, {6.0f}, {12.0f}};  // a hop, a jump's fall, a long fall (15 m/s)
  for (const Row& row : rows) {
    eng::Engine e;
    BuildPiece(e, {0, 0, 0}, {10, 1, 400});
    eng::GameObject& car = BuildCar(e, {0, row.height, 0});
    car.GetComponent<CarController>()->settings.useInputAxes = false;
    auto* rb = car.GetComponent<eng::Rigidbody>();
    int touched = -1;
    float lowest = 1e9f, reboundTop = -1e9f, maxPitch = 0;
    for (int i = 0; i < 150; ++i) {
      e.RunFrames(1);
      int g = 0;
      for (auto* w : car.GetComponent<CarController>()->wheels()) g += w->isGrounded();
      if (touched < 0 && g > 0) touched = i;
      if (touched < 0) continue;
      const float y = car.transform().position().y;
      lowest = std::min(lowest, y);
      if (y > lowest) reboundTop = std::max(reboundTop, y);
      const eng::Vec3 f = car.transform().forward();
      maxPitch = std::max(maxPitch, std::abs(std::atan2(f.y, f.z)) / eng::kDegToRad);
      if (i > touched + 1) {
        EXPECT_EQ(g, 4) << row.height << " m, frame " << i;
      }
    }
    ASSERT_GE(touched, 0) << row.height;
    EXPECT_LT(maxPitch, 0.5f) << row.height;  // both axles land together
    // The springs take it: no rise of more than 10 cm above where it comes to rest.
    EXPECT_LT(reboundTop - car.transform().position().y, 0.1f) << row.height;
    EXPECT_LT(glm::length(rb->velocity()), 0.02f) << row.height;  // at rest 2 s later
  }
}

}  // namespace
}  // namespace vkit
