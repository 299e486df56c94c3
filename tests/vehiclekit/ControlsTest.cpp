// The kit's controls and camera: pedals, drag area, follow camera and the collision notice.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "vehiclekit/CarController.h"
#include "vehiclekit/CarFactory.h"
#include "vehiclekit/DragControl.h"
#include "vehiclekit/FollowCamera.h"
#include "vehiclekit/Pedal.h"

namespace vkit {
namespace {

// Drives the kit's pedals, drag area, follow camera and collision notice in a live engine and
// checks what they report. Each test gets its own engine from the fixture, builds only the objects
// it needs, feeds input and steps frames by hand before reading results. Input goes either
// straight to the pointer handlers or through the UI system, which picks the widget under a screen
// point. Eased values such as pedal travel and camera distance need frames between a change and
// its check, so the frame counts are part of each test.
struct Kit : ::testing::Test {
  eng::Engine engine;
  void SetUp() override { eng::Log::SetEcho(false); }
};

TEST_F(Kit, PedalsEaseAndDriveTheCar) {
  BuildPiece(engine, {0, 0, 0}, {10, 1, 400});
  eng::GameObject& car = BuildCar(engine, {0, 0.3f, 0});
  auto* ctl = car.GetComponent<CarController>();
  // With the input axes off, the two pedals assigned below are what drives the car.
  ctl->settings.useInputAxes = false;
  auto& ui = engine.CreateGameObject("Pedals");
  auto& gas = ui.AddComponent<Pedal>();
  auto& brake = engine.CreateGameObject("Brake", &ui.transform()).AddComponent<Pedal>();
  brake.kind = PedalKind::Brake;
  ctl->settings.gasPedal = &gas;
  ctl->settings.brakePedal = &brake;
  // One second at 0.02 s a frame lets the car settle from its 0.3 m drop. Untouched pedals must
  // then leave the throttle at exactly zero.
  engine.RunFrames(50);
  EXPECT_EQ(ctl->throttle(), 0.0f);

  gas.OnPointerDown({});
  engine.RunFrames(1);
  EXPECT_GT(gas.value(), 0.0f);
  EXPECT_LT(gas.value(), 1.0f);  // a press eases in
  engine.RunFrames(100);
  EXPECT_EQ(ctl->throttle(), 1.0f);
  EXPECT_GT(ctl->forwardSpeed(), 5.0f);
  EXPECT_GT(ctl->engineSpeed(), 0.0f);
  gas.OnPointerUp({});
  brake.OnPointerDown({});
  // Three seconds of held brake cover both the stop and the start of backing up. The upper bound
  // below proves the braking, the lower one limits the reverse speed.
  engine.RunFrames(150);
  EXPECT_LT(ctl->forwardSpeed(), 0.5f);  // braked to a stop, then backs away slowly
  EXPECT_GT(ctl->forwardSpeed(), -8.5f);
  brake.OnPointerUp({});
  engine.RunFrames(20);
  EXPECT_EQ(brake.value(), 0.0f);
}

// The car keeps its wheel list between steps, yet sees a wheel switched off or on, one
// added and one destroyed, in the order a walk of its active wheels gives.
TEST_F(Kit, CarSeesItsWheelsSwitchedAddedAndDestroyed) {
  eng::GameObject& car = BuildCar(engine, {0, 0.3f, 0});
  auto* ctl = car.GetComponent<CarController>();
  auto walk = [&] { return car.GetComponentsInChildren<eng::WheelCollider>(); };
  ASSERT_EQ(ctl->wheels().size(), 4u);
  EXPECT_EQ(ctl->wheels(), walk());
  eng::WheelCollider* first = ctl->wheels().front();
  first->gameObject().SetActive(false);
  EXPECT_EQ(ctl->wheels().size(), 3u);
  EXPECT_EQ(ctl->wheels(), walk());
  first->gameObject().SetActive(true);
  EXPECT_EQ(ctl->wheels(), walk());
  auto& extra = engine.CreateGameObject("Extra", &car.transform());
  extra.AddComponent<eng::WheelCollider>();
  EXPECT_EQ(ctl->wheels().size(), 5u);
  EXPECT_EQ(ctl->wheels(), walk());
  engine.Destroy(extra);
  engine.RunFrames(1);
  EXPECT_EQ(ctl->wheels().size(), 4u);
  EXPECT_EQ(ctl->wheels(), walk());
}

TEST_F(Kit, DragControlIsPressedBetweenPressAndRelease) {
  auto& drag = engine.CreateGameObject("Drag").AddComponent<DragControl>();
  EXPECT_FALSE(drag.pressed());
  drag.OnPointerDown({});
  eng::PointerEventData move;
  move.delta = {12, -3};
  drag.OnPointerDrag(move);
  EXPECT_TRUE(drag.pressed());
  EXPECT_EQ(drag.dragDelta(), eng::Vec2(12, -3));
  // A drag delta belongs to the frame it arrived in. With no new move it must read zero after the
  // next frame, or one swipe would keep acting on whatever reads it.
  engine.RunFrames(1);
  EXPECT_EQ(drag.dragDelta(), eng::Vec2(0, 0));
  drag.OnPointerUp({});
  EXPECT_FALSE(drag.pressed());
  drag.OnPointerDown({});
  drag.SetEnabled(false);  // a hidden control cannot stay held
  EXPECT_FALSE(drag.pressed());
}

TEST_F(Kit, FollowCameraFramesSideOnAndEasesToItsExtras) {
  auto& target = engine.CreateGameObject("Target");
  target.transform().SetPosition({0, 2, 50});
  auto& cam = engine.CreateGameObject("Camera").AddComponent<FollowCamera>();
  bool follow = true;
  // The condition captures `follow` by reference, so changing the local further down switches the
  // camera without setting the condition again.
  cam.SetFollowCondition([&] { return follow; });
  cam.SetTarget(&target);
  // A single frame must already give the full base framing: the first placement is a cut, and
  // easing applies to later changes.
  engine.RunFrames(1);
  eng::Vec3 p = cam.transform().position();
  // From the right of the track plane, at the base distance and height.
  EXPECT_NEAR(p.x, cam.distance, 1e-3f);
  EXPECT_NEAR(p.y, 2 + cam.height, 1e-3f);
  EXPECT_NEAR(p.z, 50, 1e-3f);
  EXPECT_NEAR(cam.transform().forward().x, -1.0f, 0.05f);

  cam.extraDistance = 6;
  cam.extraHeight = 2;
  cam.extraAngle = 30;
  engine.RunFrames(1);
  EXPECT_GT(cam.currentDistance(), cam.distance);
  EXPECT_LT(cam.currentDistance(), cam.distance + 6);  // eases, does not jump
  // Eight seconds are enough for the easing to come within 0.01 of its goals. Extra distance and
  // height are added to the base values, while the extra angle is subtracted.
  engine.RunFrames(400);
  EXPECT_NEAR(cam.currentDistance(), cam.distance + 6, 1e-2f);
  EXPECT_NEAR(cam.currentHeight(), cam.height + 2, 1e-2f);
  EXPECT_NEAR(cam.currentAngle(), cam.angle - 30, 1e-2f);

  // Gameplay mode: holds still while the game's flag is down.
  follow = false;
  eng::Vec3 held = cam.transform().position();
  target.transform().SetPosition({0, 2, 90});
  engine.RunFrames(30);
  // Exact equality is intended: the target has jumped 40 m, and a camera on hold may not drift
  // towards it at all.
  EXPECT_EQ(cam.transform().position(), held);
  follow = true;
  engine.RunFrames(200);
  EXPECT_GT(cam.transform().position().z, 80.0f);
}

TEST_F(Kit, OrbitAdvancesBySpeedOverAThousand) {
  auto& cam = engine.CreateGameObject("Camera").AddComponent<FollowCamera>();
  cam.orbitSpeed = 40;
  // Each call adds speed times input over 1000, so 40 * 5 / 1000 = 0.2, and two calls add up to
  // 0.4.
  cam.AdvanceOrbit(5);
  cam.AdvanceOrbit(5);
  EXPECT_FLOAT_EQ(cam.orbitAngle, 0.4f);
}

TEST_F(Kit, PlayerCollisionNotifiesSubscribersWithControllerAndCollision) {
  auto& wall = BuildPiece(engine, {0, 3, 8}, {10, 3, 1});
  wall.SetTag("Hurdle");
  BuildPiece(engine, {0, 0, 0}, {10, 1, 40});
  eng::GameObject& car = BuildCar(engine, {0, 0.4f, 0});
  auto* ctl = car.GetComponent<CarController>();
  ctl->settings.useInputAxes = false;
  engine.RunFrames(20);  // settle on the ground first
  int calls = 0;
  std::string tag;
  float speed = 0;
  int handle =
      CarController::SubscribePlayerCollision([&](CarController& c, const eng::Collision& col) {
        EXPECT_EQ(&c, ctl);
        ++calls;
        tag = col.gameObject->tag();
        speed = glm::length(col.relativeVelocity);
      });
  car.GetComponent<eng::Rigidbody>()->SetVelocity({0, 0, 10});
  engine.RunFrames(40);
  EXPECT_GE(calls, 1);
  EXPECT_EQ(tag, "Hurdle");
  EXPECT_GT(speed, 5.0f);
  CarController::UnsubscribePlayerCollision(handle);
  int before = calls;
  car.GetComponent<eng::Rigidbody>()->SetVelocity({0, 0, 10});
  engine.RunFrames(40);
  EXPECT_EQ(calls, before);
}

TEST_F(Kit, PedalsTakeTwoFingersThroughTheInterface) {
  auto& canvas = engine.CreateGameObject("Canvas");
  canvas.AddComponent<eng::RectTransform>();
  canvas.AddComponent<eng::Canvas>();
  auto widget = [&](const char* name, eng::Vec2 anchor, eng::Vec2 pos) -> Pedal& {
    auto& go = engine.CreateGameObject(name, &canvas.transform());
    go.AddComponent<eng::RectTransform>().Set(anchor, {0.5f, 0.5f}, pos, {96, 128});
    go.AddComponent<eng::Image>();
    return go.AddComponent<Pedal>();
  };
  Pedal& brake = widget("Brake", {0, 0}, {100, 100});
  // Anchored to the bottom right corner: on a screen 1280 pixels wide the centre lies at x 1280 -
  // 100 = 1180, which is where the first finger presses.
  Pedal& gas = widget("Gas", {1, 0}, {-100, 100});
  auto& ui = engine.System<eng::UISystem>();
  engine.RunFrames(1);
  ui.PointerDown(1180, 100, 0);  // screen pixels, origin bottom left
  EXPECT_TRUE(gas.pressed());
  EXPECT_FALSE(brake.pressed());
  ui.PointerDown(100, 100, 1);  // a second finger on the brake
  EXPECT_TRUE(brake.pressed());
  // The last argument identifies the finger. Lifting finger 0 must free the gas alone while finger
  // 1 goes on holding the brake.
  ui.PointerUp(1180, 100, 0);
  EXPECT_FALSE(gas.pressed());
  EXPECT_TRUE(brake.pressed());
  ui.PointerUp(300, 300, 1);  // released away from the pedal still lets go
  EXPECT_FALSE(brake.pressed());
}

TEST_F(Kit, PedalShowsWhileItIsHeldAndComesBackWhenLetGo) {
  auto& go = engine.CreateGameObject("Gas");
  auto& image = go.AddComponent<eng::Image>();
  // A colour other than white and a scale other than 1 show that the pedal multiplies the widget's
  // own look instead of overwriting it.
  image.color = eng::Color{1.0f, 0.5f, 0.8f, 0.9f};
  go.transform().SetLocalScale({2, 2, 1});
  auto& gas = go.AddComponent<Pedal>();
  // Taken by value, because the pedal changes the image's colour while it is held.
  const eng::Color base = image.color;
  engine.RunFrames(3);
  EXPECT_EQ(image.color, base) << "at rest: its own colour and size";
  EXPECT_EQ(go.transform().localScale(), eng::Vec3(2, 2, 1));

  gas.Press();
  engine.RunFrames(1);
  EXPECT_NEAR(image.color.r, base.r * gas.pressedColor.r, 1e-5f) << "tinted at once";
  EXPECT_NEAR(image.color.g, base.g * gas.pressedColor.g, 1e-5f);
  EXPECT_LT(go.transform().localScale().x, 2.0f);
  engine.RunFrames(30);
  EXPECT_NEAR(go.transform().localScale().x, 2.0f * gas.pressedScale, 1e-4f) << "sunk fully";
  EXPECT_EQ(go.transform().localScale().z, 1.0f) << "flat widgets keep their depth";

  gas.Release();
  engine.RunFrames(30);
  EXPECT_EQ(image.color, base);
  EXPECT_NEAR(go.transform().localScale().x, 2.0f, 1e-5f);

  // Turned off while held (a panel hides the controls): it does not stay pressed-looking.
  gas.Press();
  engine.RunFrames(10);
  // No frame runs between this call and the checks, so disabling the pedal must itself restore
  // colour and scale at once.
  gas.SetEnabled(false);
  EXPECT_EQ(image.color, base);
  EXPECT_NEAR(go.transform().localScale().x, 2.0f, 1e-5f);
}

}  // namespace
}  // namespace vkit
