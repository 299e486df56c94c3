// Success and failure: coins paid and saved, panels and their labels, unlocks, analytics
// and interstitials, doubling.
#include "tests/game/gameplay/GameplayFixture.h"

namespace gametest {
namespace {

using game::GameManager;
using game::SaveData;

TEST_F(GameplayTest, SuccessPaysWinAndAirTimeSavesAndShowsThePanel) {
  LevelSetup setup;
  setup.winReward = 100;
  Build(setup);
  SaveData::Instance().Coins = 500;
  Play(0, 0);
  GameManager::Instance().airTimeReward = 30;
  gc->LevelComplete();
  EXPECT_EQ(Coins(), 630);
  EXPECT_EQ(SaveFile()["Coins"], 630);  // saved at once, before the panel
  const auto& ui = gc->gameplay_UI;
  EXPECT_EQ(Text(ui.levelCompleteRewardCoins), "100");
  EXPECT_EQ(Text(ui.gameCompleterewardCoins), "100");
  EXPECT_EQ(Text(ui.levelCompleteAirTime), "30");
  EXPECT_EQ(Text(ui.levelCompleteTotalCoins), "130");
  EXPECT_EQ(Text(ui.gameCompleteTotalCoins), "130");
  EXPECT_FALSE(controls[0]->activeSelf());
  EXPECT_FALSE(carSound->enabled());
  EXPECT_FALSE(Shown(ui.levelCompletePanel));

  Seconds(2.05);  // GameWinDelay
  EXPECT_TRUE(Shown(ui.levelCompletePanel));
  EXPECT_FALSE(Shown(ui.gameCompletePanel));
  EXPECT_EQ(winSFX->playCount(), 1);
  EXPECT_EQ(Text(ui.totalCoins), "630");
  EXPECT_EQ(eng::Time::timeScale(), 0);
  ASSERT_EQ(ads->Interstitials(), 1);
  EXPECT_EQ(ads->shown.back().id, 3);
  EXPECT_TRUE(analytics->Has("gameplay_island_level_1_completed", "started"));
  EXPECT_EQ(SaveFile()["IslandLevelUnlocked"], 2);

  gc->DoubleYourReward();
  EXPECT_EQ(Coins(), 730);
  EXPECT_EQ(Text(ui.levelCompleteRewardCoins), "200");
  EXPECT_EQ(Text(ui.levelCompleteTotalCoins), "230");  // the run's, not the wallet
  EXPECT_EQ(SaveFile()["Coins"], 730);
  gc->DoubleYourReward();  // once per finished level
  EXPECT_EQ(Coins(), 730);
}

// What the success panel shows adds up to what is paid: Reward + Air time = Total paid =
// the coins the run added, before and after a doubling, with each kind of bonus.
TEST_F(GameplayTest, PanelRowsAddUpToWhatIsPaid) {
  struct Case {
    const char* what;
    LevelSetup setup;
    int air;
    double secondsDriven;
  };
  auto timed = [](int win, int seconds, int timeReward) {
    LevelSetup s;
    s.winReward = win;
    s.isTimeBased = true;
    s.timeInSeconds = seconds;
    s.timeReward = timeReward;
    return s;
  };
  LevelSetup plain;
  plain.winReward = 300;
  const Case cases[] = {
      {"win and air time only", plain, 20, 1.0},
      {"a time bonus as well (island 2's shape)", timed(300, 60, 10), 20, 10.01},
      {"a bonus and no air time", timed(150, 100, 50), 0, 30.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Build(c.setup);
    SaveData::Instance().Coins = 500;
    Play(0, 0);
    Seconds(c.secondsDriven);
    GameManager::Instance().airTimeReward = c.air;
    gc->LevelComplete();
    Seconds(2.05);
    const auto& ui = gc->gameplay_UI;
    auto value = [&](const eng::Ref<eng::Text>& t) { return std::stoi(Text(t)); };
    EXPECT_EQ(value(ui.levelCompleteAirTime), c.air);
    EXPECT_EQ(value(ui.levelCompleteRewardCoins) + c.air, value(ui.levelCompleteTotalCoins));
    EXPECT_EQ(value(ui.levelCompleteTotalCoins), Coins() - 500);
    gc->DoubleYourReward();
    EXPECT_EQ(value(ui.levelCompleteRewardCoins) + c.air, value(ui.levelCompleteTotalCoins));
    EXPECT_EQ(value(ui.levelCompleteTotalCoins), Coins() - 500);
    EXPECT_EQ(Text(ui.totalCoins), std::to_string(Coins()));  // the wallet is the badge's
    TearDown();
  }
}

// Lives left show on the driving display and fall with each death; the failure panel says
// why the level was lost and what trying paid; the mode-complete panel names the mode opened.
TEST_F(GameplayTest, LivesAndReasonsAreShown) {
  LevelSetup setup;
  setup.survivalChances = 2;
  setup.loseReward = 20;
  Build(setup);
  Play(0, 0);
  const auto& ui = gc->gameplay_UI;
  EXPECT_EQ(Text(ui.livesLeft), "3");
  gc->CheckLevelStatus(0.1f);
  EXPECT_EQ(Text(ui.livesLeft), "2");
  Seconds(0.2);
  gc->CheckLevelStatus(0.1f);
  Seconds(0.2);
  EXPECT_EQ(Text(ui.livesLeft), "1");
  gc->CheckLevelStatus(0.1f);  // the last life
  EXPECT_EQ(Text(ui.livesLeft), "0");
  Seconds(0.2);
  EXPECT_TRUE(Shown(ui.levelFailPanel));
  EXPECT_EQ(Text(ui.levelFailedReason), "Out of lives");
  EXPECT_EQ(Text(ui.levelFailedRewardCoins), "20");
  EXPECT_EQ(Text(ui.levelFailedTotalCoins), std::to_string(Coins()));
}

TEST_F(GameplayTest, RunningOutOfTimeSaysSo) {
  LevelSetup setup;
  setup.isTimeBased = true;
  setup.timeInSeconds = 2;
  setup.failOnTimeUp = true;
  setup.survivalChances = 3;
  Build(setup);
  Play(0, 0);
  Seconds(4.5);
  EXPECT_TRUE(Shown(gc->gameplay_UI.levelFailPanel));
  EXPECT_EQ(Text(gc->gameplay_UI.levelFailedReason), "Time is up");
  EXPECT_EQ(Text(gc->gameplay_UI.livesLeft), "4");  // no life was lost
}

TEST_F(GameplayTest, ModeCompleteNamesTheModeItOpened) {
  struct Case {
    int mode;
    int desertOpen;
    const char* told;
  };
  const Case cases[] = {
      {0, 0, "Desert mode is now open!"},
      {0, 1, "Desert mode is open."},  // finished again: it was open already
      {1, 1, "Mountain mode is now open!"},
  };
  for (const Case& c : cases) {
    SetUp();
    Build();
    SaveData::Instance().DesertLevelUnlocked = c.desertOpen;
    Play(c.mode, 9);
    gc->LevelComplete();
    Seconds(2.05);
    EXPECT_TRUE(Shown(gc->gameplay_UI.gameCompletePanel));
    EXPECT_EQ(Text(gc->gameplay_UI.gameCompleteUnlocked), c.told);
    TearDown();
  }
}

TEST_F(GameplayTest, DoublingBeforeAFinishPaysNothing) {
  LevelSetup setup;
  setup.winReward = 100;
  Build(setup);
  Play(0, 0);
  gc->DoubleYourReward();
  EXPECT_EQ(Coins(), 0);
}

struct BonusCase {
  const char* what;
  int secondsLeftAtFinish;  // of 120, timeReward 50
  int bonus;
};

// The bonus is the share of the time left with the fraction dropped: 50 * 90 / 120 = 37.5 pays 37,
// and 50 / 120 is below 1 and pays 0. Finishing at once is expected to pay 49, one short of the
// full 50.
TEST_F(GameplayTest, TimeBonusFromTheTimeLeft) {
  const BonusCase cases[] = {
      {"90 s left", 90, 37},
      {"120 s left (at once)", 120, 49},
      {"1 s left", 1, 0},
  };
  for (const BonusCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    LevelSetup setup;
    setup.isTimeBased = true;
    setup.timeInSeconds = 120;
    setup.timeReward = 50;
    setup.winReward = 100;
    Build(setup);
    Play(0, 0);
    // The extra hundredth takes the clock just past the tick, so the remaining whole seconds match
    // the row exactly.
    Seconds(120 - c.secondsLeftAtFinish + 0.01);
    // The controller keeps the countdown as minutes and seconds, so 90 s left is 1 * 60 + 30.
    EXPECT_EQ(gc->totalMinutes * 60 + gc->totalSeconds, c.secondsLeftAtFinish);
    gc->LevelComplete();
    EXPECT_EQ(Coins(), 100 + c.bonus);
    EXPECT_EQ(gc->totalReward, 100 + c.bonus);
    EXPECT_EQ(SaveFile()["Coins"], 100 + c.bonus);
    TearDown();
  }
}

struct UnlockCase {
  const char* what;
  int mode, level;  // zero-based level finished
  int counterBefore;
  int counterAfter;
  int nextModeBefore, nextModeAfter;  // the next mode's counter (desert after island ...)
  const char* event;
  bool gameComplete;
};

int& Counter(int mode) {
  SaveData& s = SaveData::Instance();
  switch (mode) {
    case 0:
      return s.IslandLevelUnlocked;
    case 1:
      return s.DesertLevelUnlocked;
    case 2:
      return s.MountainLevelUnlocked;
    default:
      return s.ImpossibleLevelUnlocked;
  }
}

TEST_F(GameplayTest, FinishingOpensTheNextLevelOrMode) {
  const UnlockCase cases[] = {
      {"newest open level 3 opens level 4", 1, 2, 3, 4, 0, 0, "gameplay_desert_level_3_completed",
       false},
      {"an older level opens nothing", 1, 1, 4, 4, 0, 0, "gameplay_desert_level_2_completed",
       false},
      {"last island level opens the desert", 0, 9, 10, 10, 0, 1, "island_mode_completed", true},
      {"again: the desert stays as it is", 0, 9, 10, 10, 6, 6, "island_mode_completed", true},
      {"last desert level opens the mountain", 1, 9, 10, 10, 0, 1, "desert_mode_completed", true},
      {"last mountain level opens nothing", 2, 9, 10, 10, 0, 0, "mountain_mode_completed", true},
      {"impossible level 1", 3, 0, 1, 2, 0, 0, "gameplay_impossible_level_1_completed", false},
  };
  for (const UnlockCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Build();
    Counter(c.mode) = c.counterBefore;
    if (c.mode < 3) Counter(c.mode + 1) = c.nextModeBefore;
    Play(c.mode, c.level);
    gc->LevelComplete();
    Seconds(2.05);
    EXPECT_EQ(Counter(c.mode), c.counterAfter);
    if (c.mode < 3) {
      EXPECT_EQ(Counter(c.mode + 1), c.nextModeAfter);
    }
    EXPECT_TRUE(analytics->Has(c.event, "started"));
    EXPECT_EQ(Shown(gc->gameplay_UI.gameCompletePanel), c.gameComplete);
    EXPECT_EQ(Shown(gc->gameplay_UI.levelCompletePanel), !c.gameComplete);
    const char* keys[] = {"IslandLevelUnlocked", "DesertLevelUnlocked", "MountainLevelUnlocked",
                          "ImpossibleLevelUnlocked"};
    EXPECT_EQ(SaveFile()[keys[c.mode]], c.counterAfter);
    TearDown();
  }
}

TEST_F(GameplayTest, LeavingDuringTheWinDelayKeepsCoinsButOpensNothing) {
  LevelSetup setup;
  setup.winReward = 50;
  Build(setup);
  Play(0, 0);
  gc->LevelComplete();
  // The level is left through the pause menu before the win delay has run out. The coins were paid
  // at the finish, but the unlock was still waiting.
  gc->PauseGame();
  gc->MainMenu();
  // Three seconds outlast both the loading screen and the win delay, so a late unlock from the old
  // scene would show up here.
  Seconds(3);
  EXPECT_EQ(engine->activeSceneName(), "MyMainMenu");
  EXPECT_EQ(SaveData::Instance().IslandLevelUnlocked, 1);
  EXPECT_EQ(Coins(), 50);
}

TEST_F(GameplayTest, FailurePaysTheBonusAndTheLoseRewardThenZeroesTheRates) {
  LevelSetup setup;
  setup.isTimeBased = true;
  setup.timeInSeconds = 120;
  setup.timeReward = 50;
  setup.loseReward = 20;
  setup.winReward = 100;
  Build(setup);
  Play(0, 0);
  Seconds(30.01);  // 90 s left
  gc->CheckLevelStatus(0.5f);
  EXPECT_EQ(Coins(), 37 + 20);
  EXPECT_EQ(SaveFile()["Coins"], 37);  // the bonus is saved at once
  EXPECT_EQ(gc->CurrentLevelProps()->record.timeReward, 0);
  EXPECT_FALSE(controls[0]->activeSelf());
  Seconds(0.55);
  EXPECT_TRUE(Shown(gc->gameplay_UI.levelFailPanel));
  EXPECT_EQ(loseSFX->playCount(), 1);
  EXPECT_EQ(Text(gc->gameplay_UI.totalCoins), "57");
  EXPECT_EQ(Text(gc->gameplay_UI.levelFailedTotalCoins), "57");  // with the lose reward
  EXPECT_EQ(SaveFile()["Coins"], 57);  // and so is the lose reward, with the panel
  EXPECT_EQ(eng::Time::timeScale(), 0);
  EXPECT_EQ(ads->Interstitials(), 1);
  gc->LevelComplete();  // a finish after the failure pays nothing
  EXPECT_EQ(Coins(), 57);
}

TEST_F(GameplayTest, ModeOutsideTheKnownFourShowsThePanelWithoutEvents) {
  levelsPerMode = {10, 10, 10, 10, 3};
  Build();
  Play(4, 0);
  gc->LevelComplete();
  Seconds(2.05);
  EXPECT_TRUE(Shown(gc->gameplay_UI.levelCompletePanel));
  for (auto& e : analytics->events)
    EXPECT_EQ(e.first.find("_completed"), std::string::npos) << e.first;
}

}  // namespace
}  // namespace gametest
