// The chase camera rig: framing, damping, speed zoom, impacts and occlusion.
#include <cmath>

#include "engine/data/SceneFiles.h"
#include "engine/render/RenderComponents.h"
#include "game/vehicle/CarCamera.h"
#include "tests/game/vehicle/VehicleScene.h"

namespace game::test {
namespace {

struct Chase : VehicleScene {
  CarCamera* rig = nullptr;
  eng::Camera* cam = nullptr;
  eng::GameObject* pivotObject = nullptr;

  // A vehicle floating at (0, 5, 0) with gravity off, a 2 x 2 x 5 box around its origin,
  // and a rig bound to it.
  void Build() {
    eng::GameObject& v = engine->CreateGameObject("Vehicle");
    v.transform().SetPosition({0, 5, 0});
    eng::GameObject& body = engine->CreateGameObject("Body", &v.transform());
    body.AddComponent<eng::BoxCollider>().SetSize({2, 2, 5});
    rb = &v.AddComponent<eng::Rigidbody>();
    rb->SetUseGravity(false);
    cm = &v.AddComponent<CarManager>();
    car = &v;
    eng::GameObject& r = engine->CreateGameObject("Rig");
    pivotObject = &engine->CreateGameObject("Pivot", &r.transform());
    cam =
        &engine->CreateGameObject("Camera", &pivotObject->transform()).AddComponent<eng::Camera>();
    rig = &r.AddComponent<CarCamera>();
    rig->pivot.Reset(pivotObject);
    rig->SetTarget(&v);
  }
  // Where the follow step puts the rig before its shift, for the vehicle as it is now.
  eng::Vec3 Expected(float distance, float height) const {
    const eng::Quat turned = car->transform().rotation() * eng::AngleAxis(-70, {0, 1, 0});
    return car->transform().position() - (turned * eng::Vec3(0, 0, 1)) * distance +
           eng::Vec3(0, height, 0);
  }
  static float AngleBetween(const eng::Quat& a, const eng::Quat& b) {
    return 2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))) * eng::kRadToDeg;
  }
};

// A scene of its own for each row of a table (inside the test's own data folder and state).
struct ChaseRow : Chase {
  // GoogleTest does not run this object, so no SetUp is called for it and the constructor supplies
  // a fresh engine. Each row therefore starts at time zero with no vehicle left from the row
  // before.
  ChaseRow() { engine = std::make_unique<eng::Engine>(); }
  // TestBody is pure virtual in GoogleTest's base class, so the row could not be created as a
  // plain local object without this empty one.
  void TestBody() override {}
};

// Both lengths shrink by the same share, a quarter at 100 km/h, and then stay there. At 50 km/h
// the share is an eighth: 6 x 0.875 = 5.25 and 2 x 0.875 = 1.75.
TEST_F(Chase, FramingBehindTheTurnedVehicleShrinksWithSpeed) {
  struct Case {
    float kmh, distance, height;
  };
  for (const Case c :
       {Case{0, 6, 2}, Case{50, 5.25f, 1.75f}, Case{100, 4.5f, 1.5f}, Case{180, 4.5f, 1.5f}}) {
    SCOPED_TRACE(c.kmh);
    ChaseRow row;
    row.Build();
    // The rigidbody takes units per second, so 50 km/h becomes about 13.9. The vehicle moves
    // during the three frames, which is why Expected is worked out afterwards from its current
    // position.
    row.rb->SetVelocity({0, 0, c.kmh / 3.6f});
    row.Frames(3);
    EXPECT_LT(glm::length(row.rig->run->targetPosition - row.Expected(c.distance, c.height)),
              1e-3f);
  }
}

TEST_F(Chase, SnapsInTheFirstSecondThenEasesAtItsDamping) {
  Build();
  // Ten frames of 0.02 s are 0.2 s, well inside the first second, so the quarter turn that follows
  // must be taken over within a single frame.
  Frames(10);
  car->transform().SetRotation(eng::EulerToQuat({0, 90, 0}));
  Frames(1);
  EXPECT_LT(AngleBetween(rig->run->currentRotation, rig->run->wantedRotation), 0.1f);  // snapped

  Frames(60);  // past the first second of game time
  car->transform().SetRotation(eng::EulerToQuat({0, 0, 0}));
  Frames(1);
  // One frame keeps e^(-5 x 0.02) of the 90 degrees, about 81.
  const float left = AngleBetween(rig->run->currentRotation, rig->run->wantedRotation);
  EXPECT_GT(left, 79.0f);
  EXPECT_LT(left, 84.0f);
  // Another 100 frames are 2 s and leave a factor of e^-10 of the 81 degrees, far below the half
  // degree allowed.
  Frames(100);
  EXPECT_LT(AngleBetween(rig->run->currentRotation, rig->run->wantedRotation), 0.5f);
}

TEST_F(Chase, FieldOfViewSettlesAtMinimumPlusFive) {
  Build();
  // This is read before a frame has run, because the value the camera finally settles at is five
  // higher.
  EXPECT_EQ(rig->run->targetFieldOfView, 50.0f);  // the reset's target, for the moment
  Frames(250);
  EXPECT_NEAR(cam->fieldOfView, 55.0f, 0.01f);
}

TEST_F(Chase, ImpactsShakeThePivotAndWobbleTheFieldOfView) {
  Build();
  Frames(60);
  // The cases take their axes from the live transform once. No frame runs inside the loop, so the
  // rig cannot turn and the axes stay valid for every row.
  const eng::Transform& t = rig->transform();
  struct Case {
    const char* what;
    eng::Vec3 normal, velocity;
    bool shakes;
  };
  const Case cases[] = {
      {"10 units/s straight into a normal across the rig's up", t.right(), t.right() * -10.0f,
       true},
      {"the same along the rig's up is damped away", t.up(), t.up() * -10.0f, false},
      {"below 5 units/s nothing changes", t.right(), t.right() * -4.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without a frame in between nothing decays, so the result of one row would still be there in
    // the next if it were not cleared.
    rig->run->collisionPos = {0, 0, 0};
    rig->run->index = 0;
    eng::Collision hit;
    hit.relativeVelocity = c.velocity;
    hit.contacts.push_back(eng::ContactPoint{{0, 0, 0}, c.normal});
    rig->Collision(hit);
    if (c.shakes) {
      EXPECT_NEAR(rig->run->index, 10.0f, 1e-4f);
      const eng::Vec3 local = t.InverseTransformDirection(c.velocity);
      // The shift points against the local velocity at a sixth of its size: (-10, 0, 0) in the
      // rig's space gives about (1.67, 0, 0).
      EXPECT_LT(glm::length(rig->run->collisionPos - (-local / 6.0f)), 1e-4f);
    } else {
      EXPECT_EQ(rig->run->index, 0.0f);
      EXPECT_EQ(rig->run->collisionPos, eng::Vec3(0, 0, 0));
    }
  }
}

TEST_F(Chase, KitPlayerCollisionReachesTheRigAndTheWobbleDecays) {
  Build();
  auto& controller = car->AddComponent<vkit::CarController>();
  Frames(60);
  eng::Collision hit;
  hit.relativeVelocity = rig->transform().right() * 12.0f;
  hit.contacts.push_back(eng::ContactPoint{{0, 0, 0}, rig->transform().right()});
  // The hit enters through the controller and not through rig->Collision, so this also covers the
  // subscription that links the two.
  controller.OnCollisionEnter(hit);
  // A hit of 12 units/s gives the same 10 as the hit of 10 units/s in the test above, so the
  // wobble did not grow with the speed.
  EXPECT_NEAR(rig->run->index, 10.0f, 1e-4f);
  Frames(1);
  EXPECT_NE(pivotObject->transform().localPosition(), eng::Vec3(0, 0, 0));
  Frames(110);  // 10 at 5 a second: gone within 2 s
  EXPECT_LE(rig->run->index, 0.0f);
  rig->SetEnabled(false);  // unsubscribed: no more shakes
  // The decay may have ended slightly below zero, so the value is set to exactly 0 for the
  // comparison after the second hit.
  rig->run->index = 0;
  controller.OnCollisionEnter(hit);
  EXPECT_EQ(rig->run->index, 0.0f);
}

TEST_F(Chase, WallBetweenVehicleAndRigPullsTheRigInFrontOfItTriggersDoNot) {
  Build();
  Frames(5);
  const eng::Vec3 clear = rig->transform().position();  // the vehicle's own box did not count
  rig->useOcclusion = false;
  // Switching occlusion off must not move the rig. That shows the position in clear was already
  // the unobstructed one.
  Frames(1);
  EXPECT_LT(glm::length(rig->transform().position() - clear), 1e-4f);
  rig->useOcclusion = true;

  const eng::Vec3 from = car->transform().position();
  const eng::Vec3 dir = glm::normalize(clear - from);
  const eng::Vec3 mid = from + (clear - from) * 0.6f;
  eng::GameObject& wall = engine->CreateGameObject("Wall");
  wall.transform().SetPositionAndRotation(mid, eng::LookRotation(dir));
  auto& box = wall.AddComponent<eng::BoxCollider>();
  // The thin side lies along the line of sight because the wall looks along dir. Its near face is
  // 0.1 before mid, so the expected rig position, 0.3 before mid, is 0.2 in front of that face.
  box.SetSize({10, 10, 0.2f});
  box.SetIsTrigger(true);
  Frames(1);
  EXPECT_LT(glm::length(rig->transform().position() - clear), 1e-4f);  // a trigger hides nothing

  box.SetIsTrigger(false);
  Frames(1);
  EXPECT_LT(glm::length(rig->transform().position() - (mid - dir * 0.3f)), 1e-3f);
}

TEST_F(Chase, AnnouncesEachActivationAndHidesItsCameraWithoutLosingTheTarget) {
  std::vector<eng::GameObject*> spawned;
  const int handle =
      CarCamera::SubscribeCameraSpawned([&](eng::GameObject& go) { spawned.push_back(&go); });
  // The subscription has to exist before Build, since adding the rig makes the first announcement.
  // Switching the object off and on makes the second, and the same pair after unsubscribing must
  // add nothing to the list.
  Build();
  rig->gameObject().SetActive(false);
  rig->gameObject().SetActive(true);
  CarCamera::UnsubscribeCameraSpawned(handle);
  rig->gameObject().SetActive(false);
  rig->gameObject().SetActive(true);
  EXPECT_EQ(spawned, (std::vector<eng::GameObject*>{&rig->gameObject(), &rig->gameObject()}));

  rig->ToggleCamera(false);
  Frames(1);
  EXPECT_FALSE(cam->gameObject().activeSelf());
  // Hiding the camera must leave the binding to the vehicle alone, whereas RemoveTarget below
  // clears both the manager and the rigidbody reference.
  EXPECT_EQ(rig->playerCar.get(), cm);
  rig->ToggleCamera(true);
  Frames(1);
  EXPECT_TRUE(cam->gameObject().activeSelf());
  rig->RemoveTarget();
  EXPECT_FALSE(rig->playerCar);
  EXPECT_FALSE(rig->run->playerRigid);
}

TEST_F(Chase, HoldsItsPoseWhileTheVehicleIsBlownUp) {
  Build();
  Frames(10);
  const eng::Vec3 held = rig->transform().position();
  // A rig that kept following would jump to the parking place with the vehicle, so an unchanged
  // position shows that following is suspended.
  cm->DestroyVehicle();  // parked far above the play area
  Frames(20);
  EXPECT_EQ(car->transform().position(), CarManager::kParking);
  EXPECT_LT(glm::length(rig->transform().position() - held), 1e-4f);
  cm->ResetVehicle();
  car->transform().SetPosition({0, 5, 30});
  Frames(5);
  EXPECT_LT(glm::length(rig->run->targetPosition - Expected(6, 2)), 1e-3f);
}

TEST_F(Chase, RigPrefabFollowsTheVehicleItIsGiven) {
  Build();
  std::string error;
  const eng::GameObject* tpl = eng::data::Prefabs::Get("vehicles/ChaseCamera", &error);
  ASSERT_NE(tpl, nullptr) << error;
  eng::GameObject* made = engine->Instantiate(*tpl);
  ASSERT_NE(made, nullptr);
  auto* other = made->GetComponent<CarCamera>();
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(other->pivot);
  ASSERT_TRUE(other->run->thisCam);
  other->SetTarget(car);
  Frames(30);
  EXPECT_LT(glm::length(other->run->targetPosition - Expected(6, 2)), 1e-3f);
  // 6 behind and 2 up give a straight distance of sqrt(36 + 4), about 6.3. The tolerance leaves
  // room for the rig's own shift, which Expected leaves out.
  EXPECT_NEAR(glm::distance(other->transform().position(), car->transform().position()), 6.3f,
              0.5f);
}

}  // namespace
}  // namespace game::test
