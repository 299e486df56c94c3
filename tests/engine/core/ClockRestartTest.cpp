#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/core/Log.h"

namespace {

// Readings handed out one a frame: an uneven frame rate, or another run's stored readings.
class ListClock : public eng::Clock {
 public:
  explicit ListClock(std::vector<double> readings) : readings_(std::move(readings)) {}
  double FrameStart() override { return readings_.at(next_++); }

 private:
  std::vector<double> readings_;
  std::size_t next_ = 0;
};

struct Moment {
  double realtime, time, unscaledTime, fixedAccumulator;
  std::int64_t frameCount, fixedStepCount;
  float deltaTime;
  bool operator==(const Moment&) const = default;
};

Moment Now(const eng::Engine& e) {
  const auto& t = e.time();
  return {t.realtime,   t.time,           t.unscaledTime, t.fixedAccumulator,
          t.frameCount, t.fixedStepCount, t.deltaTime};
}

struct Waiter : eng::Behaviour {
  int scaledAt = -1, realAt = -1, invokedAt = -1, frame = 0;
  void Update() override { ++frame; }
  eng::Routine Scaled() {
    co_await eng::WaitForSeconds(1.0f);
    scaledAt = frame;
  }
  eng::Routine Real() {
    co_await eng::WaitForSecondsRealtime(1.0f);
    realAt = frame;
  }
};

TEST(ClockRestart, ReadingsStoredAfterARestartRunAFreshEngineTheSameWay) {
  // Uneven frames from a clock that has run a while, with time stopped for a stretch, so the
  // clock, the frame count and the carried part of a fixed step are all off zero.
  std::vector<double> readings;
  double at = 1234.5678;
  for (int i = 0; i < 260; ++i) readings.push_back(at += 0.0131 + 0.0047 * (i % 5));
  eng::Engine played({.clock = std::make_unique<ListClock>(readings)});
  played.RunFrames(30);
  eng::Time::SetTimeScale(0);
  played.RunFrames(10);
  eng::Time::SetTimeScale(1);
  played.RunFrames(17);
  ASSERT_GT(played.time().fixedAccumulator, 0.0);

  played.RestartClock();
  const eng::Engine fresh;
  EXPECT_EQ(Now(played), Now(fresh));
  EXPECT_EQ(played.time().timeScale, 1.0f);
  std::vector<Moment> seen;
  std::vector<double> stored;
  for (int i = 0; i < 200; ++i) {
    played.Frame();
    seen.push_back(Now(played));
    stored.push_back(played.time().realtime);
  }
  EXPECT_EQ(played.framesRun(), 257);
  // The first frame after the restart still lasts what the clock says it lasted.
  EXPECT_EQ(seen[0].realtime, readings[57] - readings[56]);
  EXPECT_EQ(seen[0].deltaTime, float(readings[57] - readings[56]));

  // What a replay holds: each frame's reading. Played from a fresh start, bit for bit the same.
  eng::Engine again({.clock = std::make_unique<ListClock>(stored)});
  for (int i = 0; i < 200; ++i) {
    again.Frame();
    ASSERT_EQ(Now(again), seen[std::size_t(i)]) << "frame " << i + 1;
  }
}

TEST(ClockRestart, WaitsAndInvokesKeepTheTimeTheyHadLeft) {
  eng::Log::SetEcho(false);
  eng::Engine e;  // 0.02 s a frame
  auto& w = e.CreateGameObject("kept").AddComponent<Waiter>();
  e.RunFrames(250);  // 5 s
  w.StartRoutine(w.Scaled());
  w.StartRoutine(w.Real());
  w.Invoke([&w] { w.invokedAt = w.frame; }, 1.0f);
  e.RunFrames(25);  // half of each wait gone
  w.frame = 0;
  e.RestartClock();
  e.RunFrames(60);
  // Due 0.5 s after the restart: frame 25, give or take the frame a wait resumes on.
  for (const int at : {w.scaledAt, w.realAt, w.invokedAt}) {
    EXPECT_GE(at, 24);
    EXPECT_LE(at, 26);
  }
}

struct OneScene : eng::SceneSource {
  struct Builder : eng::SceneBuilder {
    explicit Builder(std::string name) : name_(std::move(name)) {}
    bool Step(int, std::string&) override {
      auto go = std::make_unique<eng::GameObject>(name_);
      go->AddComponent<probe::Probe>(name_);
      objects_.push_back(std::move(go));
      done_ = true;
      return true;
    }
    float fraction() const override { return done_ ? 1.0f : 0.0f; }
    bool finished() const override { return done_; }
    std::vector<std::unique_ptr<eng::GameObject>> TakeObjects() override {
      return std::move(objects_);
    }
    std::string name_;
    bool done_ = false;
    std::vector<std::unique_ptr<eng::GameObject>> objects_;
  };
  std::unique_ptr<eng::SceneBuilder> Open(std::string_view name, std::string&) override {
    return std::make_unique<Builder>(std::string(name));
  }
};

// Notes the clock as each scene comes in.
struct ClockAtLoad : eng::EngineSystem {
  std::vector<double> times;
  void SceneLoaded() override { times.push_back(engine()->time().time); }
};

TEST(ClockRestart, OnlyTheNamedSceneStartsOnAFreshClock) {
  eng::Engine e({.scenes = std::make_unique<OneScene>()});
  auto& seen = e.System<ClockAtLoad>();
  e.RestartClockOnLoad("Level");
  ASSERT_TRUE(e.LoadSceneNow("Menu"));
  e.RunFrames(100);
  eng::SceneManager::LoadScene("Menu");
  e.Frame();
  EXPECT_NEAR(e.time().time, 2.02, 1e-9) << "another scene keeps the clock";
  eng::SceneManager::LoadScene("Level");
  e.Frame();
  EXPECT_EQ(e.time().time, 0.0);
  EXPECT_EQ(e.time().frameCount, 0);
  EXPECT_EQ(seen.times.back(), 0.0) << "the level's objects wake on the fresh clock";
  e.RunFor(1.0);
  EXPECT_NEAR(e.time().time, 1.0, 1e-9);
  EXPECT_EQ(e.framesRun(), 152) << "the engine's own count goes on";
}

}  // namespace
