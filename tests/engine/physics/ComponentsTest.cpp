// Rigid bodies, colliders and wheels on game objects, stepped by the engine's fixed step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace eng {
namespace {

// Records the contact callbacks it receives.
struct Probe : Behaviour {
  // Entries in order of arrival: triggers are logged with the other object's name, collisions with
  // its tag.
  std::vector<std::string> log;
  // Copies, so that a test can read them after the callback has returned.
  std::vector<Collision> collisions;
  void OnTriggerEnter(Collider& c) override { log.push_back("enter:" + c.gameObject().name()); }
  void OnTriggerExit(Collider& c) override { log.push_back("exit:" + c.gameObject().name()); }
  void OnCollisionEnter(const Collision& c) override {
    log.push_back("hit:" + c.gameObject->tag());
    collisions.push_back(c);
  }
};

// Adds an acceleration torque every fixed step, as a tilt button does.
struct Spinner : Behaviour {
  Vec3 torque{0, 0, 0};
  void FixedUpdate() override {
    // The torque is scaled by the step here and integrated over the step again by Acceleration
    // mode, so one step adds torque * dt * dt to the spin.
    GetRb()->AddTorque(torque * Time::fixedDeltaTime(), ForceMode::Acceleration);
  }
  // Needs a Rigidbody on the same object, since the result is used unchecked.
  Rigidbody* GetRb() { return gameObject().GetComponent<Rigidbody>(); }
};

// Gives each test its own engine and a static ground whose top face lies at y = 0, so a body at
// rest on it has its centre at half its height.
struct PhysicsScene : ::testing::Test {
  Engine engine;
  GameObject* ground = nullptr;

  void SetUp() override {
    Log::SetEcho(false);
    // Centre -0.5 plus half of the height 1 puts the top face at 0.
    ground = &Box("Ground", {0, -0.5f, 0}, {100, 1, 100});
    ground->SetTag("Ground");
  }

  // pos is a world position even under a parent, and size holds full edge lengths. Without a
  // Rigidbody on the object or above it the box is a static piece.
  GameObject& Box(const std::string& name, Vec3 pos, Vec3 size, Transform* parent = nullptr) {
    GameObject& go = engine.CreateGameObject(name, parent);
    go.transform().SetPosition(pos);
    go.AddComponent<BoxCollider>().SetSize(size);
    return go;
  }
  // Unlike Box, this adds a Rigidbody, so the ball falls unless the test turns gravity off.
  GameObject& Ball(const std::string& name, Vec3 pos, float radius, float mass) {
    GameObject& go = engine.CreateGameObject(name);
    go.transform().SetPosition(pos);
    go.AddComponent<SphereCollider>().SetRadius(radius);
    go.AddComponent<Rigidbody>().SetMass(mass);
    return go;
  }
  // Turns seconds into frames of 0.02 s. Adding 0.5 rounds to the nearest count, since the float
  // quotient may fall just below a whole number and the cast would then drop a frame.
  void Simulate(float seconds) { engine.RunFrames(int(seconds / 0.02f + 0.5f)); }
};

TEST_F(PhysicsScene, DroppedBoxRestsOnTheGround) {
  GameObject& box = Box("Crate", {0, 4, 0}, {1, 0.6f, 1});
  box.AddComponent<Rigidbody>().SetMass(20);
  Simulate(4);
  // Half of the height 0.6.
  EXPECT_NEAR(box.transform().position().y, 0.3f, 0.01f);
  EXPECT_TRUE(box.GetComponent<Rigidbody>()->IsSleeping());
}

TEST_F(PhysicsScene, CompoundBodyFromItsSubtree) {
  // A body whose lower collider sits on a child object 1 m below the root.
  GameObject& root = engine.CreateGameObject("Cart");
  root.transform().SetPosition({0, 5, 0});
  root.AddComponent<Rigidbody>().SetMass(10);
  Box("Top", {0, 5, 0}, {1, 0.5f, 1}, &root.transform());
  // Its centre is 1 m below the root and its half height is 0.25, so the root comes to rest at
  // 1.25.
  Box("Bottom", {0, 4, 0}, {2, 0.5f, 2}, &root.transform());
  Simulate(4);
  // Both child colliders belong to the root's body, and the ground has no body to count.
  EXPECT_EQ(engine.System<PhysicsSystem>().bodyCount(), 1u);
  EXPECT_NEAR(root.transform().position().y, 1.25f, 0.01f);
  EXPECT_NEAR(root.transform().Find("Bottom")->position().y, 0.25f, 0.01f);
}

TEST_F(PhysicsScene, TriggerEnterAndExitOnceOnBothSides) {
  GameObject& zone = Box("Zone", {0, 1, 0}, {2, 2, 2});
  zone.GetComponent<Collider>()->SetIsTrigger(true);
  auto& zoneProbe = zone.AddComponent<Probe>();
  GameObject& ball = Ball("Ball", {-5, 1, 0}, 0.3f, 1);
  auto& ballProbe = ball.AddComponent<Probe>();
  ball.GetComponent<Rigidbody>()->SetUseGravity(false);
  // In 2 s the ball covers about 12 m, from x = -5 through the zone between -1 and 1 and well out
  // of it.
  ball.GetComponent<Rigidbody>()->SetVelocity({6, 0, 0});
  Simulate(2);
  EXPECT_EQ(zoneProbe.log, (std::vector<std::string>{"enter:Ball", "exit:Ball"}));
  EXPECT_EQ(ballProbe.log, (std::vector<std::string>{"enter:Zone", "exit:Zone"}));
  EXPECT_GT(ball.transform().position().x, 5.0f);  // no contact response
}

TEST_F(PhysicsScene, NewTriggerPairSortingBeforeAKnownOneEntersOnce) {
  GameObject& zone = Box("Zone", {0, 1, 0}, {2, 2, 2});
  zone.GetComponent<Collider>()->SetIsTrigger(true);
  auto& zoneProbe = zone.AddComponent<Probe>();
  GameObject& early = Ball("Early", {-20, 1, 0}, 0.3f, 1);  // the lower body id
  // The two balls sit at z = -0.5 and, later, 0.5 with radius 0.3, so they stay 0.4 m apart and
  // never log a hit on each other.
  GameObject& late = Ball("Late", {0, 1, -0.5f}, 0.3f, 1);
  auto& earlyProbe = early.AddComponent<Probe>();
  auto& lateProbe = late.AddComponent<Probe>();
  for (GameObject* g : {&early, &late}) g->GetComponent<Rigidbody>()->SetUseGravity(false);
  Simulate(0.2f);
  // The test depends on this order: the pair that arrives later must have the lower id.
  ASSERT_LT(early.GetComponent<Rigidbody>()->bodyId(), late.GetComponent<Rigidbody>()->bodyId());
  EXPECT_EQ(zoneProbe.log, (std::vector<std::string>{"enter:Late"}));
  // The zone already knows Late. If matching the old pairs against the new ones lost its place at
  // the inserted pair, Late would be reported a second time.
  early.transform().SetPosition({0, 1, 0.5f});  // its pair sorts before the known one
  Simulate(0.5f);
  EXPECT_EQ(zoneProbe.log, (std::vector<std::string>{"enter:Late", "enter:Early"}));
  EXPECT_EQ(earlyProbe.log, (std::vector<std::string>{"enter:Zone"}));
  EXPECT_EQ(lateProbe.log, (std::vector<std::string>{"enter:Zone"}));
}

TEST_F(PhysicsScene, DisabledOrInactiveTriggerRaisesNothing) {
  // The first pass disables the collider, the second deactivates its whole object; the outcome
  // must be the same.
  for (bool deactivate : {false, true}) {
    GameObject& zone = Box("Zone", {0, 1, 0}, {2, 2, 2});
    auto* col = zone.GetComponent<Collider>();
    col->SetIsTrigger(true);
    auto& zoneProbe = zone.AddComponent<Probe>();
    if (deactivate)
      zone.SetActive(false);
    else
      col->SetEnabled(false);
    GameObject& ball = Ball("Ball", {-5, 1, 0}, 0.3f, 1);
    auto& ballProbe = ball.AddComponent<Probe>();
    ball.GetComponent<Rigidbody>()->SetUseGravity(false);
    ball.GetComponent<Rigidbody>()->SetVelocity({6, 0, 0});
    Simulate(2);
    EXPECT_TRUE(zoneProbe.log.empty()) << deactivate;
    EXPECT_TRUE(ballProbe.log.empty()) << deactivate;
    engine.Destroy(zone);
    engine.Destroy(ball);
    // Runs a frame so that the destroyed objects are gone before the next pass builds new ones in
    // the same place.
    engine.RunFrames(1);
  }
}

TEST_F(PhysicsScene, CollisionEnterCarriesTagVelocityAndNormal) {
  GameObject& ball = Ball("Ball", {0, 3, 0}, 0.5f, 2);
  auto& probe = ball.AddComponent<Probe>();
  auto& groundProbe = ground->AddComponent<Probe>();
  Simulate(2);
  // A single entry after 2 s: the ball stays in contact with the ground, and lasting contact is no
  // new collision.
  ASSERT_EQ(probe.log, (std::vector<std::string>{"hit:Ground"}));
  // The ball was never given a tag, so the ground logs the default one.
  ASSERT_EQ(groundProbe.log, (std::vector<std::string>{"hit:Untagged"}));
  const Collision& c = probe.collisions[0];
  EXPECT_EQ(c.gameObject, ground);
  // The ground carries no Rigidbody, so the other side's body is null while its gameObject is set.
  EXPECT_EQ(c.rigidbody, nullptr);
  // Falling 2.5 m: about 7 m/s; the ground moves up relative to the ball.
  EXPECT_NEAR(c.relativeVelocity.y, 7.0f, 0.5f);
  ASSERT_GT(c.contactCount(), 0);
  EXPECT_NEAR(c.GetContact(0).normal.y, 1.0f, 1e-3f);  // from the ground toward the ball
  EXPECT_EQ(c.GetContact(0).thisCollider, ball.GetComponent<Collider>());
  // The same contact as the ground sees it: velocity and normal change sign, and the rigidbody is
  // now the ball's.
  const Collision& g = groundProbe.collisions[0];
  EXPECT_EQ(g.rigidbody, ball.GetComponent<Rigidbody>());
  EXPECT_NEAR(g.relativeVelocity.y, -7.0f, 0.5f);
  EXPECT_NEAR(g.GetContact(0).normal.y, -1.0f, 1e-3f);
}

TEST_F(PhysicsScene, RaycastAndLinecastHitOnlyTheirLayers) {
  GameObject& wall = Box("Wall", {0, 1, 10}, {4, 2, 1});
  wall.SetLayer(8);
  GameObject& zone = Box("Zone", {0, 1, 5}, {4, 2, 1});
  zone.SetLayer(9);
  zone.GetComponent<Collider>()->SetIsTrigger(true);
  RaycastHit hit;
  // Bit n of the mask selects layer n. The zone on layer 9 stands in front of the wall, but this
  // mask lets the ray pass through it.
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, &hit, 100, 1u << 8));
  EXPECT_EQ(hit.collider, wall.GetComponent<Collider>());
  EXPECT_EQ(hit.transform, &wall.transform());
  // The wall's centre is at z = 10 and it is 1 m thick, so its near face is at 9.5.
  EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
  EXPECT_NEAR(hit.point.z, 9.5f, 1e-4f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
  // With both layers in the mask the nearer zone, whose face is at 4.5, wins over the wall.
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, &hit, 100, (1u << 8) | (1u << 9)));
  EXPECT_EQ(hit.collider, zone.GetComponent<Collider>());  // triggers count by default
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, &hit, 100, (1u << 8) | (1u << 9),
                               QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider, wall.GetComponent<Collider>());
  EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, &hit, 100, 1u << 10));
  EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, &hit, 9.0f, 1u << 8));  // too short
  // A linecast takes an end point instead of a direction and a length: z = 9 stops short of the
  // face at 9.5, and z = 12 reaches past it.
  EXPECT_FALSE(Physics::Linecast({0, 1, 0}, {0, 1, 9}, &hit, 1u << 8));
  ASSERT_TRUE(Physics::Linecast({0, 1, 0}, {0, 1, 12}, &hit, 1u << 8));
  EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
  // Ground probe down onto the default layer.
  ASSERT_TRUE(Physics::Raycast({3, 5, 3}, {0, -1, 0}, &hit, 10, 1u << 0));
  EXPECT_EQ(hit.collider, ground->GetComponent<Collider>());
  EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
}

TEST_F(PhysicsScene, CollidersLeaveAndRejoinWithTheirObject) {
  GameObject& wall = Box("Wall", {0, 1, 10}, {4, 2, 1});
  RaycastHit hit;
  // Runs no frame, so the checks below show that switching an object or a collider on and off
  // reaches queries at once.
  auto cast = [&] { return Physics::Raycast({0, 1, 0}, {0, 0, 1}, &hit, 100, 1u << 0); };
  ASSERT_TRUE(cast());
  wall.SetActive(false);
  EXPECT_FALSE(cast());
  wall.SetActive(true);
  EXPECT_TRUE(cast());
  wall.GetComponent<Collider>()->SetEnabled(false);
  EXPECT_FALSE(cast());
  wall.GetComponent<Collider>()->SetEnabled(true);
  // Destruction, unlike the switches above, is given a frame before it is checked.
  engine.Destroy(wall);
  engine.RunFrames(1);
  EXPECT_FALSE(cast());
}

TEST_F(PhysicsScene, StaticColliderFollowsItsParent) {
  GameObject& arm = engine.CreateGameObject("Arm");
  GameObject& piece = Box("Piece", {0, 1, 10}, {4, 2, 1}, &arm.transform());
  (void)piece;
  // The piece keeps its offset of 10 m from the arm, so its centre moves to z = 15 and its near
  // face to 14.5, although its own transform was never set.
  arm.transform().SetPosition({0, 0, 5});  // as a tween would
  engine.RunFrames(1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, &hit, 100, 1u << 0));
  EXPECT_NEAR(hit.distance, 14.5f, 1e-4f);
}

TEST_F(PhysicsScene, StaticCollidersFollowEveryMoveAcrossStepsAndRejoins) {
  GameObject& arm = engine.CreateGameObject("Arm");
  GameObject& piece = Box("Piece", {0, 1, 10}, {4, 2, 1}, &arm.transform());
  // Stands behind the piece with its near face at 39.5, so that is what the ray meets whenever the
  // piece is out of the world.
  GameObject& still = Box("Still", {0, 1, 40}, {4, 2, 1});
  RaycastHit hit;
  // Runs a frame first so that moves reach the physics world, then returns the hit distance, or -1
  // for a miss, which no real hit can give.
  auto distance = [&] {
    engine.RunFrames(1);
    return Physics::Raycast({0, 1, 0}, {0, 0, 1}, &hit, 100, 1u << 0) ? hit.distance : -1.0f;
  };
  EXPECT_NEAR(distance(), 9.5f, 1e-4f);
  arm.transform().SetPosition({0, 0, 5});
  EXPECT_NEAR(distance(), 14.5f, 1e-4f) << "moved by its parent";
  arm.transform().SetPosition({0, 0, 10});
  EXPECT_NEAR(distance(), 19.5f, 1e-4f) << "and again in a later step";
  // Local z = 2 under the arm at 10 gives a centre at 12 and a near face at 11.5.
  piece.transform().SetLocalPosition({0, 1, 2});
  EXPECT_NEAR(distance(), 11.5f, 1e-4f) << "moved itself";
  piece.SetActive(false);
  EXPECT_NEAR(distance(), 39.5f, 1e-4f) << "the one that never moved is still there";
  arm.transform().SetPosition({0, 0, 20});  // moved while out of the world
  // The arm's move to 20 happened while the collider was out, so rejoining must read the current
  // pose, 20 + 2 - 0.5 = 21.5, and not the one it left with.
  piece.SetActive(true);
  EXPECT_NEAR(distance(), 21.5f, 1e-4f) << "rejoined where it is now";
  arm.transform().SetPosition({0, 0, 0});
  EXPECT_NEAR(distance(), 1.5f, 1e-4f) << "and still followed after rejoining";
  arm.transform().SetPosition({0, 0, 3});
  // A move still pending for the piece must not bring it back or touch it once it is destroyed.
  engine.Destroy(piece);  // moved and gone in the same step
  EXPECT_NEAR(distance(), 39.5f, 1e-4f);
  // This piece has stood still since the start, and its first move must be noticed as well.
  still.transform().SetPosition({0, 1, 30});
  EXPECT_NEAR(distance(), 29.5f, 1e-4f);
}

TEST_F(PhysicsScene, AccelerationTorqueHeldOneSecondGivesFourRadPerSecond) {
  for (float sign : {1.0f, -1.0f}) {
    GameObject& car = Box("Car", {0, 20, 0}, {2, 1, 4});
    auto& rb = car.AddComponent<Rigidbody>();
    // A heavy body, because Acceleration mode must give the same spin whatever the mass.
    rb.SetMass(1200);
    rb.SetUseGravity(false);
    // Angular drag would eat into the spin and miss the tight tolerance.
    rb.SetAngularDrag(0);
    // Each step adds 200 * 0.02 * 0.02 = 0.08 rad/s, and 50 steps make 4.
    car.AddComponent<Spinner>().torque = {200 * sign, 0, 0};
    Simulate(1);
    EXPECT_NEAR(rb.angularVelocity().x, 4.0f * sign, 1e-3f);
    engine.Destroy(car);
    engine.RunFrames(1);
  }
}

TEST_F(PhysicsScene, VelocityChangeIgnoresMassAndImpulseDoesNot) {
  for (float mass : {0.2f, 5.0f, 3000.0f}) {
    GameObject& ball = Ball("Ball", {0, 20, 0}, 0.5f, mass);
    auto* rb = ball.GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->AddForce({0, 0, 10}, ForceMode::VelocityChange);
    rb->AddForce({6, 0, 0}, ForceMode::Impulse);
    // No frame has run since AddForce: these two modes change the velocity at once.
    EXPECT_FLOAT_EQ(rb->velocity().z, 10.0f) << mass;
    // The tolerance scales with the expected value, which runs from 30 m/s at 0.2 kg down to 0.002
    // m/s at 3000 kg; a fixed one would be too loose for the heavy ball.
    EXPECT_NEAR(rb->velocity().x, 6.0f / mass, 1e-4f * (6.0f / mass)) << mass;
    engine.Destroy(ball);
    engine.RunFrames(1);
  }
}

TEST_F(PhysicsScene, FrozenWorldZKeepsZWhileXAndYMove) {
  GameObject& ball = Ball("Ball", {0, 3, 1.5f}, 0.5f, 1);
  auto* rb = ball.GetComponent<Rigidbody>();
  rb->SetConstraints(kFreezePositionZ);
  // The z part must be discarded by the constraint, while x and y go on as given.
  rb->SetVelocity({3, 2, 4});
  Simulate(1.5f);
  // Compared exactly: a frozen axis may not drift even by a rounding error.
  EXPECT_EQ(ball.transform().position().z, 1.5f);
  // Free flight alone takes it to about 2.8 m before it lands, which leaves room for friction
  // after that.
  EXPECT_GT(ball.transform().position().x, 2.0f);
  EXPECT_EQ(rb->velocity().z, 0.0f);
}

TEST_F(PhysicsScene, KinematicBodyIgnoresGravityAndPushes) {
  GameObject& pusher = Box("Pusher", {-3, 0.5f, 0}, {1, 1, 1});
  pusher.AddComponent<Rigidbody>().SetIsKinematic(true);
  GameObject& crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
  crate.AddComponent<Rigidbody>().SetMass(5);
  Simulate(1);
  for (int i = 0; i < 100; ++i) {
    // 0.08 m per frame is 4 m/s. After 100 frames the pusher is at x = 5, and the crate, with half
    // a metre of each box between the centres, is near 6.
    pusher.transform().SetPosition(pusher.transform().position() + Vec3(0.08f, 0, 0));
    engine.RunFrames(1);
  }
  EXPECT_NEAR(pusher.transform().position().y, 0.5f, 1e-5f);
  EXPECT_GT(crate.transform().position().x, 5.5f);
  // Back to dynamic: it falls.
  pusher.transform().SetPosition({-20, 5, 0});
  // Turning dynamic must start from the pose just set, so the box falls from y = 5 and lands at
  // half its height.
  pusher.GetComponent<Rigidbody>()->SetIsKinematic(false);
  Simulate(2);
  EXPECT_NEAR(pusher.transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsScene, WheelAtRestCompressesBySprungWeightOverSpring) {
  GameObject& car = engine.CreateGameObject("Car");
  car.transform().SetPosition({0, 1.0f, 0});
  auto& rb = car.AddComponent<Rigidbody>();
  rb.SetMass(800);
  rb.SetConstraints(kFreezeRotation | kFreezePositionX | kFreezePositionZ);
  Box("Body", {0, 1.0f, 0}, {1.6f, 0.4f, 3.0f}, &car.transform());
  std::vector<WheelCollider*> wheels;
  for (Vec3 p :
       {Vec3(-0.8f, 0, 1.2f), Vec3(0.8f, 0, 1.2f), Vec3(-0.8f, 0, -1.2f), Vec3(0.8f, 0, -1.2f)}) {
    GameObject& w = engine.CreateGameObject("Wheel", &car.transform());
    w.transform().SetLocalPosition(p);
    auto& wc = w.AddComponent<WheelCollider>();
    wc.settings.radius = 0.35f;
    wc.settings.suspensionDistance = 0.4f;
    wc.settings.suspensionSpring = {30000.0f, 3000.0f, 0.5f};
    wheels.push_back(&wc);
  }
  Simulate(4);
  const float expected = 200.0f * 9.81f / 30000.0f;  // m g / k with a quarter of the mass
  for (WheelCollider* w : wheels) {
    EXPECT_FLOAT_EQ(w->sprungMass(), 200.0f);
    EXPECT_TRUE(w->isGrounded());
    EXPECT_NEAR(w->compression(), expected, 1e-3f);
    Vec3 p;
    Quat q;
    w->GetWorldPose(p, q);
    EXPECT_NEAR(p.y, 0.35f, 2e-3f);  // the wheel stands on the ground
  }
}

TEST_F(PhysicsScene, ParkedKinematicBodyRespawnsAndFallsFromTheResetPose) {
  GameObject& car = Box("Car", {0, 5, 0}, {2, 1, 4});
  auto& rb = car.AddComponent<Rigidbody>();
  rb.SetMass(1000);
  // Half a second of free fall gives the car nearly 5 m/s, which must not survive the parking.
  Simulate(0.5f);
  // Blown up: kinematic, parked far above the track.
  rb.SetIsKinematic(true);
  car.transform().SetPosition({0, 1000, 0});
  Simulate(1);
  EXPECT_FLOAT_EQ(car.transform().position().y, 1000.0f);
  EXPECT_EQ(rb.velocity(), Vec3(0.0f));
  // Respawn: moved to the checkpoint, then dynamic again.
  car.transform().SetPosition({0, 3, 20});
  rb.SetVelocity({0, 0, 0});
  rb.SetIsKinematic(false);
  // Read before any frame runs: the body itself must already be at the new pose, not just the
  // transform.
  EXPECT_NEAR(rb.position().y, 3.0f, 1e-5f);
  engine.RunFrames(1);
  EXPECT_NEAR(car.transform().position().z, 20.0f, 1e-4f);
  EXPECT_LT(car.transform().position().y, 3.0f);
  // One step of gravity from rest moves it about 0.004 m. Leftover speed from the first fall would
  // take it about 0.1 m and below this limit.
  EXPECT_GT(car.transform().position().y, 2.9f);
  Simulate(2);
  EXPECT_NEAR(car.transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsScene, SleepingBodyWakesWhenItsSupportMovesOrGoes) {
  GameObject& shelf = Box("Shelf", {0, 2, 0}, {4, 0.5f, 4});
  // The shelf's top is at 2.25, so the crate starts at rest on it with its centre at 2.75.
  GameObject& crate = Box("Crate", {0, 2.75f, 0}, {1, 1, 1});
  auto& rb = crate.AddComponent<Rigidbody>();
  Simulate(4);
  ASSERT_TRUE(rb.IsSleeping());
  // The top drops to 1.75. A sleeping crate that was not woken would stay hanging in the air at
  // 2.75.
  shelf.transform().SetPosition({0, 1.5f, 0});  // a tween lowers the shelf
  Simulate(2);
  EXPECT_NEAR(crate.transform().position().y, 2.25f, 0.02f);
  // Lets the crate fall asleep again, so that the removal below is tested on a sleeping body too.
  Simulate(3);
  ASSERT_TRUE(rb.IsSleeping());
  shelf.SetActive(false);  // a blast removes it
  Simulate(2);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsScene, TriggerCarriedByABodySensesStaticPiecesButNotItsOwnBody) {
  GameObject& car = Box("Car", {0, 3, 0}, {2, 1, 4});
  car.AddComponent<Rigidbody>();
  // Spans y from 1.9 to 2.5 and so touches the underside of the car's own box, which begins at
  // 2.5.
  GameObject& sensor = Box("Sensor", {0, 2.2f, 0}, {1, 0.6f, 1}, &car.transform());
  sensor.GetComponent<Collider>()->SetIsTrigger(true);
  // Sits on the body's object, not on the sensor, so the child's trigger events must also reach
  // the root.
  auto& probe = car.AddComponent<Probe>();
  Simulate(2);
  // The sensor reaches the ground before the body lands; the body's own box never counts.
  ASSERT_FALSE(probe.log.empty());
  EXPECT_EQ(probe.log[0], "enter:Ground");
  EXPECT_EQ(std::count(probe.log.begin(), probe.log.end(), "enter:Car"), 0);
}

TEST_F(PhysicsScene, GravityIsTheWorldsAndCanBeChanged) {
  EXPECT_EQ(Physics::gravity(), Vec3(0, -9.81f, 0));
  GameObject& ball = Ball("Ball", {0, 10, 0}, 0.5f, 1);
  Physics::SetGravity({0, 0, 0});
  Simulate(1);
  // With zero gravity the ball must not move at all in a full second.
  EXPECT_FLOAT_EQ(ball.transform().position().y, 10.0f);
  Physics::SetGravity({0, -9.81f, 0});
  Simulate(0.5f);
  // Half a second of fall is about 1.2 m, provided the ball was not left resting when gravity came
  // back.
  EXPECT_LT(ball.transform().position().y, 9.0f);
}

TEST_F(PhysicsScene, CapsuleAndConvexMeshRestOnTheirShapes) {
  GameObject& pill = engine.CreateGameObject("Pill");
  pill.transform().SetPosition({-3, 4, 0});
  auto& cap = pill.AddComponent<CapsuleCollider>();
  cap.SetRadius(0.5f);
  // The height includes the round caps: standing upright, the centre rests at half of it, 1.0.
  cap.SetHeight(2.0f);
  // Axis 1 is Y. Lying on its side, the capsule would rest at its radius, 0.5, instead.
  cap.SetDirection(1);
  // Frozen rotation keeps the pill from toppling over.
  pill.AddComponent<Rigidbody>().SetConstraints(kFreezeRotation);

  auto cube = std::make_shared<MeshData>();
  // Each bit of i picks the sign of one coordinate, so i = 5 (binary 101) gives {0.4, -0.4, 0.4}.
  // There are corner points but no indices, which is enough for a convex shape.
  for (int i = 0; i < 8; ++i)
    cube->vertices.push_back({i & 1 ? 0.4f : -0.4f, i & 2 ? 0.4f : -0.4f, i & 4 ? 0.4f : -0.4f});
  GameObject& rock = engine.CreateGameObject("Rock");
  rock.transform().SetPosition({3, 4, 0});
  auto& mesh = rock.AddComponent<MeshCollider>();
  mesh.SetConvex(true);
  mesh.SetMesh(cube);
  rock.AddComponent<Rigidbody>();
  Simulate(4);
  EXPECT_NEAR(pill.transform().position().y, 1.0f, 0.02f);
  EXPECT_NEAR(rock.transform().position().y, 0.4f, 0.01f);
}

TEST_F(PhysicsScene, TriangleMeshRampAnswersRays) {
  // A 10 x 10 quad rising 5 m toward +Z.
  auto quad = std::make_shared<MeshData>();
  quad->vertices = {{-5, 0, 0}, {5, 0, 0}, {5, 5, 10}, {-5, 5, 10}};
  // The winding makes both triangles face up: for 0, 2, 1 the cross product of the edges 0-2 and
  // 0-1 points along (0, 2, -1), the normal checked below.
  quad->indices = {0, 2, 1, 0, 3, 2};
  GameObject& ramp = engine.CreateGameObject("Ramp");
  ramp.transform().SetPosition({0, 0, 20});
  ramp.AddComponent<MeshCollider>().SetMesh(quad);
  RaycastHit hit;
  // World z = 25 is 5 m along the ramp, halfway, where it is 2.5 m high.
  ASSERT_TRUE(Physics::Raycast({0, 10, 25}, {0, -1, 0}, &hit, 20, 1u << 0));
  EXPECT_EQ(hit.collider, ramp.GetComponent<Collider>());
  EXPECT_NEAR(hit.point.y, 2.5f, 1e-4f);
  EXPECT_NEAR(hit.normal.y, 2.0f / std::sqrt(5.0f), 1e-4f);
  EXPECT_NEAR(hit.normal.z, -1.0f / std::sqrt(5.0f), 1e-4f);
}

TEST_F(PhysicsScene, CollisionNamesTheTouchingColliderOfACompound) {
  GameObject& root = engine.CreateGameObject("Cart");
  root.transform().SetPosition({0, 3, 0});
  root.AddComponent<Rigidbody>();
  Box("Top", {0, 3.5f, 0}, {1, 0.5f, 1}, &root.transform());
  // Bottom spans y from 2.75 to 3.25 and Top lies on it, so Bottom is the part that lands.
  GameObject& bottom = Box("Bottom", {0, 3, 0}, {2, 0.5f, 2}, &root.transform());
  auto& probe = root.AddComponent<Probe>();
  auto& bottomProbe = bottom.AddComponent<Probe>();
  Simulate(2);
  ASSERT_EQ(probe.collisions.size(), 1u);
  EXPECT_EQ(probe.collisions[0].GetContact(0).thisCollider, bottom.GetComponent<Collider>());
  // The child whose collider touched gets the callback as well as the body's own object.
  EXPECT_EQ(bottomProbe.log, (std::vector<std::string>{"hit:Ground"}));
}

TEST_F(PhysicsScene, BodyLeavesWithItsObjectAndItsCollidersStayWhenItGoes) {
  GameObject& crate = Box("Crate", {0, 5, 0}, {2, 2, 2});
  auto& rb = crate.AddComponent<Rigidbody>();
  rb.SetUseGravity(false);
  RaycastHit hit;
  auto cast = [&] { return Physics::Raycast({0, 20, 0}, {0, -1, 0}, &hit, 30, 1u << 0); };
  ASSERT_TRUE(cast());
  EXPECT_EQ(hit.rigidbody, &rb);
  crate.SetActive(false);
  // The crate has left the world with its body, so the ray goes on to the ground.
  ASSERT_TRUE(cast());
  EXPECT_EQ(hit.collider, ground->GetComponent<Collider>());
  crate.SetActive(true);
  ASSERT_TRUE(cast());
  EXPECT_EQ(hit.rigidbody, &rb);
  // Without its body the crate's collider is a static piece that a ball lands on.
  engine.Destroy(rb);
  engine.RunFrames(1);
  ASSERT_TRUE(cast());
  EXPECT_EQ(hit.collider, crate.GetComponent<Collider>());
  EXPECT_EQ(hit.rigidbody, nullptr);
  GameObject& ball = Ball("Ball", {0, 8, 0}, 0.5f, 1);
  Simulate(3);
  // The crate's top is at 5 + 1 = 6, and the ball's radius adds 0.5.
  EXPECT_NEAR(ball.transform().position().y, 6.5f, 0.02f);
  // Nothing holds the crate up but being static, so it must still hang at exactly 5.
  EXPECT_FLOAT_EQ(crate.transform().position().y, 5.0f);
}

TEST_F(PhysicsScene, LayerChangesReachRayCastsAfterTheNextStep) {
  GameObject& wall = Box("Wall", {0, 1, 10}, {4, 2, 1});
  RaycastHit hit;
  auto cast = [&] { return Physics::Raycast({0, 1, 0}, {0, 0, 1}, &hit, 100, 1u << 8); };
  EXPECT_FALSE(cast());
  wall.SetLayer(8);
  // The new layer is picked up when the world steps, so the cast needs a frame in between.
  engine.RunFrames(1);
  EXPECT_TRUE(cast());
}

TEST_F(PhysicsScene, KinematicResetTeleportsInsteadOfSwingingThrough) {
  GameObject& prop = Box("Prop", {-5, 0.5f, 0}, {1, 1, 1});
  prop.AddComponent<Rigidbody>().SetIsKinematic(true);
  // Its left face is at -0.2, while the moved prop's right face is at -0.1, so after the jump the
  // two overlap by 0.1 m.
  GameObject& crate = Box("Crate", {0.3f, 0.5f, 0}, {1, 1, 1});
  auto& rb = crate.AddComponent<Rigidbody>();
  Simulate(1);
  // Taken as motion over 0.02 s this would be 220 m/s, and the crate would be thrown away at that
  // speed.
  prop.transform().SetPosition({-0.6f, 0.5f, 0});  // 4.4 m in one step: a reset
  engine.RunFrames(1);
  EXPECT_NEAR(prop.transform().position().x, -0.6f, 1e-5f);
  EXPECT_LT(glm::length(rb.velocity()), 5.0f);  // nudged out, not hit at 220 m/s
}

TEST_F(PhysicsScene, PartAnimatedOnAKinematicBodyMovesInIt) {
  // A mover with a blade on a child object; the game swings the blade up locally.
  GameObject& mover = engine.CreateGameObject("Mover");
  mover.transform().SetPosition({0, 1, 10});
  mover.AddComponent<Rigidbody>().SetIsKinematic(true);
  Box("Base", {0, 1, 10}, {1, 1, 1}, &mover.transform());
  GameObject& blade = Box("Blade", {0, 1, 12}, {1, 1, 2}, &mover.transform());
  RaycastHit hit;
  auto cast = [&] { return Physics::Raycast({0, 1, 0}, {0, 0, 1}, &hit, 100, 1u << 0); };
  engine.RunFrames(1);
  ASSERT_TRUE(cast());
  EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);  // the base
  // Local y = 4 puts both parts at world y = 5, clear of the ray at y = 1, though the mover itself
  // has not moved.
  blade.transform().SetLocalPosition({0, 4, 0});
  mover.transform().Find("Base")->SetLocalPosition({0, 4, 0});
  engine.RunFrames(1);
  EXPECT_FALSE(cast());
  // The centre goes to z = 11, and half of the length 2 puts the near face at 10. The base stays
  // up out of the way.
  blade.transform().SetLocalPosition({0, 0, 1});
  engine.RunFrames(1);
  ASSERT_TRUE(cast());
  EXPECT_NEAR(hit.distance, 10.0f, 1e-4f);  // the blade's near face, 0.5 m closer than before
  EXPECT_EQ(hit.collider, blade.GetComponent<Collider>());
  // With the blade as the body's only shape.
  mover.transform().Find("Base")->gameObject().GetComponent<Collider>()->SetEnabled(false);
  blade.transform().SetLocalPosition({0, 0, 3});
  engine.RunFrames(1);
  ASSERT_TRUE(cast());
  EXPECT_NEAR(hit.distance, 12.0f, 1e-4f);
  // A second move in a later step shows that the following does not stop after the first.
  blade.transform().SetLocalPosition({0, 0, 4});
  engine.RunFrames(1);
  ASSERT_TRUE(cast());
  EXPECT_NEAR(hit.distance, 13.0f, 1e-4f);
}

TEST_F(PhysicsScene, BodyOfSeveralCollidersEntersAndLeavesATriggerOnce) {
  // Tall enough, from y = 0 to 6, to hold both parts of the cart while it crosses.
  GameObject& zone = Box("Zone", {0, 3, 0}, {2, 6, 2});
  zone.GetComponent<Collider>()->SetIsTrigger(true);
  auto& zoneProbe = zone.AddComponent<Probe>();
  GameObject& cart = engine.CreateGameObject("Cart");
  cart.transform().SetPosition({-6, 2, 0});
  Box("Bottom", {-6, 2, 0}, {1, 0.5f, 1}, &cart.transform());
  Box("Top", {-6, 2.5f, 0}, {1, 0.5f, 1}, &cart.transform());
  auto& rb = cart.AddComponent<Rigidbody>();
  rb.SetUseGravity(false);
  // In 2.5 s the cart travels about 15 m, from x = -6 through the zone and out on the far side.
  rb.SetVelocity({6, 0, 0});
  auto& cartProbe = cart.AddComponent<Probe>();
  Simulate(2.5f);
  ASSERT_GT(cart.transform().position().x, 6.0f);
  // Both parts cross together; the zone names the first collider of the body.
  EXPECT_EQ(zoneProbe.log, (std::vector<std::string>{"enter:Bottom", "exit:Bottom"}));
  EXPECT_EQ(cartProbe.log, (std::vector<std::string>{"enter:Zone", "exit:Zone"}));
}

TEST_F(PhysicsScene, RebuildingABodyKeepsItsTriggerPairs) {
  enum class Act { KinematicInPlace, KinematicAndParked, GrowsACollider };
  struct Row {
    const char* what;
    Act act;
    std::vector<std::string> zoneLog;
  };
  const Row rows[] = {
      // A kind change inside the zone is no new entry.
      {"made kinematic and dynamic again in place", Act::KinematicInPlace, {"enter:Crate"}},
      // A wreck's car: kinematic, then parked out of the play area, leaves the zone.
      {"made kinematic and parked far away",
       Act::KinematicAndParked,
       {"enter:Crate", "exit:Crate"}},
      // New shapes inside the zone are no new entry either.
      {"given a second collider", Act::GrowsACollider, {"enter:Crate"}},
  };
  for (const Row& row : rows) {
    GameObject& zone = Box("Zone", {0, 1, 0}, {3, 2, 3});
    zone.GetComponent<Collider>()->SetIsTrigger(true);
    auto& zoneProbe = zone.AddComponent<Probe>();
    GameObject& crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    auto& rb = crate.AddComponent<Rigidbody>();
    Simulate(1);
    switch (row.act) {
      case Act::KinematicInPlace:
        rb.SetIsKinematic(true);
        Simulate(0.5f);
        rb.SetIsKinematic(false);
        break;
      case Act::KinematicAndParked:
        rb.SetIsKinematic(true);
        crate.transform().SetPosition({0, 1000, 0});
        break;
      case Act::GrowsACollider:
        Box("Roof", {0, 1.2f, 0}, {0.8f, 0.4f, 0.8f}, &crate.transform());
        break;
    }
    Simulate(1);
    EXPECT_EQ(zoneProbe.log, row.zoneLog) << row.what;
    engine.Destroy(zone);
    engine.Destroy(crate);
    engine.RunFrames(1);
  }
}

TEST_F(PhysicsScene, TorqueModesAndRelativeTorque) {
  // A sphere of 2 kg and radius 0.5 m: I = 0.4 m r^2 = 0.2 kg m^2 about every axis.
  struct Row {
    const char* what;
    ForceMode mode;
    bool relative;
    float instant;  // change of spin at once, rad/s per unit of torque
    float stepped;  // change after one 0.02 s step
  };
  const Row rows[] = {
      {"force: I^-1 T dt", ForceMode::Force, false, 0.0f, 0.1f},
      {"acceleration: T dt", ForceMode::Acceleration, false, 0.0f, 0.02f},
      {"impulse: I^-1 J at once", ForceMode::Impulse, false, 5.0f, 5.0f},
      {"velocity change: at once", ForceMode::VelocityChange, false, 1.0f, 1.0f},
      {"relative acceleration", ForceMode::Acceleration, true, 0.0f, 0.02f},
      {"relative impulse", ForceMode::Impulse, true, 5.0f, 5.0f},
  };
  for (const Row& row : rows) {
    GameObject& ball = Ball("Ball", {0, 20, 0}, 0.5f, 2.0f);
    ball.transform().SetRotation(EulerToQuat({0, 90, 0}));  // yawed: local X is not world X
    auto* rb = ball.GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetAngularDrag(0);
    engine.RunFrames(1);
    // Taken before the torque is applied, since the spinning ball will turn its own axes in the
    // steps that follow.
    const Vec3 axis = row.relative ? ball.transform().right() : Vec3(1, 0, 0);
    if (row.relative)
      rb->AddRelativeTorque({1, 0, 0}, row.mode);
    else
      rb->AddTorque({1, 0, 0}, row.mode);
    // The length of the difference also catches spin about a wrong axis, which a check of one
    // component would miss.
    EXPECT_NEAR(glm::length(rb->angularVelocity() - axis * row.instant), 0.0f, 1e-4f) << row.what;
    engine.RunFrames(1);
    EXPECT_NEAR(glm::length(rb->angularVelocity() - axis * row.stepped), 0.0f, 1e-4f) << row.what;
    engine.RunFrames(1);  // continuous modes last one step only
    EXPECT_NEAR(glm::length(rb->angularVelocity() - axis * row.stepped), 0.0f, 1e-4f) << row.what;
    engine.Destroy(ball);
    engine.RunFrames(1);
  }
}

TEST_F(PhysicsScene, ForceAtPositionModesPushAndSpin) {
  // 2 kg sphere of radius 0.5 m (I = 0.2 kg m^2), pushed up at its right edge: the push
  // moves it up and spins it about +Z by r x F / I.
  struct Row {
    const char* what;
    ForceMode mode;
    // The arm is 0.5 m, so a unit impulse spins the ball by 0.5 * 1 / 0.2 = 2.5. A unit velocity
    // change acts like an impulse of 2, the mass, and gives 5.
    float instantUp, instantSpin;  // at once, per unit of force
    float steppedUp, steppedSpin;  // after one 0.02 s step
  };
  const Row rows[] = {
      {"force: F/m dt", ForceMode::Force, 0, 0, 0.01f, 0.05f},
      {"acceleration: F dt", ForceMode::Acceleration, 0, 0, 0.02f, 0.1f},
      {"impulse: J/m at once", ForceMode::Impulse, 0.5f, 2.5f, 0.5f, 2.5f},
      {"velocity change: at once", ForceMode::VelocityChange, 1, 5, 1, 5},
  };
  for (const Row& row : rows) {
    GameObject& ball = Ball("Ball", {0, 20, 0}, 0.5f, 2.0f);
    auto* rb = ball.GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetAngularDrag(0);
    engine.RunFrames(1);
    // The point is in world space, so it is built from the current centre of mass.
    rb->AddForceAtPosition({0, 1, 0}, rb->worldCenterOfMass() + Vec3(0.5f, 0, 0), row.mode);
    EXPECT_NEAR(rb->velocity().y, row.instantUp, 1e-4f) << row.what;
    EXPECT_NEAR(rb->angularVelocity().z, row.instantSpin, 1e-4f) << row.what;
    engine.RunFrames(1);
    EXPECT_NEAR(rb->velocity().y, row.steppedUp, 1e-4f) << row.what;
    EXPECT_NEAR(rb->angularVelocity().z, row.steppedSpin, 1e-4f) << row.what;
    // The force points straight up, so the offset point may add spin but no sideways speed.
    EXPECT_NEAR(rb->velocity().x, 0.0f, 1e-4f) << row.what;
    engine.Destroy(ball);
    engine.RunFrames(1);
  }
}

TEST_F(PhysicsScene, CopiedBodyKeepsItsSettingsAndIsABodyOfItsOwn) {
  RegisterPhysicsTypes();  // Instantiate copies registered component types
  GameObject& ball = Ball("Ball", {0, 5, 0}, 0.5f, 3.0f);
  auto* rb = ball.GetComponent<Rigidbody>();
  rb->SetDrag(0.5f);
  rb->SetAngularDrag(0.25f);
  rb->SetUseGravity(false);
  rb->SetConstraints(kFreezePositionZ | kFreezeRotationX);
  // Setting a centre by hand also turns the automatic one off, which the copy must carry over.
  rb->SetCenterOfMass({0, 0.1f, 0});
  engine.RunFrames(1);
  // Set just before copying, so there is a velocity for the copy to leave behind.
  rb->SetVelocity({1, 0, 0});

  GameObject* copy = engine.Instantiate(ball);
  ASSERT_NE(copy->GetComponent<Rigidbody>(), nullptr);
  auto* crb = copy->GetComponent<Rigidbody>();
  EXPECT_EQ(crb->mass(), 3.0f);
  EXPECT_EQ(crb->drag(), 0.5f);
  EXPECT_EQ(crb->angularDrag(), 0.25f);
  EXPECT_FALSE(crb->useGravity());
  EXPECT_EQ(crb->constraints(), kFreezePositionZ | kFreezeRotationX);
  EXPECT_FALSE(crb->settings().automaticCenterOfMass);
  EXPECT_EQ(crb->settings().centerOfMass, Vec3(0, 0.1f, 0));
  EXPECT_EQ(crb->velocity(), Vec3(0)) << "run-time state starts fresh";
  ASSERT_NE(crb->bodyId(), kNoBody);
  EXPECT_NE(crb->bodyId(), rb->bodyId());

  // If the copy shared the original's body, it would stop simulating here.
  engine.Destroy(ball);
  engine.RunFrames(1);
  // The copy took over the disabled gravity, so it has to be switched on before it can fall.
  crb->SetUseGravity(true);
  const float y = copy->transform().position().y;
  Simulate(0.5f);
  EXPECT_LT(copy->transform().position().y, y - 0.5f) << "the copy still falls on its own";
}

TEST_F(PhysicsScene, BodyLandingOnTwoCollidersAtOnceCollidesOnce) {
  // A sled on two runners: both touch the ground in the same step.
  GameObject& sled = engine.CreateGameObject("Sled");
  sled.transform().SetPosition({0, 2, 0});
  Box("Left", {-1, 2, 0}, {0.4f, 0.4f, 2}, &sled.transform());
  Box("Right", {1, 2, 0}, {0.4f, 0.4f, 2}, &sled.transform());
  // Without rotation the sled stays level and both runners land in the same step.
  sled.AddComponent<Rigidbody>().SetConstraints(kFreezeRotation);
  auto& probe = sled.AddComponent<Probe>();
  auto& groundProbe = ground->AddComponent<Probe>();
  Simulate(2);
  ASSERT_EQ(probe.log, (std::vector<std::string>{"hit:Ground"}));
  EXPECT_EQ(groundProbe.log, (std::vector<std::string>{"hit:Untagged"}));
  // One collision, with the contact points of both runners, each naming its own collider.
  const Collision& c = probe.collisions[0];
  bool left = false, right = false;
  for (const ContactPoint& p : c.contacts) {
    EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f);
    EXPECT_EQ(p.otherCollider, ground->GetComponent<Collider>());
    left = left || p.thisCollider->gameObject().name() == "Left";
    right = right || p.thisCollider->gameObject().name() == "Right";
    // The runners lie on opposite sides of x = 0, so the sign of a contact's x tells which
    // collider it must name.
    EXPECT_EQ(p.point.x < 0, p.thisCollider->gameObject().name() == "Left");
  }
  EXPECT_TRUE(left && right);
}

TEST_F(PhysicsScene, CopiedCollidersKeepTheirSettingsAndAreInTheWorldOnTheirOwn) {
  RegisterPhysicsTypes();
  GameObject& wall = Box("Wall", {0, 2, 5}, {2, 3, 0.5f});
  auto* box = wall.GetComponent<BoxCollider>();
  box->SetCenter({0, 0.5f, 0});
  box->SetMaterial(0.2f, 0.7f);
  // A second collider of another type on the same object, so both must be copied and neither
  // mistaken for the other.
  auto& zone = wall.AddComponent<SphereCollider>();
  zone.SetIsTrigger(true);
  zone.SetRadius(1.5f);
  engine.RunFrames(1);
  // Counted after a frame, as a baseline for how many the copy adds.
  const std::size_t solos = engine.System<PhysicsSystem>().soloCount();

  GameObject* copy = engine.Instantiate(wall, {20, 2, 5}, Quat(1, 0, 0, 0));
  auto* cbox = copy->GetComponent<BoxCollider>();
  auto* czone = copy->GetComponent<SphereCollider>();
  ASSERT_NE(cbox, nullptr);
  ASSERT_NE(czone, nullptr);
  EXPECT_FALSE(cbox->isTrigger());
  EXPECT_EQ(cbox->center(), Vec3(0, 0.5f, 0));
  EXPECT_EQ(cbox->friction(), 0.2f);
  EXPECT_EQ(cbox->bounciness(), 0.7f);
  EXPECT_EQ(cbox->size(), Vec3(2, 3, 0.5f));
  EXPECT_TRUE(czone->isTrigger());
  EXPECT_EQ(czone->radius(), 1.5f);
  engine.RunFrames(1);
  // Neither object has a body, so the box and the sphere of the copy count as two more.
  EXPECT_EQ(engine.System<PhysicsSystem>().soloCount(), solos + 2) << "objects of their own";

  // With the original gone, the copy still stands where it was put, and only there.
  engine.Destroy(wall);
  engine.RunFrames(1);
  RaycastHit hit;
  // The raised centre puts the box at y = 2.5 with its near face at z = 4.75. The copied trigger
  // sphere reaches out in front of it, so triggers are ignored here.
  ASSERT_TRUE(Physics::Raycast({20, 2.5f, 0}, {0, 0, 1}, &hit, 20.0f,
                               Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider, cbox);
  EXPECT_NEAR(hit.point.z, 4.75f, 1e-4f);
  // The default triggers are included this time, so neither collider of the original may remain. A
  // null hit is allowed when just the answer matters.
  EXPECT_FALSE(Physics::Raycast({0, 2.5f, 0}, {0, 0, 1}, nullptr, 20.0f));
}

TEST_F(PhysicsScene, CopiedWheelKeepsItsSettingsAndStartsOffTheGround) {
  RegisterPhysicsTypes();
  GameObject& cart = engine.CreateGameObject("Cart");
  cart.transform().SetPosition({0, 0.8f, 0});
  auto& rb = cart.AddComponent<Rigidbody>();
  rb.SetMass(400);
  // Keeps the cart upright on its single wheel.
  rb.SetConstraints(kFreezeRotation | kFreezePositionX | kFreezePositionZ);
  Box("Body", {0, 0.8f, 0}, {1, 0.3f, 1}, &cart.transform());
  GameObject& w = engine.CreateGameObject("Wheel", &cart.transform());
  auto& wc = w.AddComponent<WheelCollider>();
  WheelSettings& s = wc.settings;
  s.radius = 0.45f;
  s.mass = 15.0f;
  s.suspensionDistance = 0.35f;
  s.forceAppPointDistance = 0.1f;
  s.suspensionSpring = {20000.0f, 2500.0f, 0.4f};
  s.center = {0, 0.05f, 0};
  s.forwardGrip = 0.9f;
  s.sidewaysGrip = 1.1f;
  // Bits 0 to 3, which include the ground's default layer 0; without it the wheel would find
  // nothing to stand on.
  s.layerMask = 0x0Fu;
  s.steerAngle = 5.0f;
  s.motorTorque = 30.0f;
  s.brakeTorque = 0.0f;
  // Set by hand and different from the full 400 kg, so the copy's value cannot come from an
  // automatic split.
  wc.SetSprungMass(380.0f);
  Simulate(1);
  // The original must have ground contact and compression first, or the fresh state of the copy
  // would prove nothing.
  ASSERT_TRUE(wc.isGrounded());
  ASSERT_GT(wc.compression(), 0.0f);

  GameObject* copy = engine.Instantiate(cart, {10, 0.8f, 0}, Quat(1, 0, 0, 0));
  auto* cw = copy->GetComponentInChildren<WheelCollider>();
  ASSERT_NE(cw, nullptr);
  const WheelSettings& c = cw->settings;
  EXPECT_EQ(c.radius, 0.45f);
  EXPECT_EQ(c.mass, 15.0f);
  EXPECT_EQ(c.suspensionDistance, 0.35f);
  EXPECT_EQ(c.forceAppPointDistance, 0.1f);
  EXPECT_EQ(c.suspensionSpring.spring, 20000.0f);
  EXPECT_EQ(c.suspensionSpring.damper, 2500.0f);
  EXPECT_EQ(c.suspensionSpring.targetPosition, 0.4f);
  EXPECT_EQ(c.center, Vec3(0, 0.05f, 0));
  EXPECT_EQ(c.forwardGrip, 0.9f);
  EXPECT_EQ(c.sidewaysGrip, 1.1f);
  EXPECT_EQ(c.layerMask, 0x0Fu);
  EXPECT_EQ(c.steerAngle, 5.0f);
  EXPECT_EQ(c.motorTorque, 30.0f);
  EXPECT_EQ(cw->sprungMass(), 380.0f);
  // The run-time state starts fresh: no ground, no spin, no compression, until it steps.
  EXPECT_FALSE(cw->isGrounded());
  EXPECT_EQ(cw->rpm(), 0.0f);
  EXPECT_EQ(cw->compression(), 0.0f);
  WheelHit hit;
  // With no step taken yet there is no contact to report, so the call returns false.
  EXPECT_FALSE(cw->GetGroundHit(hit));
  // The original goes first, so the contact found below is the copy's own.
  engine.Destroy(cart);
  Simulate(1);
  EXPECT_TRUE(cw->isGrounded()) << "the copy stands on its own wheel";
  ASSERT_TRUE(cw->GetGroundHit(hit));
  EXPECT_EQ(hit.collider, ground->GetComponent<Collider>());
}

}  // namespace
}  // namespace eng
