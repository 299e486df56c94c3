// Animated props (MRS_Manager, ObjectRotator, ScrollerManager) and physics props.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tween.h"
#include "game/track/MRS_Manager.h"
#include "game/track/ObjectRotator.h"
#include "game/track/PhysicsEffects.h"
#include "game/track/ScrollerManager.h"

namespace game {
namespace {

using eng::GameObject;
using eng::Vec3;

struct Props : ::testing::Test {
  void SetUp() override { eng::Log::SetEcho(false); }
  eng::Engine engine;

  // An inactive object with a looping move; activate it to start.
  MRS_Manager& Mover(bool onEnable, Vec3 at = Vec3(1, 2, 3)) {
    GameObject& g = engine.CreateGameObject("Mover");
    g.SetActive(false);
    g.transform().SetLocalPosition(at);
    auto& m = g.AddComponent<MRS_Manager>();
    m.isOnEnable = onEnable;
    m.movementProps.moveNow = MoveNow::yes;
    m.movementProps.movePosition = at + Vec3(0, 4, 0);
    m.movementProps.moveTime = 1;
    m.movementProps.loopType = LoopType::loop;
    return m;
  }
  static std::size_t TweenCount(MRS_Manager& m) {
    return eng::tween::Tweens(m.gameObject()).size();
  }
};

TEST_F(Props, OnEnableReturnsToTheFirstPoseAndStartsAgainOnEveryActivation) {
  MRS_Manager& m = Mover(true);
  GameObject& g = m.gameObject();
  g.SetActive(true);
  EXPECT_EQ(TweenCount(m), 1u);
  engine.RunFor(0.5);
  // Half-way through the pass from y 2 to y 6. The bound of 2.5 only asks for clear movement and
  // does not depend on the easing curve.
  EXPECT_GT(g.transform().localPosition().y, 2.5f);
  // No frame runs between switching off and on, so the pose checked next must have been restored
  // by the activation itself.
  g.SetActive(false);
  g.SetActive(true);
  EXPECT_EQ(g.transform().localPosition(), Vec3(1, 2, 3)) << "back at the first pose";
  EXPECT_EQ(TweenCount(m), 1u) << "a new tween replaces the old one of its kind";
  engine.RunFor(0.3);
  EXPECT_GT(g.transform().localPosition().y, 2.1f) << "moving again";
}

TEST_F(Props, StartTweeningStartsOnlyWhatActivationDidNot) {
  MRS_Manager& waiting = Mover(false);
  waiting.gameObject().SetActive(true);
  EXPECT_EQ(TweenCount(waiting), 0u) << "activation alone starts nothing";
  waiting.StartTweening();
  EXPECT_EQ(TweenCount(waiting), 1u);
  EXPECT_NE(waiting.moveTween(), nullptr) << "the handle is taken";

  MRS_Manager& eager = Mover(true);
  eager.gameObject().SetActive(true);
  // Kept to compare identity: a count of one would also hold if StartTweening had replaced the
  // running tween with a new one.
  eng::tween::Tween* first = eng::tween::Tweens(eager.gameObject()).front();
  eager.StartTweening();
  EXPECT_EQ(TweenCount(eager), 1u) << "no second copy";
  EXPECT_EQ(eager.moveTween(), first);
}

TEST_F(Props, RandomPauseIsDrawnOncePerCycleWithinItsBounds) {
  // A fixed seed makes the drawn pauses, and so the number of cycles, the same in every run.
  eng::Random::InitState(7);
  MRS_Manager& m = Mover(false);
  m.movementProps.randomMoveDelay = true;
  m.movementProps.minMoveDelayValue = 1;
  m.movementProps.maxMoveDelayValue = 2;
  m.gameObject().SetActive(true);
  m.StartTweening();
  std::vector<float> draws;
  float last = -1;
  // 50 frames of 0.02 s make a second, so this runs 12 s.
  for (int f = 0; f < 50 * 12; ++f) {
    engine.Frame();
    // With no tween the value is -1. A draw is counted when a positive delay differs from that of
    // the frame before, so a pause that stays put through its cycle counts once.
    const float d = m.moveTween() ? m.moveTween()->delay : -1;
    if (d != last && d > 0) draws.push_back(d);
    last = d;
  }
  // A cycle is pause + 1 s pass, 2 to 3 s: four or five draws in 12 s.
  EXPECT_GE(draws.size(), 4u);
  // Cycles of the shortest length, 2 s, would give six in 12 s. A pause drawn anew every frame
  // would give hundreds.
  EXPECT_LE(draws.size(), 6u);
  for (float d : draws) {
    EXPECT_GE(d, 1.0f);
    EXPECT_LE(d, 2.01f);
  }
}

TEST_F(Props, FixedPauseIsSetOnceShortlyAfterTheStart) {
  MRS_Manager& m = Mover(false);
  m.movementProps.fixMoveDelay = true;
  m.movementProps.fixMoveDelayValue = 0.75f;
  m.gameObject().SetActive(true);
  m.StartTweening();
  // One frame is 0.02 s, still short of the 0.05 s wait; the further 0.1 s takes the clock to 0.12
  // s, past it.
  engine.Frame();
  EXPECT_EQ(m.moveTween()->delay, 0) << "not before 0.05 s";
  engine.RunFor(0.1);
  EXPECT_EQ(m.moveTween()->delay, 0.75f);
}

TEST_F(Props, PausesApplyToAnimationsStartedByActivationAlone) {
  // Nothing calls StartTweening on an always-on prop; its pauses must still take hold.
  MRS_Manager& fixed = Mover(true);
  // Set before activation, because for these two movers activation is the only start there is.
  fixed.movementProps.fixMoveDelay = true;
  fixed.movementProps.fixMoveDelayValue = 0.5f;
  MRS_Manager& random = Mover(true);
  random.movementProps.randomMoveDelay = true;
  random.movementProps.minMoveDelayValue = 1;
  random.movementProps.maxMoveDelayValue = 2;
  fixed.gameObject().SetActive(true);
  random.gameObject().SetActive(true);
  engine.RunFor(0.2);
  // Read from the object's own tween list, so the check does not depend on moveTween() having been
  // filled by StartTweening.
  EXPECT_EQ(eng::tween::Tweens(fixed.gameObject()).front()->delay, 0.5f);
  const float d = eng::tween::Tweens(random.gameObject()).front()->delay;
  EXPECT_GE(d, 1.0f);
  EXPECT_LE(d, 2.01f);
}

TEST_F(Props, UnusablePausesLeaveTheTweenWithoutOne) {
  // Each row has one reason to be refused. The real-time rows use values that would otherwise be
  // usable, 1 and 1 to 2, so only ignoreTimeScale can be the cause.
  struct Row {
    const char* what;
    bool fix, random, ignoreTimeScale;
    float fixValue, lo, hi;
  } rows[] = {
      {"fixed pause of 0", true, false, false, 0, 0, 0},
      {"random with upper bound 0", false, true, false, 0, 0, 0},
      {"random with a negative lower bound", false, true, false, 0, -1, 2},
      {"fixed pause on real time", true, false, true, 1, 0, 0},
      {"random pause on real time", false, true, true, 0, 1, 2},
  };
  for (auto& r : rows) {
    MRS_Manager& m = Mover(false);
    auto& p = m.movementProps;
    p.fixMoveDelay = r.fix;
    p.randomMoveDelay = r.random;
    p.ignoreTimeScale = r.ignoreTimeScale;
    p.fixMoveDelayValue = r.fixValue;
    p.minMoveDelayValue = r.lo;
    p.maxMoveDelayValue = r.hi;
    m.gameObject().SetActive(true);
    m.StartTweening();
    // Three seconds cover a whole cycle with the longest pause in the table, 2 s plus a pass of 1
    // s, so a pause applied late would show as well.
    engine.RunFor(3);
    ASSERT_NE(m.moveTween(), nullptr) << r.what;
    EXPECT_EQ(m.moveTween()->delay, 0) << r.what;
    // All rows share one engine, so a finished mover is switched off before the next is made.
    m.gameObject().SetActive(false);
  }
}

TEST_F(Props, ResetObjectOnlyMovesAndTurnsBack) {
  MRS_Manager& m = Mover(true);
  m.scaleProps.scaleNow = ScaleNow::yes;
  // A second tween, towards double size, runs beside the move; it shows which parts of the pose
  // ResetObject leaves alone.
  m.scaleProps.scaleValue = Vec3(2);
  m.gameObject().SetActive(true);
  engine.RunFor(0.5);
  m.ResetObject();
  EXPECT_EQ(m.transform().localPosition(), Vec3(1, 2, 3));
  EXPECT_NE(m.transform().localScale(), Vec3(1)) << "the scale is not restored";
  EXPECT_EQ(TweenCount(m), 2u) << "the tweens go on";
  // Unlike ResetObject, this ends the tweens and restores the scale. The frame after it shows that
  // nothing writes to the object any more.
  m.StopAnimations();
  engine.Frame();
  EXPECT_EQ(m.transform().localScale(), Vec3(1));
  EXPECT_EQ(TweenCount(m), 0u);
}

TEST_F(Props, RotatorTurnsOnUnscaledTimeAndWraps) {
  GameObject& g = engine.CreateGameObject("Sign");
  // The start angle about Y is 20 on purpose. After 0.5 s at 90 degrees a second the angle is 45,
  // not 65: the rotator writes its own count to its axis and keeps X and Z as they were.
  g.transform().SetLocalEulerAngles(Vec3(10, 20, 30));
  auto& r = g.AddComponent<ObjectRotator>();
  r.RotateAxis = Axis::Y;
  r.RotarSpeed = 90;
  eng::Time::SetTimeScale(0);  // paused: it turns all the same
  engine.RunFrames(25);        // 0.5 s
  const Vec3 e = g.transform().localEulerAngles();
  EXPECT_NEAR(e.x, 10, 0.05);
  EXPECT_NEAR(e.y, 45, 0.05);
  EXPECT_NEAR(e.z, 30, 0.05);
  engine.RunFrames(175);  // 4 s in all
  // Four full turns: back at 0, give or take the float sum of 200 frame steps.
  const float d = std::fmod(r.rotateDegree() + 360.0f, 360.0f);
  // Measures the distance to the nearest full turn from either side: 359.99 and 0.01 both give
  // 0.01, so a sum just short of the wrap still passes.
  EXPECT_NEAR(std::min(d, 360.0f - d), 0, 0.05) << r.rotateDegree();
  EXPECT_LT(std::abs(r.rotateDegree()), 360.0f);
  // The second rotator below runs at normal speed, and a scale of 0 would otherwise carry over
  // into later tests.
  eng::Time::SetTimeScale(1);

  auto& back = engine.CreateGameObject("Back").AddComponent<ObjectRotator>();
  back.RotateAxis = Axis::Z;
  back.RotarSpeed = -90;
  engine.RunFrames(25);
  EXPECT_NEAR(back.rotateDegree(), -45, 0.05) << "a negative speed counts below 0";
}

TEST_F(Props, ScrollerReturnsToItsFirstWorldPositionUnlessThatIsTheOrigin) {
  GameObject& cloud = engine.CreateGameObject("Cloud");
  cloud.transform().SetPosition(Vec3(5, 6, 7));
  cloud.AddComponent<ScrollerManager>();
  GameObject& origin = engine.CreateGameObject("Origin");
  origin.AddComponent<ScrollerManager>();
  // The first frame passes with both objects at their first positions, before they are moved away.
  engine.Frame();
  for (GameObject* g : {&cloud, &origin}) {
    // Both go to the same place and through the same off and on, so the only difference between
    // them is where they began.
    g->transform().SetPosition(Vec3(50, 0, 0));
    g->SetActive(false);
    g->SetActive(true);
  }
  EXPECT_EQ(cloud.transform().position(), Vec3(5, 6, 7));
  EXPECT_EQ(origin.transform().position(), Vec3(50, 0, 0)) << "never moved back";
}

TEST_F(Props, PhysicsPropComesBackFrozenAtItsStartPose) {
  GameObject& floor = engine.CreateGameObject("Floor");
  // The floor's top is at -25 + 0.5 = -24.5, which ends the fall below the -20 checked later.
  floor.transform().SetPosition(Vec3(0, -25, 0));
  floor.AddComponent<eng::BoxCollider>().SetSize(Vec3(50, 1, 50));
  GameObject& crate = engine.CreateGameObject("Crate");
  crate.transform().SetLocalPosition(Vec3(0, 0, 0.3f));
  crate.AddComponent<eng::BoxCollider>();
  auto& rb = crate.AddComponent<eng::Rigidbody>();
  // Kinematic from the start, so gravity cannot move the crate away from its start pose during the
  // first frame.
  rb.SetIsKinematic(true);
  auto& prop = crate.AddComponent<PhysicsEffects>();
  // Without a Rigidbody the reset has nothing to freeze, but it must still bring the pose back.
  GameObject& bare = engine.CreateGameObject("NoBody");
  bare.transform().SetLocalPosition(Vec3(3, 3, 3));
  auto& bareProp = bare.AddComponent<PhysicsEffects>();
  engine.Frame();

  rb.SetIsKinematic(false);
  // The spin makes the rotation check below mean something; a crate that only fell might still be
  // upright.
  rb.SetAngularVelocity(Vec3(4, 0, 3));
  engine.RunFor(3);
  EXPECT_LT(crate.transform().position().y, -20) << "it fell about 20 units";
  prop.ResetObject();
  EXPECT_TRUE(rb.isKinematic());
  EXPECT_EQ(crate.transform().localPosition(), Vec3(0, 0, 0.3f));
  // The angle of the quaternion is the turn about whichever axis it has, so a value near 0 rules
  // out any leftover rotation.
  EXPECT_NEAR(glm::angle(crate.transform().localRotation()), 0, 1e-4);
  engine.RunFor(1);
  EXPECT_EQ(crate.transform().localPosition(), Vec3(0, 0, 0.3f)) << "frozen until fired again";

  bare.transform().SetLocalPosition(Vec3(9, 9, 9));
  bareProp.ResetObject();
  EXPECT_EQ(bare.transform().localPosition(), Vec3(3, 3, 3));
}

}  // namespace
}  // namespace game
