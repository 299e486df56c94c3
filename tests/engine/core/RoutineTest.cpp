/*
 * Checks how an engine starts, resumes and stops coroutine routines and timed invokes that belong
 * to a behaviour. Coroutine bodies write frame numbers or markers into vectors on their own
 * behaviour; a test then drives frames by hand and compares what was written. A routine runs up to
 * its first wait inside StartRoutine, before another frame is run, so the expected sequences
 * include that early step. The fixture gives each test a new engine with one object and one
 * Counter on it.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

struct Counter : eng::Behaviour {
  std::vector<std::int64_t> steps;  // frame numbers at which the body ran
  std::vector<double> fired;        // scaled times of invokes
  bool finished = false;

  eng::Routine ZeroWait() {
    steps.push_back(eng::Time::frameCount());
    co_await eng::WaitForSeconds(0);
    steps.push_back(eng::Time::frameCount());
    co_await eng::WaitForSeconds(-1);
    steps.push_back(eng::Time::frameCount());
    finished = true;
  }
  eng::Routine Forever() {
    while (true) {
      steps.push_back(eng::Time::frameCount());
      co_await eng::NextFrame();
    }
  }
  // The stop comes from inside the running body, which still goes on to its co_await. What must
  // not follow is a resume, which would add the 2.
  eng::Routine StopsItself() {
    steps.push_back(1);
    StopAllRoutines();
    co_await eng::NextFrame();
    steps.push_back(2);  // never reached
  }
  eng::Routine DeactivatesItself() {
    gameObject().SetActive(false);
    co_await eng::NextFrame();
    steps.push_back(99);  // never reached
  }
  eng::Routine WaitsForOther(eng::RoutineId other) {
    co_await eng::WaitForRoutine(other);
    finished = true;
  }
  eng::Routine Short() { co_await eng::WaitForSeconds(0.1); }
  eng::Routine WaitsForOperation(std::shared_ptr<eng::AsyncOperation> op) {
    co_await eng::WaitFor(op);
    finished = true;
  }
};

struct Routines : ::testing::Test {
  void SetUp() override { eng::Log::SetEcho(false); }
  eng::Engine engine;
  // engine must stay declared above go and c: members are initialised in declaration order, and
  // both references come out of it.
  eng::GameObject& go = engine.CreateGameObject("r");
  Counter& c = go.AddComponent<Counter>();
};

TEST_F(Routines, FirstStepRunsAtOnceAndZeroWaitResumesNextFrame) {
  engine.Frame();  // frame 1
  c.StartRoutine(c.ZeroWait());
  EXPECT_EQ(c.steps, (std::vector<std::int64_t>{1})) << "body runs at once up to its first wait";
  // Frame 2 ends the wait of 0 and frame 3 the wait of -1, so a negative wait costs one frame just
  // as zero does.
  engine.Frame();
  engine.Frame();
  EXPECT_EQ(c.steps, (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_TRUE(c.finished);
  EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(Routines, DeactivatingStopsRoutinesAndDisablingDoesNot) {
  c.StartRoutine(c.Forever());
  c.SetEnabled(false);
  engine.RunFrames(3);
  // One step ran inside StartRoutine and one in each of the three frames: 1 + 3 = 4.
  EXPECT_EQ(c.steps.size(), 4u) << "a disabled behaviour's routine keeps running";
  go.SetActive(false);
  go.SetActive(true);
  engine.RunFrames(3);
  EXPECT_EQ(c.steps.size(), 4u) << "deactivation stopped it for good";
  EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(Routines, StopIsIdempotentAndSafeFromInside) {
  const eng::RoutineId id = c.StartRoutine(c.Forever());
  c.StopRoutine(id);
  c.StopRoutine(id);
  c.StopRoutine(12345);
  EXPECT_FALSE(c.IsRoutineRunning(id));
  c.StartRoutine(c.StopsItself());
  engine.RunFrames(3);
  // The 0 is Forever's first step, taken at frame 0 before it was stopped; the 1 is the marker
  // from StopsItself.
  EXPECT_EQ(c.steps, (std::vector<std::int64_t>{0, 1}));
  c.StartRoutine(c.DeactivatesItself());
  engine.RunFrames(2);
  EXPECT_EQ(std::count(c.steps.begin(), c.steps.end(), 99), 0);
}

TEST_F(Routines, OwnerDestroyedTakesItsRoutines) {
  c.StartRoutine(c.Forever());
  engine.Destroy(go);
  engine.RunFrames(2);
  EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(Routines, WaitForAnotherRoutineAndForAnOperation) {
  const eng::RoutineId shortId = c.StartRoutine(c.Short());
  c.StartRoutine(c.WaitsForOther(shortId));
  // Four frames must be too few for the 0.1 s wait; two more must be enough for it to end and for
  // the waiting routine to resume.
  engine.RunFrames(4);
  EXPECT_FALSE(c.finished);
  engine.RunFrames(2);
  EXPECT_TRUE(c.finished);

  c.finished = false;
  auto op = std::make_shared<eng::AsyncOperation>();
  c.StartRoutine(c.WaitsForOperation(op));
  engine.RunFrames(3);
  EXPECT_FALSE(c.finished);
  op->isDone = true;
  engine.Frame();
  EXPECT_TRUE(c.finished);
}

TEST_F(Routines, InvokeRepeatingKeepsItsScheduleAt1_6_11_16) {
  // 1/60 s frames do not land on whole seconds; the schedule must not drift anyway.
  eng::Engine e({.clock = eng::MakeManualClock(1.0 / 60.0)});
  auto& b = e.CreateGameObject("i").AddComponent<Counter>();
  b.InvokeRepeating([&] { b.fired.push_back(eng::Time::time()); }, 1, 5);
  e.RunFor(17);
  // Calls are due at 1, 1 + 5, 1 + 10 and 1 + 15; the next would be at 21, beyond the 17 s run.
  ASSERT_EQ(b.fired.size(), 4u);
  const double expect[] = {1, 6, 11, 16};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(b.fired[i], expect[i], 1.0 / 60.0 + 1e-9) << i;
  b.CancelInvoke();
  // Six more seconds go past 21, where a fifth call would have come without the cancel.
  e.RunFor(6);
  EXPECT_EQ(b.fired.size(), 4u);
}

TEST_F(Routines, InvokeOnceAndInvokesSurviveDeactivation) {
  int calls = 0;
  c.Invoke([&] { ++calls; }, 0.5f);
  go.SetActive(false);
  engine.RunFor(1);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(c.IsInvoking());
}

// Starts one-frame waits from its own hooks: the routines run after Update in the same
// frame, and must still wait for the next one.
struct StartsInHooks : eng::Behaviour {
  std::vector<std::pair<std::int64_t, std::int64_t>> startedResumed;
  bool fromUpdateDone = false;
  eng::Routine OneFrame(bool zeroSeconds) {
    const std::int64_t started = eng::Time::frameCount();
    if (zeroSeconds)
      co_await eng::WaitForSeconds(0);
    else
      co_await eng::NextFrame();
    startedResumed.emplace_back(started, eng::Time::frameCount());
  }
  void Start() override {
    StartRoutine(OneFrame(false));
    StartRoutine(OneFrame(true));
  }
  void Update() override {
    // Update runs again in later frames; without this flag there would be more than the four pairs
    // the test counts.
    if (fromUpdateDone) return;
    fromUpdateDone = true;
    StartRoutine(OneFrame(false));
    StartRoutine(OneFrame(true));
  }
};

TEST_F(Routines, OneFrameWaitStartedInStartOrUpdateResumesNextFrame) {
  auto& s = engine.CreateGameObject("hooks").AddComponent<StartsInHooks>();
  engine.RunFrames(3);
  ASSERT_EQ(s.startedResumed.size(), 4u);
  for (auto [started, resumed] : s.startedResumed) EXPECT_EQ(resumed, started + 1);
}

TEST_F(Routines, StartOnInactiveObjectIsRefused) {
  go.SetActive(false);
  // 0 is the id returned when a start is refused.
  EXPECT_EQ(c.StartRoutine(c.Forever()), 0u);
  EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "inactive"));
}

}  // namespace
