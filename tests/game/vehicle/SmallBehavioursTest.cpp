// The stock vehicle's prefab and its wheel models; boats, camera orbit, rear-wheel drive and
// suspension from sprung mass.
#include <cmath>

#include "engine/data/SceneFiles.h"
#include "engine/input/Input.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/RenderComponents.h"
#include "game/vehicle/BoatManager.h"
#include "game/vehicle/CamRotation.h"
#include "game/vehicle/EasySuspension.h"
#include "game/vehicle/RearWheelDrive.h"
#include "game/vehicle/SuspensionLook.h"
#include "game/vehicle/WheelManager.h"
#include "tests/game/vehicle/VehicleScene.h"
#include "vehiclekit/DragControl.h"
#include "vehiclekit/FollowCamera.h"

namespace game::test {
namespace {

struct Props : VehicleScene {};

TEST_F(Props, StockVehicleDrivesWithEveryWheelModelOnItsWheel) {
  Track();
  eng::GameObject* v = StockVehicle({0, 0.3f, 0});
  ASSERT_NE(v, nullptr);
  auto* manager = v->GetComponent<CarManager>();
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->destroyableObject);
  EXPECT_TRUE(manager->rayPoint);
  EXPECT_EQ(manager->groundMask, eng::LayerMask::GetMask({"Ground", "Track", "Prop"}));
  auto* ctl = v->GetComponent<vkit::CarController>();
  ctl->settings.useInputAxes = false;  // scripted input only
  ctl->SetScriptedInput(1);
  const std::vector<WheelManager*> wheels = v->GetComponentsInChildren<WheelManager>();
  ASSERT_EQ(wheels.size(), 4u);
  Seconds(2);
  EXPECT_GT(v->transform().position().z, 5.0f);
  for (WheelManager* w : wheels) {
    SCOPED_TRACE(w->gameObject().name());
    ASSERT_TRUE(w->wheelModel);
    ASSERT_NE(w->wheelCollider(), nullptr);
    eng::Vec3 p;
    eng::Quat q;
    w->wheelCollider()->GetWorldPose(p, q);
    EXPECT_LT(glm::length(w->wheelModel->transform().position() - p), 1e-4f);
    EXPECT_GT(std::abs(glm::dot(w->wheelModel->transform().rotation(), q)), 0.99999f);
    EXPECT_TRUE(w->wheelCollider()->isGrounded());
  }

  // A copy of the live vehicle shows its own wheels, not the original's.
  eng::GameObject* twin = engine->Instantiate(*v, {0, 0.3f, 60}, eng::Quat(1, 0, 0, 0));
  Frames(2);
  for (WheelManager* w : twin->GetComponentsInChildren<WheelManager>()) {
    ASSERT_TRUE(w->wheelCollider()->transform().IsChildOf(twin->transform()));
    EXPECT_TRUE(w->wheelModel->transform().IsChildOf(twin->transform()));
    EXPECT_GT(w->wheelModel->transform().position().z, 50.0f);
  }
}

// The boat and its waypoints under one turned, moved parent: all of it works locally.
struct Harbour : VehicleScene {
  BoatManager* boats = nullptr;
  eng::GameObject* boat = nullptr;
  eng::GameObject* parent = nullptr;
  void Loop(std::initializer_list<eng::Vec3> points, eng::Vec3 start) {
    parent = &engine->CreateGameObject("Harbour");
    // Under a parent without turn or offset, local and world poses would be equal and a mix-up of
    // the two would go unnoticed.
    parent->transform().SetPositionAndRotation({40, -3, 7}, eng::EulerToQuat({0, 30, 0}));
    boat = &engine->CreateGameObject("Boat", &parent->transform());
    boat->transform().SetLocalPosition(start);
    boats = &parent->AddComponent<BoatManager>();
    boats->_Target.Reset(boat);
    int i = 0;
    for (const eng::Vec3& p : points) {
      eng::GameObject& w =
          engine->CreateGameObject("Waypoint" + std::to_string(i++), &parent->transform());
      w.transform().SetLocalPosition(p);
      // The order of the list is the order of the route, and _Index counts into it.
      boats->_WayPoint.emplace_back(&w);
    }
  }
  float HeadingTo(const eng::Vec3& dir) const {
    eng::Vec3 f = boat->transform().localRotation() * eng::Vec3(0, 0, 1);
    // The angle is taken in the parent's space, like the waypoints. The clamp keeps rounding from
    // pushing acos out of its range, and dir must not be zero because it is normalized.
    return std::acos(std::clamp(glm::dot(glm::normalize(f), glm::normalize(dir)), -1.0f, 1.0f)) *
           eng::kRadToDeg;
  }
};

TEST_F(Harbour, SwitchesWaypointWithinOneUnitAndWrapsToTheFirst) {
  Loop({{0, 0, 0}, {0, 0, 50}, {50, 0, 50}}, {0, 0, 0.9f});
  Frames(1);
  EXPECT_EQ(boats->_Index, 1);
  // The boat starts 0.9 from waypoint 0, inside the one-unit limit, and moves on in the same frame
  // as the switch. 0.9 + 0.3 = 1.2 shows that it already heads for waypoint 1; towards waypoint 0
  // it would be at 0.6.
  EXPECT_NEAR(boat->transform().localPosition().z, 0.9f + 15 * 0.02f, 1e-4f);  // toward waypoint 1
  boats->_Index = 2;
  // The boat is 0.5 short of the last waypoint, so the next switch has to wrap to index 0 and not
  // run past the end of the list.
  boat->transform().SetLocalPosition({50, 0, 49.5f});
  Frames(1);
  EXPECT_EQ(boats->_Index, 0);
}

TEST_F(Harbour, LooksAtMostTwoDegreesUpOrDown) {
  Loop({{0, 50, 100}}, {0, 0, 0});
  // 300 frames are 6 s, or 90 units at 15 units/s, while the waypoint is about 112 away. Its true
  // elevation is about 27 degrees, so the 2 degrees measured come from the limit.
  Frames(300);  // still on its way; the turn has long settled
  const eng::Vec3 f = boat->transform().localRotation() * eng::Vec3(0, 0, 1);
  EXPECT_NEAR(std::asin(f.y) * eng::kRadToDeg, 2.0f, 0.05f);
}

TEST_F(Harbour, SailsTheLoopInOrderHeadingAlongEachSide) {
  // A square of 150-unit sides: 10 s a side at 15 units/s.
  const eng::Vec3 corners[] = {{0, 0, 150}, {150, 0, 150}, {150, 0, 0}, {0, 0, 0}};
  Loop({corners[0], corners[1], corners[2], corners[3]}, {0, 0, 0});
  // The list starts with the index at departure, and an index is added when it differs from the
  // last one, so a long stay on one side gives a single entry.
  std::vector<int> order{boats->_Index};
  for (int side = 0; side < 5; ++side) {
    Seconds(5);  // halfway along a side
    const int target = boats->_Index;
    // Adding 3 modulo 4 steps one corner back without going negative: target 0 gives corner 3, and
    // target 2 gives corner 1.
    const eng::Vec3 from = corners[(target + 3) % 4];
    SCOPED_TRACE(side);
    EXPECT_LT(HeadingTo(corners[target] - from), 2.0f);
    Seconds(5);
    if (boats->_Index != order.back()) order.push_back(boats->_Index);
  }
  // The last corner is reached close to the 50 s mark, so two more frames make sure the fifth
  // switch is seen even if it falls just after it.
  Frames(2);
  if (boats->_Index != order.back()) order.push_back(boats->_Index);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 0, 1}));
}

TEST_F(Props, CameraOrbitsUntilAFingerTouchesTheScreenOrTheDragArea) {
  eng::GameObject& go = engine->CreateGameObject("Orbit");
  auto& follow = go.AddComponent<vkit::FollowCamera>();
  auto& drag = go.AddComponent<vkit::DragControl>();
  auto& orbit = go.AddComponent<CamRotation>();
  orbit.cC_Camera.Reset(&follow);
  Frames(1);
  // The follow camera was assigned by hand, but the drag area was not: the component has found it
  // on its own object by the end of the first frame.
  EXPECT_EQ(orbit.mobileUIDrag.get(), &drag);
  const float a0 = follow.orbitAngle;
  Frames(10);
  // The step is 50 x 5 / 1000 = 0.25 a frame, so ten frames turn the camera by 2.5.
  EXPECT_NEAR(follow.orbitAngle - a0, 10 * 50.0f * 5 / 1000, 1e-4f);

  auto& input = engine->System<eng::InputSystem>();
  input.SetPointer(900, 100, true);  // anywhere on the screen
  Frames(1);
  // The angle is noted one frame after the touch, when the orbit has had a frame to see the
  // pointer.
  const float held = follow.orbitAngle;
  Frames(10);
  EXPECT_EQ(follow.orbitAngle, held);
  input.SetPointer(900, 100, false);
  // The pointer is released and the drag area pressed with no frame in between, so the orbit gets
  // no free step, and from here the drag area alone has to hold it.
  drag.OnPointerDown({});
  Frames(10);
  EXPECT_EQ(follow.orbitAngle, held);
}

TEST_F(Props, RearWheelDriveSteersTheFrontDrivesTheRearAndShowsEachWheel) {
  Track();
  eng::GameObject& cart = engine->CreateGameObject("Cart");
  cart.transform().SetPosition({0, 1, 0});
  cart.AddComponent<eng::BoxCollider>().SetSize({1.5f, 0.5f, 3});
  std::vector<eng::WheelCollider*> wheels;
  // One wheel lies ahead of the cart's origin, one exactly on it and one behind it, since the sign
  // of the local z decides between steering and drive.
  for (float z : {1.2f, 0.0f, -1.2f}) {
    eng::GameObject& w = engine->CreateGameObject("Wheel", &cart.transform());
    w.transform().SetLocalPosition({0.8f, 0, z});
    wheels.push_back(&w.AddComponent<eng::WheelCollider>());
  }
  // The front wheel already has a child before the drive component is added, so it must not be
  // given a second shape. The other two start without one and get theirs from the template.
  eng::GameObject& own = engine->CreateGameObject("OwnShape", &wheels[0]->transform());
  cart.AddComponent<eng::Rigidbody>().SetMass(300);
  auto& drive = cart.AddComponent<RearWheelDrive>();
  std::string error;
  const eng::GameObject* shape = eng::data::Prefabs::Get("vehicles/Wheel", &error);
  ASSERT_NE(shape, nullptr) << error;
  drive.wheelShape = eng::data::AssetRef<const eng::GameObject>(shape, "vehicles/Wheel");
  auto& input = engine->System<eng::InputSystem>();
  input.SetAxis("Horizontal", 0.5f);
  input.SetAxis("Vertical", -1.0f);
  Frames(3);
  // Half the horizontal input gives 15 degrees on the front wheel, and full reverse gives -300 on
  // the rear one. Each value must be missing from the other wheel.
  EXPECT_EQ(wheels[0]->settings.steerAngle, 15.0f);
  EXPECT_EQ(wheels[0]->settings.motorTorque, 0.0f);
  EXPECT_EQ(wheels[1]->settings.steerAngle, 0.0f);  // exactly at z = 0: neither
  EXPECT_EQ(wheels[1]->settings.motorTorque, 0.0f);
  EXPECT_EQ(wheels[2]->settings.motorTorque, -300.0f);
  EXPECT_EQ(wheels[2]->settings.steerAngle, 0.0f);
  EXPECT_EQ(wheels[0]->transform().GetChild(0), &own.transform());  // kept its own
  for (eng::WheelCollider* w : wheels) {
    ASSERT_EQ(w->transform().childCount(), 1);
    eng::Vec3 p;
    eng::Quat q;
    w->GetWorldPose(p, q);
    // The first child is checked for all three wheels, so the front wheel's own shape has to
    // follow the collider just as the added ones do.
    EXPECT_LT(glm::length(w->transform().GetChild(0)->position() - p), 1e-4f);
  }
  input.ReleaseAll();
}

TEST_F(Props, SuspensionIsDerivedFromTheSprungMass) {
  eng::GameObject& go = engine->CreateGameObject("Body");
  auto& body = go.AddComponent<eng::Rigidbody>();
  body.SetCenterOfMass({0, 0.4f, 0});
  eng::GameObject& w = engine->CreateGameObject("Wheel", &go.transform());
  w.transform().SetLocalPosition({0.8f, 0.2f, 1});
  auto& wheel = w.AddComponent<eng::WheelCollider>();
  wheel.settings.radius = 0.35f;
  wheel.settings.suspensionSpring.targetPosition = 0.5f;
  // The sprung mass is set directly, which keeps the expected values independent of how physics
  // would share out the body's weight.
  wheel.SetSprungMass(100);
  go.AddComponent<EasySuspension>();
  Frames(1);
  // With 100 carried by the wheel, a spring of 10000 means a natural frequency of sqrt(10000 /
  // 100) = 10 rad/s. The damper of 1600 is 0.8 of the critical value 2 x sqrt(10000 x 100) = 2000.
  EXPECT_NEAR(wheel.settings.suspensionSpring.spring, 10000.0f, 1e-2f);
  EXPECT_NEAR(wheel.settings.suspensionSpring.damper, 1600.0f, 1e-2f);
  EXPECT_EQ(wheel.settings.suspensionSpring.targetPosition, 0.5f);
  // The centre of mass lies 0.2 above the wheel. Adding the radius 0.35 and taking off 0.03 gives
  // 0.52.
  EXPECT_NEAR(wheel.settings.forceAppPointDistance, 0.4f - 0.2f + 0.35f - 0.03f, 1e-5f);
  // The spring carries the weight at the target position, half of the travel: 981 / (0.5 x 10000)
  // is about 0.196.
  EXPECT_NEAR(wheel.settings.suspensionDistance, 100 * 9.81f / (0.5f * 10000), 1e-4f);
}

// The struts are drawn from the wheels' poses: they lengthen as a wheel drops, and the
// vehicle gains no object for them (objects are what a run's digest is made of).
TEST_F(Props, TheStrutsFollowTheWheelsAndAddNoObject) {
  Track();
  eng::GameObject* v = StockVehicle({0, 0.3f, 0});
  ASSERT_NE(v, nullptr);
  if (!v->GetComponent<SuspensionLook>()) v->AddComponent<SuspensionLook>();
  const size_t parts = v->GetComponentsInChildren<eng::Transform>(true).size();
  Seconds(1.5);  // settled on its springs
  EXPECT_EQ(v->GetComponentsInChildren<eng::Transform>(true).size(), parts);
  const auto* batch = v->GetComponent<eng::MeshBatch>();
  ASSERT_NE(batch, nullptr);
  ASSERT_EQ(batch->size(), 12u) << "a damper, a spring and an arm for each wheel";
  auto springLength = [&] { return glm::length(glm::vec3(batch->item(1).local[1])); };
  const float resting = springLength();
  v->transform().SetPosition({0, 6, 0});  // thrown up: the wheels hang at full travel
  v->GetComponent<eng::Rigidbody>()->SetVelocity({0, 0, 0});
  Frames(3);
  EXPECT_GT(springLength(), resting + 0.05f);

  eng::Mat4 damper, spring;
  SuspensionLook::StrutMatrices({0, 0, 0}, {0, 1, 1}, damper, spring);
  EXPECT_NEAR(glm::length(glm::vec3(damper * eng::Vec4(0, -0.5f, 0, 1))), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(glm::vec3(damper * eng::Vec4(0, 0.5f, 0, 1)) - eng::Vec3(0, 1, 1)), 0.0f,
              1e-4f);
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// The vehicle sandbox scene, driven flat out: over the jump with the air time shown, then
// into the hurdle, which blows the vehicle up and respawns it at the landing checkpoint.
TEST_F(Props, SandboxSceneJumpsShowsAirTimeAndBlastsAtTheHurdle) {
  engine->SetSceneSource(std::make_unique<eng::data::FileSceneSource>());
  ASSERT_TRUE(engine->LoadSceneNow("VehicleSandbox"));
  eng::GameObject* v = engine->Find("Vehicle");
  ASSERT_NE(v, nullptr);
  auto* manager = v->GetComponent<CarManager>();
  auto* ctl = v->GetComponent<vkit::CarController>();
  ctl->settings.useInputAxes = false;  // scripted input only
  ctl->SetScriptedInput(1);
  eng::GameObject* display = engine->FindByPath("AirTimeCanvas");
  ASSERT_NE(display, nullptr);
  bool shown = false, blasted = false;
  float maxAir = 0;
  // The run ends at the blast, and 1500 frames or 30 s are the limit for a vehicle that never gets
  // to the hurdle.
  for (int i = 0; i < 1500 && !blasted; ++i) {
    Frames(1);
    // The display goes off again at the landing, so having been on in any frame is remembered.
    shown = shown || display->activeSelf();
    maxAir = std::max(maxAir, manager->airTime());
    blasted = manager->canBlast();
  }
  EXPECT_TRUE(shown) << "longest air time " << maxAir;
  ASSERT_TRUE(blasted) << "vehicle at z " << v->transform().position().z;
  // A reward needs a landing with more than one second counted, so this confirms that the jump was
  // also paid.
  EXPECT_GT(GameManager::Instance().airTimeReward, 0);
  Seconds(3.2f);
  EXPECT_FALSE(manager->canBlast());
  // This is about 0.2 s after the respawn is due, early enough for the vehicle to be within one
  // unit of the landing checkpoint at z = 118.
  EXPECT_NEAR(v->transform().position().z, 118, 1.0f);
}

}  // namespace
}  // namespace game::test
