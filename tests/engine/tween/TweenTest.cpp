#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"

namespace eng::tween {
namespace {

// The default engine runs a manual clock of 0.02 s per frame.
class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::Clear();
    RegisterTweenTypes();
  }
  GameObject& Make(const char* name, Vec3 position = Vec3(0)) {
    GameObject& go = engine.CreateGameObject(name);
    go.transform().SetLocalPosition(position);
    return go;
  }
  // Whole frames, so that sample times fall exactly on frame ends.
  void Step(double seconds) { engine.RunFrames(int(std::lround(seconds / 0.02))); }
  float X(GameObject& go) { return go.transform().position().x; }

  Engine engine;
};

void ExpectVec(const Vec3& actual, const Vec3& expected, float tol = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

void ExpectRotation(const Quat& actual, const Quat& expected) {
  // q and -q are the same rotation.
  EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-5f);
}

TEST_F(TweenTest, MoveRunsOnItsCurveThenSnapsAndRemovesItself) {
  GameObject& go = Make("Box", Vec3(0, 2, 3));
  Tween& t = MoveTo(go, {{"x", 10.0f}, {"time", 0.33f}, {"easetype", "easeOutBack"}});
  EXPECT_EQ(t.kind(), "move");
  EXPECT_EQ(t.ease(), Ease::OutBack);
  engine.Frame();  // 0.02 s, the tween's first step
  EXPECT_NEAR(X(go), 10 * Evaluate(Ease::OutBack, 0.02f / 0.33f), 1e-4);
  Step(0.2);
  EXPECT_NEAR(X(go), 10 * Evaluate(Ease::OutBack, 0.22f / 0.33f), 1e-3);
  EXPECT_GT(X(go), 10.0f);                               // the overshoot of the back curve
  Step(0.12);                                            // 0.34 s: the last step passes the end
  EXPECT_EQ(go.transform().position(), Vec3(10, 2, 3));  // exact; y and z were not given
  EXPECT_TRUE(Tweens(go).empty());
  EXPECT_EQ(go.GetComponent<Tween>(), nullptr);  // gone at the end of that frame
}

TEST_F(TweenTest, TweenStartedInsideAFrameFirstMovesOnTheNext) {
  struct Starter : Behaviour {
    void Update() override {
      if (Time::frameCount() == 2)
        MoveTo(gameObject(), {{"x", 1.0f}, {"time", 1.0f}, {"easetype", "linear"}});
    }
  };
  GameObject& go = Make("Box");
  go.AddComponent<Starter>();
  engine.RunFrames(2);
  EXPECT_EQ(X(go), 0.0f);
  engine.RunFrames(25);  // 0.5 s after the start
  EXPECT_NEAR(X(go), 0.5f, 1e-5);
}

// Each start form on a root object, run to its end.
TEST_F(TweenTest, EachFormReachesItsEnd) {
  using StartFn = Tween& (*)(GameObject&, const Args&);
  enum What { Position, Scale, Euler };
  struct Case {
    const char* name;
    StartFn start;
    Args args;
    Vec3 startValue;
    What what;
    Vec3 expected;
  };
  const Case cases[] = {
      // whole vector, then a part overriding it
      {"MoveTo",
       MoveTo,
       {{"position", Vec3(1, 2, 3)}, {"y", 5.0f}},
       Vec3(9),
       Position,
       Vec3(1, 5, 3)},
      {"MoveBy", MoveBy, {{"x", 1.0f}}, Vec3(1, 1, 1), Position, Vec3(2, 1, 1)},
      {"MoveBy amount", MoveBy, {{"amount", Vec3(1, -2, 3)}}, Vec3(1), Position, Vec3(2, -1, 4)},
      // scale is always local; "islocal" is accepted without a warning
      {"ScaleTo",
       ScaleTo,
       {{"x", 2.0f}, {"y", 3.0f}, {"islocal", false}},
       Vec3(1),
       Scale,
       Vec3(2, 3, 1)},
      {"ScaleTo whole", ScaleTo, {{"scale", Vec3(0.5f)}}, Vec3(1), Scale, Vec3(0.5f)},
      // factors; a missing factor is 1
      {"ScaleBy", ScaleBy, {{"x", 2.0f}, {"z", 0.5f}}, Vec3(2), Scale, Vec3(4, 2, 1)},
      {"RotateTo", RotateTo, {{"y", 90.0f}}, Vec3(0), Euler, Vec3(0, 90, 0)},
      {"RotateTo whole",
       RotateTo,
       {{"rotation", Vec3(0, 0, 45)}},
       Vec3(0, 0, 10),
       Euler,
       Vec3(0, 0, 45)},
      {"RotateBy", RotateBy, {{"z", 30.0f}}, Vec3(0, 0, 10), Euler, Vec3(0, 0, 40)},
      // a numeric "rotation" is the unit of the parts: a quarter turn
      {"RotateBy turns",
       RotateBy,
       {{"x", 0.25f}, {"rotation", 360.0f}},
       Vec3(0),
       Euler,
       Vec3(90, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& go = Make(c.name);
    Transform& tr = go.transform();
    if (c.what == Position) tr.SetLocalPosition(c.startValue);
    if (c.what == Scale) tr.SetLocalScale(c.startValue);
    if (c.what == Euler) tr.SetLocalEulerAngles(c.startValue);
    Args args = c.args;
    args.Set("time", 0.5f);
    c.start(go, args);
    Step(0.6);
    EXPECT_TRUE(Tweens(go).empty());
    if (c.what == Position) ExpectVec(tr.localPosition(), c.expected);
    if (c.what == Scale) ExpectVec(tr.localScale(), c.expected);
    if (c.what == Euler) ExpectRotation(tr.localRotation(), EulerToQuat(c.expected));
  }
  EXPECT_EQ(Log::Count(LogLevel::Warning), 0);
}

TEST_F(TweenTest, RotationRunsTheAnglesSoFullTurnsTurn) {
  GameObject& spinner = Make("Spinner");
  RotateTo(spinner, {{"z", 1.0f}, {"rotation", 360.0f}, {"time", 0.8f}, {"easetype", "linear"}});
  Step(0.2);
  ExpectRotation(spinner.transform().localRotation(), AngleAxis(90, Vec3(0, 0, 1)));
  Step(0.2);
  ExpectRotation(spinner.transform().localRotation(), AngleAxis(180, Vec3(0, 0, 1)));

  // From 350 degrees to 0 is a short move up, not most of a turn down.
  GameObject& dial = Make("Dial");
  dial.transform().SetLocalEulerAngles(Vec3(0, 0, 350));
  RotateTo(dial, {{"z", 0.0f}, {"time", 1.0f}, {"easetype", "linear"}});
  Step(0.5);
  ExpectRotation(dial.transform().localRotation(), AngleAxis(-5, Vec3(0, 0, 1)));

  // A pitch past 90 degrees (which reads back as another Euler triple) turns about x alone.
  GameObject& flap = Make("Flap");
  flap.transform().SetLocalEulerAngles(Vec3(100, 0, 0));
  Tween& t = RotateTo(flap, {{"x", 10.0f}, {"time", 1.0f}, {"easetype", "linear"}});
  Step(0.5);
  ExpectVec(t.from(), Vec3(100, 0, 0));
  ExpectRotation(flap.transform().localRotation(), AngleAxis(55, Vec3(1, 0, 0)));
}

TEST_F(TweenTest, LocalAndWorldSpace) {
  GameObject& parent = Make("Parent", Vec3(10, 0, 0));
  parent.transform().SetLocalEulerAngles(Vec3(0, 90, 0));
  GameObject& local = engine.CreateGameObject("Local", &parent.transform());
  GameObject& world = engine.CreateGameObject("World", &parent.transform());
  MoveTo(local, {{"x", 1.0f}, {"islocal", true}, {"time", 0.2f}});
  MoveTo(world, {{"x", 1.0f}, {"time", 0.2f}});
  GameObject& turnLocal = engine.CreateGameObject("TurnLocal", &parent.transform());
  GameObject& turnWorld = engine.CreateGameObject("TurnWorld", &parent.transform());
  RotateTo(turnLocal, {{"y", 90.0f}, {"islocal", true}, {"time", 0.2f}});
  RotateTo(turnWorld, {{"y", 90.0f}, {"time", 0.2f}});
  Step(0.3);

  ExpectVec(local.transform().localPosition(), Vec3(1, 0, 0));
  ExpectVec(local.transform().position(), Vec3(10, 0, -1));  // parent's +X is world -Z
  EXPECT_NEAR(world.transform().position().x, 1.0f, 1e-4);
  EXPECT_NEAR(world.transform().position().z, 0.0f, 1e-4);
  ExpectRotation(turnLocal.transform().rotation(), AngleAxis(180, Vec3(0, 1, 0)));
  ExpectRotation(turnWorld.transform().rotation(), AngleAxis(90, Vec3(0, 1, 0)));  // already there
}

// delay 0.5, pass 1 s: wait, out, hold, back, hold, out...
TEST_F(TweenTest, PingPongWaitsTheDelayAtEachEnd) {
  GameObject& go = Make("Gate");
  Tween& t = MoveTo(go, {{"x", 1.0f},
                         {"time", 1.0f},
                         {"delay", 0.5f},
                         {"easetype", "linear"},
                         {"loopType", "pingPong"}});
  EXPECT_EQ(t.loopType(), LoopType::PingPong);
  const struct {
    double at;
    float x;
  } samples[] = {
      {0.24, 0.0f},  // initial delay
      {1.0, 0.5f},   // going out
      {1.76, 1.0f},  // holding at the far end
      {2.5, 0.5f},   // coming back on the same curve
      {3.24, 0.0f},  // holding at the start
      {4.0, 0.5f},   // out again
  };
  double now = 0;
  for (auto& s : samples) {
    Step(s.at - now);
    now = s.at;
    EXPECT_NEAR(X(go), s.x, 1e-4) << "at " << s.at;
  }
  EXPECT_EQ(t.passes(), 2);
  EXPECT_FALSE(t.stopped());
}

// A loop jumps back to its start values and waits `delay`, read live, before each restart.
TEST_F(TweenTest, LoopRestartsFromTheStartAfterTheCurrentDelay) {
  GameObject& go = Make("Platform", Vec3(2, 0, 0));
  Tween& t =
      MoveTo(go, {{"x", 3.0f}, {"time", 1.0f}, {"easetype", "linear"}, {"loopType", "loop"}});
  Step(0.04);
  t.delay = 1.0f;  // set after the start: only the restarts wait
  Step(0.46);
  EXPECT_NEAR(X(go), 2.5f, 1e-4);
  Step(0.74);  // 1.24 s: pass over, back at the start, waiting
  EXPECT_NEAR(X(go), 2.0f, 1e-6);
  EXPECT_EQ(t.passes(), 1);
  Step(1.26);  // 2.5 s: half way through the second pass
  EXPECT_NEAR(X(go), 2.5f, 1e-4);
  t.delay = 0;
  Step(1.0);  // 3.5 s: the restart at 3.0 did not wait
  EXPECT_NEAR(X(go), 2.5f, 1e-4);
  EXPECT_EQ(t.passes(), 2);
}

TEST_F(TweenTest, ScaledTweensHoldAtTimeScaleZeroRealTimeOnesRun) {
  GameObject& scaled = Make("Scaled");
  GameObject& real = Make("Real");
  ScaleTo(scaled, {{"x", 3.0f}, {"time", 1.0f}, {"easetype", "linear"}});
  ScaleTo(real, {{"x", 3.0f}, {"time", 1.0f}, {"easetype", "linear"}, {"ignoretimescale", true}});
  Time::SetTimeScale(0);
  Step(0.5);
  EXPECT_EQ(scaled.transform().localScale().x, 1.0f);
  EXPECT_NEAR(real.transform().localScale().x, 2.0f, 1e-4);
  Time::SetTimeScale(0.5f);
  Step(1.0);  // half a second of scaled time
  EXPECT_NEAR(scaled.transform().localScale().x, 2.0f, 1e-4);
  EXPECT_EQ(real.transform().localScale().x, 3.0f);
  EXPECT_TRUE(Tweens(real).empty());
}

TEST_F(TweenTest, StopRemovesTweensAndLeavesThePose) {
  GameObject& go = Make("Box");
  MoveTo(go, {{"x", 1.0f}, {"time", 1.0f}, {"easetype", "linear"}});
  RotateTo(go, {{"z", 90.0f}, {"time", 1.0f}, {"easetype", "linear"}});
  ScaleTo(go, {{"x", 2.0f}, {"time", 1.0f}, {"delay", 5.0f}});
  Step(0.5);
  ASSERT_EQ(Tweens(go).size(), 3u);

  Stop(go, "rotate");
  ASSERT_EQ(Tweens(go).size(), 2u);
  EXPECT_EQ(Tweens(go)[0]->kind(), "move");
  EXPECT_EQ(Tweens(go)[1]->kind(), "scale");
  const Quat held = go.transform().localRotation();
  Step(0.2);
  EXPECT_NEAR(X(go), 0.7f, 1e-4);  // the move goes on
  EXPECT_EQ(go.transform().localRotation(), held);

  Stop(go);  // the scale is stopped while it still waits
  Stop(go);  // idempotent
  EXPECT_TRUE(Tweens(go).empty());
  Step(6.0);
  EXPECT_NEAR(X(go), 0.7f, 1e-4);
  EXPECT_EQ(go.transform().localScale(), Vec3(1));
  EXPECT_TRUE(go.GetComponents<Tween>().empty());
  EXPECT_EQ(engine.System<TweenSystem>().size(), 0u);
}

TEST_F(TweenTest, NewTweenOfAKindReplacesTheOldWhenItStarts) {
  GameObject& go = Make("Button");
  Tween& down = ScaleTo(go, {{"x", 0.5f}, {"time", 1.0f}, {"easetype", "linear"}});
  Tween& move = MoveTo(go, {{"x", 1.0f}, {"time", 1.0f}, {"easetype", "linear"}});
  Step(0.5);
  EXPECT_NEAR(go.transform().localScale().x, 0.75f, 1e-4);
  Tween& up = ScaleTo(go, {{"x", 2.0f}, {"time", 1.0f}, {"easetype", "linear"}, {"delay", 0.2f}});
  Step(0.1);  // the new one still waits: the old one runs on
  EXPECT_FALSE(down.stopped());
  EXPECT_NEAR(go.transform().localScale().x, 0.7f, 1e-4);
  Step(0.2);  // the new one started at 0.7 s from where the old one left the scale
  EXPECT_EQ(Tweens(go), (std::vector<Tween*>{&move, &up}));
  ExpectVec(up.from(), Vec3(0.65f, 1, 1));
  Step(1.0);
  EXPECT_EQ(go.transform().localScale().x, 2.0f);
  EXPECT_EQ(go.transform().position().x, 1.0f);
}

// A prop that is reset and started again while its old tween is still attached (hidden,
// put back, shown, restarted) must start from the reset pose.
TEST_F(TweenTest, UndelayedTweenReplacesTheOldAtOnceAndStartsFromThePoseSetBeforeIt) {
  GameObject& go = Make("Prop");
  MoveTo(go, {{"x", 10.0f}, {"time", 1.0f}, {"easetype", "linear"}, {"loopType", "loop"}});
  Step(0.5);
  go.SetActive(false);
  go.transform().SetLocalPosition(Vec3(0));
  go.SetActive(true);
  Tween& fresh = MoveTo(go, {{"x", 1.0f}, {"time", 1.0f}, {"easetype", "linear"}});
  EXPECT_EQ(Tweens(go), std::vector<Tween*>{&fresh});
  Step(0.5);
  EXPECT_NEAR(X(go), 0.5f, 1e-5);
  ExpectVec(fresh.from(), Vec3(0));
}

TEST_F(TweenTest, InactiveObjectsAndDisabledTweensHoldStill) {
  GameObject& go = Make("Box");
  Tween& t = MoveTo(go, {{"x", 1.0f}, {"time", 1.0f}, {"easetype", "linear"}});
  Step(0.2);
  go.SetActive(false);
  Step(1.0);
  EXPECT_NEAR(X(go), 0.2f, 1e-4);
  go.SetActive(true);
  Step(0.2);
  EXPECT_NEAR(X(go), 0.4f, 1e-4);
  t.SetEnabled(false);
  Step(0.5);
  EXPECT_NEAR(X(go), 0.4f, 1e-4);

  // A tween on an object that is destroyed mid-way just goes away.
  engine.Destroy(go);
  Step(0.1);
  EXPECT_EQ(engine.System<TweenSystem>().size(), 0u);
}

TEST_F(TweenTest, ZeroTimeEndsOnTheFirstStepAndZeroCyclesDoNotHang) {
  GameObject& snap = Make("Snap");
  MoveTo(snap, {{"x", 4.0f}, {"time", 0.0f}});
  GameObject& spin = Make("Spin");
  Tween& loop = MoveTo(spin, {{"x", 4.0f}, {"time", 0.0f}, {"loopType", "pingPong"}});
  engine.RunFrames(3);
  EXPECT_EQ(X(snap), 4.0f);
  EXPECT_TRUE(Tweens(snap).empty());
  EXPECT_EQ(loop.passes(), 3);  // one turn-over per frame
}

TEST_F(TweenTest, SettingNamesIgnoreCaseAndBadSettingsWarn) {
  GameObject& go = Make("Prop");
  // The spellings the game passes.
  Tween& a = MoveTo(go, {{"easeType", "easeInBounce"},
                         {"looptype", "loop"},
                         {"IgnoreTimeScale", true},
                         {"isLocal", true},
                         {"Time", 2.0f}});
  EXPECT_EQ(a.ease(), Ease::InBounce);
  EXPECT_EQ(a.loopType(), LoopType::Loop);
  EXPECT_TRUE(a.ignoreTimeScale());
  EXPECT_TRUE(a.isLocal());
  EXPECT_EQ(a.time(), 2.0f);
  EXPECT_EQ(Log::Count(LogLevel::Warning), 0);

  struct Bad {
    Args args;
    const char* message;
    float time;  // what the tween runs with
  };
  const Bad bad[] = {
      {{{"easetype", "easeOutWobble"}}, "unknown ease \"easeOutWobble\"; using easeOutExpo", 1},
      {{{"loopType", "bounce"}}, "unknown loop type \"bounce\"", 1},
      {{{"time", "fast"}}, "\"time\" should be a number", 1},
      {{{"time", -1.0f}}, "\"time\" is negative", 0},
      {{{"islocal", "yes"}}, "\"islocal\" should be true or false", 1},
      {{{"position", 3.0f}}, "\"position\" should be a vector", 1},
      {{{"colour", 1.0f}}, "\"colour\" is not a setting of this tween", 1},
      {{{"amount", Vec3(1)}}, "\"amount\" is not a setting", 1},  // a By setting on a To tween
  };
  for (const Bad& b : bad) {
    Log::Clear();
    Tween& t = MoveTo(go, b.args);
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, b.message)) << b.message;
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "'Prop'")) << "names the object";
    EXPECT_EQ(t.ease(), kDefaultEase);  // no row names a valid ease
    EXPECT_EQ(t.time(), b.time);
    EXPECT_EQ(t.loopType(), LoopType::None);
  }
}

TEST_F(TweenTest, InstantiatedCopyCarriesOnFromTheSamePoint) {
  GameObject& go = Make("Original");
  MoveTo(go, {{"x", 1.0f}, {"time", 1.0f}, {"easetype", "linear"}});
  Step(0.5);
  GameObject* copy = engine.Instantiate(go);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(Tweens(*copy).size(), 1u);
  Step(0.24);
  EXPECT_NEAR(X(*copy), 0.74f, 1e-4);
  EXPECT_NEAR(X(go), 0.74f, 1e-4);
}

}  // namespace
}  // namespace eng::tween
