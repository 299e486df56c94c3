// The countdown (text, ticks in real time, pause, time-up), the death accounting against the
// survival chances, and the progress bar.
#include "tests/game/gameplay/GameplayFixture.h"

namespace gametest {
namespace {

using game::GameManager;
using game::SaveData;

// Plays short levels on the shared fixture and reads the clock label, counters, coins and panels
// off the game controller. A test describes its level in a LevelSetup, hands it to Build, starts
// it with Play, and then moves time with Seconds or reports a death through CheckLevelStatus. The
// setup has to be complete before Build receives it. Expected times lie just before or just after
// a whole second or a delay, so the small fractions in the Seconds calls matter.
LevelSetup Timed(int seconds, bool failOnTimeUp = false) {
  LevelSetup s;
  s.isTimeBased = true;
  s.timeInSeconds = seconds;
  s.failOnTimeUp = failOnTimeUp;
  return s;
}

// Readings must be in ascending order, because the test advances the clock by the difference
// between neighbours.
struct ClockCase {
  const char* what;
  int timeInSeconds;
  std::vector<std::pair<double, const char*>> readings;  // seconds after start, label
};

TEST_F(GameplayTest, CountdownTextTicksOnceASecondOfRealTime) {
  // Labels are minutes and seconds padded to two digits: 125 is 2 * 60 + 5, so "02 : 05". The
  // nine-second case is read again at 12 s to show that the clock stops at zero.
  const ClockCase cases[] = {
      {"125 s", 125, {{0, "02 : 05"}, {1, "02 : 04"}, {5, "02 : 00"}, {6, "01 : 59"}}},
      {"120 s borrows a minute at once", 120, {{0, "02 : 00"}, {1, "01 : 59"}}},
      {"ten minutes and more", 600, {{0, "10 : 00"}, {1, "09 : 59"}}},
      {"nine seconds", 9, {{0, "00 : 09"}, {9, "00 : 00"}, {12, "00 : 00"}}},
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.what);
    // GoogleTest also runs SetUp before the body and TearDown after it, so both must tolerate
    // running twice in a row.
    SetUp();
    Build(Timed(c.timeInSeconds));
    Play(0, 0);
    EXPECT_TRUE(timeFrame->activeSelf());
    eng::Time::SetTimeScale(0);  // the clock counts real time: a frozen level still ticks
    double at = 0;
    for (auto& [when, label] : c.readings) {
      // Reads 0.01 s past the whole second, when the tick has happened. For readings 0, 1 and 5
      // the steps are 0.01, 1 and 4 s.
      Seconds(when - at + 0.01);
      at = when + 0.01;
      EXPECT_EQ(Text(gc->gameplay_UI.levelTime), label) << "at " << when << " s";
    }
    EXPECT_GE(gc->totalSeconds, 0);
    EXPECT_GE(gc->totalMinutes, 0);
    TearDown();
  }
}

TEST_F(GameplayTest, EveryTickPlaysTheCountdownSound) {
  Build(Timed(5));
  Play(0, 0);
  // Covers the ticks at 1, 2 and 3 s; the start itself plays nothing, and the five seconds have
  // not run out.
  Seconds(3.01);
  EXPECT_EQ(countSFX->playCount(), 3);
}

TEST_F(GameplayTest, TimeUpFailsTwoSecondsLaterWhenSoConfigured) {
  LevelSetup setup = Timed(2, true);
  setup.loseReward = 10;
  setup.timeReward = 50;
  Build(setup);
  // Starting from zero makes the later balance show the lose reward alone.
  SaveData::Instance().Coins = 0;
  Play(0, 1);
  Seconds(2.01);
  EXPECT_EQ(Text(gc->gameplay_UI.levelTime), "00 : 00");
  EXPECT_TRUE(GameManager::Instance().showStats);
  // No time left: the bonus formula gives -1, which is not taken from the player.
  EXPECT_EQ(Coins(), 10);
  // Now at 3.91 s, short of the panel due two seconds after time-up at 2 s; the next 0.2 s pass
  // it.
  Seconds(1.9);
  EXPECT_FALSE(Shown(gc->gameplay_UI.levelFailPanel));
  Seconds(0.2);
  EXPECT_TRUE(Shown(gc->gameplay_UI.levelFailPanel));
  // Play counts from zero and the event name from one: level index 1 is reported as level_2.
  EXPECT_TRUE(analytics->Has("gameplay_island_level_2_failed", "completed"));
  EXPECT_EQ(eng::Time::timeScale(), 0);
}

TEST_F(GameplayTest, TimeUpWithoutFailureLeavesTheClockAtZero) {
  Build(Timed(1, false));
  Play(0, 0);
  Seconds(5);
  EXPECT_EQ(Text(gc->gameplay_UI.levelTime), "00 : 00");
  EXPECT_FALSE(GameManager::Instance().showStats);
  EXPECT_FALSE(Shown(gc->gameplay_UI.levelFailPanel));
}

TEST_F(GameplayTest, ZeroSecondsOfTimeFailsAtOnce) {
  Build(Timed(0, true));
  Play(0, 0);
  // No time has passed since Play, so the failure is decided at the start; only the panel waits.
  EXPECT_TRUE(GameManager::Instance().showStats);
  Seconds(2.1);
  EXPECT_TRUE(Shown(gc->gameplay_UI.levelFailPanel));
}

TEST_F(GameplayTest, PauseSkipsTheTicksThatFallInsideIt) {
  Build(Timed(125));
  Play(0, 0);
  Seconds(1.05);  // just after the first tick
  EXPECT_EQ(Text(gc->gameplay_UI.levelTime), "02 : 04");
  gc->PauseGame();
  // The pause lasts from 1.05 to 4.55 s and swallows the ticks at 2, 3 and 4 s. They are not made
  // up later: the tick at 5 s takes off a single second.
  Seconds(3.5);
  EXPECT_EQ(Text(gc->gameplay_UI.levelTime), "02 : 04");
  gc->ResumeGame();
  Seconds(0.5);  // the routine's next whole second
  EXPECT_EQ(Text(gc->gameplay_UI.levelTime), "02 : 03");
}

TEST_F(GameplayTest, ResultStopsTheCountdown) {
  Build(Timed(30));
  Play(0, 0);
  Seconds(2.01);
  gc->LevelComplete();
  Seconds(5);
  EXPECT_EQ(Text(gc->gameplay_UI.levelTime), "00 : 28");
}

TEST_F(GameplayTest, DeathsAreCountedAgainstTheSurvivalChances) {
  for (int chances : {0, 1, 5}) {
    SCOPED_TRACE("survivalChances " + std::to_string(chances));
    SetUp();
    LevelSetup setup;
    setup.survivalChances = chances;
    Build(setup);
    Play(0, 0);
    eng::GameObject* car = players[0];
    for (int death = 1; death <= chances; ++death) {
      car->transform().SetPosition({0, -50, 30});
      gc->CheckLevelStatus(0.5f);
      EXPECT_EQ(gc->deathCount, death);
      Seconds(0.45);
      EXPECT_GT(glm::distance(car->transform().position(), SpawnOf(0, 0)), 1) << "respawned early";
      Seconds(0.1);
      EXPECT_NEAR(glm::distance(car->transform().position(), SpawnOf(0, 0)), 0, 1e-3)
          << "death " << death;
      EXPECT_FALSE(GameManager::Instance().showStats);
    }
    gc->CheckLevelStatus(0.5f);
    EXPECT_EQ(gc->deathCount, chances);
    EXPECT_TRUE(GameManager::Instance().showStats);
    Seconds(0.55);
    EXPECT_TRUE(Shown(gc->gameplay_UI.levelFailPanel));
    TearDown();
  }
}

TEST_F(GameplayTest, ASecondDeathDuringAFailureStartsNoSecondOne) {
  LevelSetup setup;
  setup.loseReward = 25;
  Build(setup);
  Play(0, 0);
  gc->CheckLevelStatus(0.5f);
  gc->CheckLevelStatus(3.0f);  // the blast right after the fatal fall
  // Long enough for both delays, so a second failure would show as a second reward, sound and ad.
  Seconds(4);
  EXPECT_EQ(Coins(), 25);
  EXPECT_EQ(loseSFX->playCount(), 1);
  EXPECT_EQ(ads->Interstitials(), 1);
}

TEST_F(GameplayTest, ALostLifeRumblesOnlyWithVibrationOn) {
  LevelSetup setup;
  setup.survivalChances = 3;
  Build(setup);
  Play(0, 0);
  const int before = eng::Application::rumbleRequests();
  gc->CheckLevelStatus(0.5f);
  EXPECT_EQ(eng::Application::rumbleRequests(), before + 1);
  SaveData::Instance().isVibration = false;
  gc->CheckLevelStatus(0.5f);
  EXPECT_EQ(eng::Application::rumbleRequests(), before + 1);
}

TEST_F(GameplayTest, ProgressBarFillsTowardTheFinish) {
  Build();
  Play(0, 0);
  eng::Slider* bar = gc->gameplay_UI.distanceBar.get();
  eng::GameObject* car = players[0];
  const struct {
    float z;
    // The last row comes after the full bar, so it also shows that the value falls back and stops
    // at 0 behind the start.
    float value;
  } rows[] = {{0, 0}, {50, 50}, {100, 100}, {-100, 0}};
  for (auto& r : rows) {
    car->transform().SetPosition({0, 0, r.z});
    engine->Frame();
    EXPECT_NEAR(bar->value(), r.value, 0.05) << "z " << r.z;
  }
}

}  // namespace
}  // namespace gametest
