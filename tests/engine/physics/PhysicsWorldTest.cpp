// The Bullet world on its own: pairs, queries and force maths without game objects.
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace eng {
namespace {

// Expected values below are worked out for this 20 ms step: 50 steps make one second, and a body
// at 5 m/s moves 0.1 m per step.
constexpr float kDt = 0.02f;

// Sizes are half extents, so {1, 1, 1} is a box two units wide. pos is stored in the shape; the
// body's own place goes to Def.
ShapeDef Box(glm::vec3 half, glm::vec3 pos = glm::vec3(0.0f)) {
  ShapeDef s;
  s.type = ShapeType::Box;
  s.halfExtents = half;
  s.position = pos;
  return s;
}

ShapeDef Sphere(float r) {
  ShapeDef s;
  s.type = ShapeType::Sphere;
  s.radius = r;
  return s;
}

BodyDef Def(Motion m, ShapeDef shape, glm::vec3 pos, float mass = 1.0f) {
  BodyDef d;
  d.motion = m;
  d.shapes = {shape};
  d.position = pos;
  d.settings.mass = mass;
  return d;
}

// Each test gets a fresh fixture and so its own world. The ground box is centred at y = -0.5 with
// half height 0.5, which puts its top at y = 0. It is the first body created, and the collision
// test relies on that for the order of a pair.
struct WorldFixture : ::testing::Test {
  PhysicsWorld world;
  BodyId ground = kNoBody;
  void SetUp() override {
    Log::SetEcho(false);
    ground = world.Create(Def(Motion::Static, Box({50, 0.5f, 50}), {0, -0.5f, 0}));
  }
  void Simulate(float seconds) {
    // Adding 0.5 rounds to the nearest step count; plain truncation could turn 4.0 / 0.02 into 199
    // if the quotient fell just under 200.
    for (int i = 0, n = int(seconds / kDt + 0.5f); i < n; ++i) world.Step(kDt);
  }
};

TEST_F(WorldFixture, BoxComesToRestOnTheGroundAndSleeps) {
  BodyId box = world.Create(Def(Motion::Dynamic, Box({0.5f, 0.25f, 0.5f}), {0, 3, 0}, 10));
  Simulate(4.0f);
  // The top of the ground is y = 0, so a resting box has its centre at its half height, 0.25.
  EXPECT_NEAR(world.position(box).y, 0.25f, 0.01f);
  EXPECT_LT(glm::length(world.velocity(box)), 1e-3f);
  EXPECT_TRUE(world.IsSleeping(box));
  // On 10 kg this impulse is a change of just 0.1 m/s, yet it must wake the body at once, before
  // any step.
  world.AddForce(box, {0, 1, 0}, ForceMode::Impulse);
  EXPECT_FALSE(world.IsSleeping(box));
}

// Both modes act immediately, so velocity is read before a step. VelocityChange gives 3 whatever
// the mass, while Impulse divides by it: 8 / 0.5 = 16, 8 / 2 = 4 and 8 / 40 = 0.2.
TEST_F(WorldFixture, VelocityChangeAndImpulse) {
  world.SetGravity({0, 0, 0});
  for (float mass : {0.5f, 2.0f, 40.0f}) {
    BodyId b = world.Create(Def(Motion::Dynamic, Sphere(0.5f), {0, 10, 0}, mass));
    world.AddForce(b, {3, 0, 0}, ForceMode::VelocityChange);
    EXPECT_FLOAT_EQ(world.velocity(b).x, 3.0f) << mass;
    world.AddForce(b, {0, 0, 8}, ForceMode::Impulse);
    EXPECT_NEAR(world.velocity(b).z, 8.0f / mass, 1e-5f) << mass;
    world.Step(kDt);
    // No drag is set here, so this also holds the default drag to having no visible effect over a
    // step.
    EXPECT_NEAR(world.velocity(b).x, 3.0f, 1e-5f) << mass;
    // The next ball starts at the same point and would overlap this one if it stayed.
    world.Destroy(b);
  }
}

TEST_F(WorldFixture, ContinuousModesActOverTheStep) {
  world.SetGravity({0, 0, 0});
  BodyId b = world.Create(Def(Motion::Dynamic, Sphere(0.5f), {0, 10, 0}, 4.0f));
  world.SetDrag(b, 0, 0);
  world.AddForce(b, {8, 0, 0}, ForceMode::Force);         // dv = F/m dt = 0.04
  world.AddForce(b, {0, 5, 0}, ForceMode::Acceleration);  // dv = a dt = 0.1
  world.Step(kDt);
  EXPECT_NEAR(world.velocity(b).x, 0.04f, 1e-5f);
  EXPECT_NEAR(world.velocity(b).y, 0.1f, 1e-5f);
  // Forces do not carry over to the next step.
  world.Step(kDt);
  EXPECT_NEAR(world.velocity(b).x, 0.04f, 1e-5f);
}

TEST_F(WorldFixture, AccelerationTorqueIgnoresInertia) {
  world.SetGravity({0, 0, 0});
  BodyId b = world.Create(Def(Motion::Dynamic, Box({2, 0.5f, 1}), {0, 10, 0}, 900.0f));
  world.SetDrag(b, 0, 0);
  // Each step adds 4 * 0.02 = 0.08 rad/s, so 50 steps give 4. Taken as a plain torque, the same
  // value would be divided by the box's inertia about x, 900 / 3 * (0.5 * 0.5 + 1 * 1) = 375, and
  // the spin would stay near 0.01.
  for (int i = 0; i < 50; ++i) {  // 200 * dt held for one second
    world.AddTorque(b, {200 * kDt, 0, 0}, ForceMode::Acceleration);
    world.Step(kDt);
  }
  EXPECT_NEAR(world.angularVelocity(b).x, 4.0f, 1e-4f);
  EXPECT_NEAR(world.angularVelocity(b).y, 0.0f, 1e-6f);
}

TEST_F(WorldFixture, FreezePositionZKeepsZ) {
  BodyDef d = Def(Motion::Dynamic, Sphere(0.5f), {0, 5, 2});
  d.settings.constraints = kFreezePositionZ;
  BodyId b = world.Create(d);
  world.SetVelocity(b, {2, 0, 5});
  world.Create(Def(Motion::Static, Box({1, 1, 1}), {0.4f, 3, 2.6f}));  // a slanted knock
  Simulate(2.0f);
  EXPECT_EQ(world.position(b).z, 2.0f);
  EXPECT_GT(world.position(b).x, 1.0f);
  EXPECT_LT(world.position(b).y, 4.0f);
}

TEST_F(WorldFixture, KinematicIgnoresGravityAndPushes) {
  BodyId k = world.Create(Def(Motion::Kinematic, Box({0.5f, 0.5f, 0.5f}), {-3, 0.5f, 0}));
  BodyId d = world.Create(Def(Motion::Dynamic, Box({0.5f, 0.5f, 0.5f}), {0, 0.5f, 0}));
  Simulate(1.0f);  // let the dynamic one settle and fall asleep if it will
  // One second of free fall would be nearly 5 m, so an unchanged height shows that gravity is not
  // applied.
  EXPECT_FLOAT_EQ(world.position(k).y, 0.5f);
  glm::vec3 p = world.position(k);
  // The target moves 0.08 per step, 8 in all, from x = -3 to 5. The leading face then stands at
  // 5.5, so the dynamic box must have been pushed ahead to have its centre beyond that.
  for (int i = 0; i < 100; ++i) {
    p.x += 4.0f * kDt;
    world.MoveKinematic(k, p, glm::quat(1, 0, 0, 0));
    world.Step(kDt);
  }
  EXPECT_NEAR(world.position(k).x, 5.0f, 1e-4f);
  EXPECT_FLOAT_EQ(world.position(k).y, 0.5f);
  EXPECT_GT(world.position(d).x, 5.5f);
}

TEST_F(WorldFixture, TriggerEnterAndExitOncePerPass) {
  BodyDef td = Def(Motion::Trigger, Box({1, 1, 1}), {0, 5, 0});
  BodyId trig = world.Create(td);
  world.SetGravity({0, 0, 0});
  BodyId ball = world.Create(Def(Motion::Dynamic, Sphere(0.25f), {-4, 5, 0}));
  world.SetVelocity(ball, {5, 0, 0});
  int enters = 0, exits = 0;
  for (int i = 0; i < 100; ++i) {
    world.Step(kDt);
    // events() has to hold just the latest step's events; if older ones stayed in the list, the
    // single enter would be counted again on later steps.
    for (const PairEvent& e : world.events()) {
      EXPECT_TRUE((e.a == trig && e.b == ball) || (e.a == ball && e.b == trig));
      enters += e.kind == PairEventKind::TriggerEnter;
      exits += e.kind == PairEventKind::TriggerExit;
      EXPECT_NE(e.kind, PairEventKind::CollisionEnter);
    }
  }
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(exits, 1);
  EXPECT_NEAR(world.velocity(ball).x, 5.0f, 1e-5f);  // passed straight through
}

TEST_F(WorldFixture, StaticPiecesSleepAndWakeOnlyForTheStepAfterAMove) {
  std::vector<BodyId> pieces;
  for (int i = 0; i < 20; ++i)
    pieces.push_back(
        world.Create(Def(Motion::Static, Box({1, 0.5f, 1}), {4.0f * float(i), 10, 30})));
  BodyId ball = world.Create(Def(Motion::Dynamic, Sphere(0.25f), {0, 3, 0}));
  EXPECT_EQ(world.awakeCount(), 22) << "new pieces are awake for their first step";
  world.Step(kDt);
  EXPECT_EQ(world.awakeCount(), 1) << "only the falling ball costs a step";
  world.SetPose(pieces[3], {0, 10, 40}, glm::quat(1, 0, 0, 0));
  EXPECT_EQ(world.awakeCount(), 2);
  world.Step(kDt);
  EXPECT_EQ(world.awakeCount(), 1);
  // A trigger carried by a body is a static object moved every step; moved onto a
  // sleeping piece it still senses it.
  BodyDef sensor = Def(Motion::Trigger, Box({0.5f, 0.5f, 0.5f}), {0, 20, 0});
  sensor.owner = 7;
  BodyId trig = world.Create(sensor);
  Simulate(0.5f);
  world.SetPose(trig, {8, 10, 30}, glm::quat(1, 0, 0, 0));
  world.Step(kDt);
  bool sensed = false;
  for (const PairEvent& e : world.events())
    sensed |= e.kind == PairEventKind::TriggerEnter && (e.a == trig || e.b == trig) &&
              (e.a == pieces[2] || e.b == pieces[2]);
  EXPECT_TRUE(sensed);
  world.SetPose(trig, {8, 30, 30}, glm::quat(1, 0, 0, 0));
  world.Step(kDt);
  bool left = false;
  for (const PairEvent& e : world.events()) left |= e.kind == PairEventKind::TriggerExit;
  EXPECT_TRUE(left);
  EXPECT_TRUE(world.IsValid(ball));
}

TEST_F(WorldFixture, DisabledTriggerRaisesNothing) {
  BodyId trig = world.Create(Def(Motion::Trigger, Box({1, 1, 1}), {0, 5, 0}));
  // Disabled before the first step, so the ball's flight through the same space must raise neither
  // an enter nor an exit.
  world.SetEnabled(trig, false);
  world.SetGravity({0, 0, 0});
  BodyId ball = world.Create(Def(Motion::Dynamic, Sphere(0.25f), {-4, 5, 0}));
  world.SetVelocity(ball, {5, 0, 0});
  for (int i = 0; i < 100; ++i) {
    world.Step(kDt);
    EXPECT_TRUE(world.events().empty());
  }
}

TEST_F(WorldFixture, CollisionEnterCarriesVelocityAndNormal) {
  BodyId ball = world.Create(Def(Motion::Dynamic, Sphere(0.5f), {0, 3, 0}));
  int enters = 0;
  for (int i = 0; i < 100; ++i) {
    // Read before the step, because the step that reports the contact also resolves it and the
    // impact speed is gone afterwards. Gravity adds about 0.2 m/s within a step, hence the
    // tolerance of 0.3 below.
    glm::vec3 before = world.velocity(ball);
    world.Step(kDt);
    for (const PairEvent& e : world.events()) {
      ASSERT_EQ(e.kind, PairEventKind::CollisionEnter);
      ++enters;
      // The event holds only an index and a count into the world's contact list, so the count must
      // be checked before the first contact is read.
      ASSERT_GT(e.contactCount, 0);
      const ContactPointData& c = world.contacts()[e.firstContact];
      // a is the ground (created first): the normal points from the ball to the ground.
      EXPECT_EQ(e.a, ground);
      EXPECT_NEAR(c.normal.y, -1.0f, 1e-3f);
      // Velocity of the ball relative to the ground, before the impact resolved it.
      EXPECT_NEAR(e.relativeVelocity.y, before.y, 0.3f);
      EXPECT_LT(e.relativeVelocity.y, -5.0f);
      EXPECT_NEAR(c.point.y, 0.0f, 0.1f);  // first touch may sink one step in
    }
  }
  // Lying on the ground afterwards is the same contact going on and must not raise a second enter.
  EXPECT_EQ(enters, 1);
}

TEST_F(WorldFixture, RaycastHonoursLayersAndTriggers) {
  BodyDef a = Def(Motion::Static, Box({1, 1, 1}), {0, 0, 5});
  a.layer = 3;
  BodyDef b = Def(Motion::Static, Box({1, 1, 1}), {0, 0, 10});
  b.layer = 4;
  BodyDef t = Def(Motion::Trigger, Box({1, 1, 1}), {0, 0, 2.5f});
  t.layer = 3;
  BodyId ba = world.Create(a), bb = world.Create(b), bt = world.Create(t);
  struct Row {
    std::uint32_t mask;
    bool triggers;
    BodyId expect;
    float distance;
  };
  const Row rows[] = {
      {1u << 3, true, bt, 1.5f},       // the trigger on layer 3 is first
      {1u << 3, false, ba, 4.0f},      // skipping triggers finds the box
      {1u << 4, true, bb, 9.0f},       // layer 4 sees through layer 3
      {1u << 5, true, kNoBody, 0.0f},  // nothing on layer 5
  };
  for (const Row& r : rows) {
    RayQuery q;
    q.layerMask = r.mask;
    q.hitTriggers = r.triggers;
    RayHit hit;
    bool got = world.Raycast({0, 0, 0}, {0, 0, 1}, 100, q, &hit);
    EXPECT_EQ(got, r.expect != kNoBody);
    if (!got) continue;
    EXPECT_EQ(hit.body, r.expect);
    EXPECT_NEAR(hit.distance, r.distance, 1e-4f);
    EXPECT_NEAR(hit.point.z, r.distance, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
  }
  RayHit hit;
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 3.0f, RayQuery{1u << 4}, &hit));
}

TEST_F(WorldFixture, RaysFindTheTopOfALongPieceAwayFromItsCentre) {
  // A track piece 10 x 1 x 400 with its top at y = 2; wheel-length rays straight down.
  world.Create(Def(Motion::Static, Box({5, 0.5f, 200}), {0, 1.5f, 100}));
  const glm::vec2 rows[] = {
      {0.0f, 100.0f},   // over the centre
      {-0.85f, 1.4f},   // a wheel near one end, off the centre line
      {0.85f, 1.4f},    // its mirror image
      {-4.5f, -95.0f},  // near a corner
      {3.0f, 250.0f},   // far along
  };
  for (const glm::vec2& xz : rows) {
    RayHit hit;
    ASSERT_TRUE(world.Raycast({xz.x, 2.67f, xz.y}, {0, -1, 0}, 0.75f, RayQuery{}, &hit))
        << xz.x << " " << xz.y;
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f) << xz.x << " " << xz.y;
    EXPECT_NEAR(hit.distance, 0.67f, 1e-3f) << xz.x << " " << xz.y;
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f) << xz.x << " " << xz.y;
  }
}

TEST_F(WorldFixture, BodyFallingAsleepInsideATriggerStaysInside) {
  // The trigger reaches from y = -1 to 3 and holds the whole box, which drops 0.1 and rests. Sleep
  // must not drop the pair, or an exit would be counted.
  world.Create(Def(Motion::Trigger, Box({2, 2, 2}), {0, 1, 0}));
  BodyId box = world.Create(Def(Motion::Dynamic, Box({0.5f, 0.5f, 0.5f}), {0, 0.6f, 0}));
  int enters = 0, exits = 0;
  for (int i = 0; i < 300; ++i) {
    world.Step(kDt);
    for (const PairEvent& e : world.events()) {
      enters += e.kind == PairEventKind::TriggerEnter;
      exits += e.kind == PairEventKind::TriggerExit;
    }
  }
  EXPECT_TRUE(world.IsSleeping(box));
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(exits, 0);
}

TEST_F(WorldFixture, SmallFastBodyDoesNotSkipThroughAThinPiece) {
  // A 0.3 m wreck sphere at 40 m/s moves 0.8 m a step: more than sphere and slab together.
  BodyId slab = world.Create(Def(Motion::Static, Box({5, 0.25f, 5}), {0, 10, 0}));
  (void)slab;
  // Start heights go up in steps of 0.1 across the 0.8 m stride, so the sphere meets the slab at
  // eight different points of a step. Twenty steps would take it 16 m down if nothing stopped it.
  for (int phase = 0; phase < 8; ++phase) {
    BodyId ball = world.Create(Def(Motion::Dynamic, Sphere(0.15f), {0, 14 + 0.1f * phase, 0}));
    world.SetVelocity(ball, {0, -40, 0});
    for (int i = 0; i < 20; ++i) world.Step(kDt);
    EXPECT_GT(world.position(ball).y, 10.0f) << "phase " << phase;
    world.Destroy(ball);
  }
}

}  // namespace
}  // namespace eng
