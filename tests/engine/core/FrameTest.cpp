/*
 * Tests the order of work within a frame and how its clocks advance. Behaviours and engine systems
 * write their phases to a shared journal, or count them, and the tests compare this after running
 * whole frames. Manual clocks give each frame a fixed length, so step counts can be worked out
 * exactly. The last test covers a system created while others are drawing.
 */
#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/core/Log.h"

using probe::Journal;
using V = std::vector<std::string>;

namespace {

// Records every phase of the frame, including a routine resumed each frame and a system.
struct Order : eng::Behaviour {
  void Start() override { StartRoutine(EachFrame()); }
  void FixedUpdate() override { Journal().push_back("FixedUpdate"); }
  void Update() override { Journal().push_back("Update"); }
  void LateUpdate() override { Journal().push_back("LateUpdate"); }
  void OnDestroy() override { Journal().push_back("OnDestroy"); }
  eng::Routine EachFrame() {
    // The wait comes before the entry, so the routine writes nothing in the frame that starts it
    // and once in each later frame.
    while (true) {
      co_await eng::NextFrame();
      Journal().push_back("Routine");
    }
  }
};

struct PhaseSystem : eng::EngineSystem {
  void PollInput() override { Journal().push_back("Input"); }
  void FixedStep(float) override { Journal().push_back("Physics"); }
  void AfterRoutines() override { Journal().push_back("Tweens"); }
  void Draw() override { Journal().push_back("Draw"); }
};

struct Frame : ::testing::Test {
  void SetUp() override {
    // The journal is shared between tests, so entries from an earlier one must go first.
    Journal().clear();
    eng::Log::SetEcho(false);
  }
  eng::Engine engine;
};

TEST_F(Frame, PhasesRunInOrder) {
  engine.System<PhaseSystem>();
  auto& go = engine.CreateGameObject("o");
  go.AddComponent<Order>();
  engine.Frame();  // Start; the routine waits for the next frame
  Journal().clear();
  engine.Frame();
  // The default clock gives one fixed step here. Physics follows the behaviours' FixedUpdate, and
  // routines resume between Update and LateUpdate.
  EXPECT_EQ(Journal(), (V{"Input", "FixedUpdate", "Physics", "Update", "Routine", "Tweens",
                          "LateUpdate", "Draw"}));
  Journal().clear();
  engine.Destroy(go);
  engine.Frame();
  EXPECT_EQ(Journal().back(), "OnDestroy") << "destroy happens after drawing, at end of frame";
  EXPECT_EQ(Journal()[Journal().size() - 2], "Draw");
}

TEST_F(Frame, FixedStepsFollowScaledTime) {
  // 0.05 s per frame with a 0.02 s step: 2, 3, 2, 3 ... steps (0.1 s = 5 steps per 2 frames).
  eng::Engine e({.clock = eng::MakeManualClock(0.05)});
  e.System<PhaseSystem>();
  int steps = 0;
  for (int i = 0; i < 20; ++i) {
    Journal().clear();
    e.Frame();
    for (auto& j : Journal()) steps += j == "Physics";
  }
  // 20 frames of 0.05 s make 1 s, which holds 50 steps of 0.02 s. Dropping the remainder of each
  // frame would give only 40.
  EXPECT_EQ(steps, 50);
  EXPECT_NEAR(e.time().time, 1.0, 1e-9);
}

TEST_F(Frame, DeltaIsCappedAtOneThirdSecond) {
  eng::Engine e({.clock = eng::MakeManualClock(2.0)});
  e.Frame();
  // The 2 s frame is cut to a third of a second for game time, while the real clock below keeps
  // all of it.
  EXPECT_FLOAT_EQ(eng::Time::deltaTime(), 1.0f / 3.0f);
  EXPECT_NEAR(eng::Time::realtimeSinceStartup(), 2.0, 1e-9);
}

// Runs one wait on game time and one on real time side by side, and counts fixed steps, to show
// which of them a frozen time scale holds.
struct Waits : eng::Behaviour {
  int scaled = 0, real = 0, fixed = 0;
  void Start() override {
    StartRoutine(Scaled());
    StartRoutine(Real());
  }
  void FixedUpdate() override { ++fixed; }
  eng::Routine Scaled() {
    co_await eng::WaitForSeconds(0.1);
    ++scaled;
  }
  eng::Routine Real() {
    co_await eng::WaitForSecondsRealtime(0.1);
    ++real;
  }
};

TEST_F(Frame, TimeScaleZeroFreezesScaledTimeOnly) {
  auto& w = engine.CreateGameObject("w").AddComponent<Waits>();
  eng::Time::SetTimeScale(0);
  engine.RunFrames(50);  // one real second
  EXPECT_EQ(w.fixed, 0) << "no fixed steps at time scale 0";
  EXPECT_EQ(w.scaled, 0) << "scaled waits hold";
  // The wait is over after 0.1 s and the routine then ends, so one second still gives a count of
  // 1.
  EXPECT_EQ(w.real, 1) << "real waits run";
  EXPECT_EQ(eng::Time::time(), 0.0);
  EXPECT_EQ(eng::Time::deltaTime(), 0.0f);
  EXPECT_NEAR(eng::Time::unscaledTime(), 1.0, 1e-9);
  eng::Time::SetTimeScale(1);
  // 5 frames of 0.02 s are 0.1 s of game time: just enough to finish the held wait, and one fixed
  // step each.
  engine.RunFrames(5);
  EXPECT_EQ(w.scaled, 1);
  EXPECT_EQ(w.fixed, 5);
}

}  // namespace

namespace {

struct LateSystem : eng::EngineSystem {
  int draws = 0;
  void Draw() override { ++draws; }
};
struct MakesSystemsWhileDrawing : eng::EngineSystem {
  int order() const override { return -10; }
  void Draw() override {
    // The first user of a system may be inside another system's phase.
    auto& late = engine()->System<LateSystem>();
    // A system made in the middle of a phase must still find itself inside the running engine.
    EXPECT_EQ(engine(), &eng::Engine::Current());
    (void)late;
  }
};

// Creating a system adds to the set being walked. The new one is usable at once but gets its first
// Draw in the next frame, so its count goes from 0 to 1.
TEST(FrameSystems, SystemMadeDuringAPhaseJoinsAfterIt) {
  eng::Engine engine;
  engine.System<MakesSystemsWhileDrawing>();
  engine.Frame();
  EXPECT_EQ(engine.System<LateSystem>().draws, 0) << "joins after the walk that made it";
  engine.Frame();
  EXPECT_EQ(engine.System<LateSystem>().draws, 1);
}

}  // namespace
