// Set-up and start: which objects stay, where the vehicle goes, the start texts, the sound
// settings and the typed instruction.
#include "engine/core/Content.h"
#include "engine/core/Layers.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/RectTransform.h"
#include "tests/game/gameplay/GameplayFixture.h"

namespace gametest {
namespace {

using game::GameManager;
using game::SaveData;

// One row of the set-up table. The menu choices and the kept indices count from 0, while the debug
// fields count from 1, so debug 3, 3, 2 must keep 2, 2, 1. With debug off, the debug fields are 0
// and the menu choices decide.
struct KeepCase {
  const char* what;
  int mode, level, player;
  bool debug;
  int debugMode, debugLevel, debugPlayer;  // 1-based, as the scene writes them
  int keptMode, keptLevel, keptPlayer;
};

TEST_F(GameplayTest, SetUpKeepsOnlyTheChosenLevelAndVehicle) {
  const KeepCase cases[] = {
      {"first island level, first car", 0, 0, 0, false, 0, 0, 0, 0, 0, 0},
      {"desert level 4, second car", 1, 3, 1, false, 0, 0, 0, 1, 3, 1},
      {"last impossible level", 3, 9, 0, false, 0, 0, 0, 3, 9, 0},
      {"debug selections win over the menus", 2, 5, 1, true, 1, 1, 1, 0, 0, 0},
      {"debug mountain 3 car 2", 0, 0, 0, true, 3, 3, 2, 2, 2, 1},
  };
  for (const KeepCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Build();
    gc->isDebug = c.debug;
    gc->currentMode = c.debugMode;
    gc->playLevel = c.debugLevel;
    gc->currentPlayer = c.debugPlayer;
    gc->currentTexture = 1;
    Play(c.mode, c.level, c.player);
    engine->Frame();  // destruction lands at the end of a frame

    for (int m = 0; m < 4; ++m) {
      EXPECT_EQ(Alive(modeContainers[m]), m == c.keptMode) << "mode " << m;
      if (m != c.keptMode) continue;
      EXPECT_TRUE(modeContainers[m]->activeSelf());
      for (int j = 0; j < 10; ++j)
        EXPECT_EQ(Alive(levelObjects[m][j]), j == c.keptLevel) << "level " << j;
      EXPECT_TRUE(levelObjects[m][c.keptLevel]->activeInHierarchy());
    }
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Alive(players[i]), i == c.keptPlayer);
    eng::GameObject* car = players[c.keptPlayer];
    EXPECT_TRUE(car->activeInHierarchy());
    EXPECT_TRUE(controls[c.keptPlayer]->activeInHierarchy());
    const eng::Vec3 spawn = SpawnOf(c.keptMode, c.keptLevel);
    EXPECT_NEAR(glm::distance(car->transform().position(), spawn), 0, 1e-4);
    EXPECT_NEAR(glm::distance(gc->resetPosition, spawn), 0, 1e-4);
    EXPECT_EQ(gc->activeCarRB.get(), car->GetComponent<eng::Rigidbody>());
    EXPECT_EQ(gc->currentLevel, c.keptLevel);
    EXPECT_EQ(gc->currentPlayer, c.keptPlayer);
    EXPECT_EQ(Text(gc->gameplay_UI.gameLevel), std::to_string(c.keptLevel + 1));
    EXPECT_TRUE(Shown(gc->gameplay_UI.pauseBtn));
    EXPECT_FLOAT_EQ(gc->gameplay_UI.distanceBar->maxValue, 100);
    EXPECT_TRUE(
        analytics->Has("gameplay_" + std::to_string(c.keptLevel + 1) + "_started", "started"));
    TearDown();
  }
}

TEST_F(GameplayTest, StartResetsTheFiguresShowsCoinsAndBanner) {
  auto& gm = GameManager::Instance();
  // The game manager is a shared instance that outlives a level. These values stand for what an
  // earlier level left behind, and the start has to clear them.
  gm.totalKills = 4;
  gm.airTimeReward = 70;
  gm.showStats = true;
  gm.followCar = false;
  SaveData::Instance().Coins = 1234;
  // A time scale of 0 is what a pause or a result panel leaves behind. If the start did not set it
  // back to 1, the new level would begin frozen.
  eng::Time::SetTimeScale(0);
  Build();
  Play(0, 11 - 1);  // level 11 does not exist in a mode of 10: played as level 1
  EXPECT_EQ(gm.totalKills, 0);
  EXPECT_EQ(gm.airTimeReward, 0);
  EXPECT_FALSE(gm.showStats);
  EXPECT_TRUE(gm.followCar);
  EXPECT_EQ(eng::Time::timeScale(), 1);
  EXPECT_EQ(Text(gc->gameplay_UI.totalCoins), "1234");
  EXPECT_EQ(ads->banners, 1);
  EXPECT_EQ(ads->bannerId, 3);
  EXPECT_TRUE(eng::Log::Contains("Scene : Game Play"));
  // Index 10 lies one past the last valid index, 9. The fallback is the first level, not the
  // nearest one.
  EXPECT_EQ(gc->currentLevel, 0);
  EXPECT_FALSE(timeFrame->activeSelf());  // not time-based: the countdown's frame is hidden
  EXPECT_EQ(Text(gc->gameplay_UI.levelTime), "00 : 00");
}

TEST_F(GameplayTest, ModeWithoutLevelsSkipsTheSetUp) {
  // The level counts have to be set before Build, which lays out the levels from them.
  levelsPerMode = {10, 0, 10, 10};
  Build();
  Play(1, 0);
  // Three traces show that the set-up was skipped: no pause button, a time label still empty where
  // a normal start writes "00 : 00", and no body taken as the active car.
  EXPECT_FALSE(Shown(gc->gameplay_UI.pauseBtn));
  EXPECT_EQ(Text(gc->gameplay_UI.levelTime), "");
  EXPECT_FALSE(gc->activeCarRB);
}

TEST_F(GameplayTest, StartedWithoutTheMenusLoadsTheSaveOnce) {
  // The cleared flag stands for a start in which the menus never ran, so the controller has to
  // load the save itself.
  GameManager::Instance().Initialized = false;
  {
    // The inner block closes the stream, so the text is on disk before the controller tries to
    // read it.
    std::ofstream out(dir / "SavedGame.json");
    out << "not json";
  }
  Build();
  Play(0, 0);
  EXPECT_TRUE(GameManager::Instance().Initialized);
  EXPECT_TRUE(std::filesystem::exists(dir / "SavedGame.json"));  // a fresh save replaced it
  // With nothing readable in the file the defaults apply, and they leave just the first island
  // level open.
  EXPECT_EQ(SaveData::Instance().IslandLevelUnlocked, 1);
}

// One row of the sound table. Music follows the music setting and the effects follow the sound
// setting, but the car's sound needs both, so it is off in three of the four rows.
struct SoundCase {
  const char* what;
  bool music, sound;
  bool bgEnabled, effectsEnabled, carEnabled;
};

TEST_F(GameplayTest, SoundSettingsSilenceTheRightSources) {
  const SoundCase cases[] = {
      {"both on", true, true, true, true, true},
      {"music on, sound off", true, false, true, false, false},
      {"music off, sound on", false, true, false, true, false},
      {"both off", false, false, false, false, false},
  };
  for (const SoundCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    SaveData::Instance().isMusic = c.music;
    SaveData::Instance().isSound = c.sound;
    Build();
    Play(0, 0);
    EXPECT_EQ(bgMusic->enabled(), c.bgEnabled);
    for (eng::AudioSource* s : {winSFX, loseSFX, cheerSFX, countSFX})
      EXPECT_EQ(s->enabled(), c.effectsEnabled);
    EXPECT_EQ(carSound->enabled(), c.carEnabled);
    TearDown();
  }
}

TEST_F(GameplayTest, ControlsMirrorToTheLeftWhenSoChosen) {
  SaveData::Instance().isRightControls = false;
  Build();
  // The button hangs under the first vehicle's controls, because that is the group being mirrored.
  // It sits 100 units in from the right edge: its anchors and pivot go from x = 1 to 0, its offset
  // from -100 to 100, and its height stays as it is.
  auto& gas = engine->CreateGameObject("Gas", &controls[0]->transform());
  auto& rt = gas.AddComponent<eng::RectTransform>();
  rt.anchorMin = rt.anchorMax = {1, 0};
  rt.pivot = {1, 0};
  rt.anchoredPosition = {-100, 100};
  Play(0, 0);
  EXPECT_FLOAT_EQ(rt.anchorMin.x, 0);
  EXPECT_FLOAT_EQ(rt.anchorMax.x, 0);
  EXPECT_FLOAT_EQ(rt.pivot.x, 0);
  EXPECT_FLOAT_EQ(rt.anchoredPosition.x, 100);
  EXPECT_FLOAT_EQ(rt.anchoredPosition.y, 100);
}

TEST_F(GameplayTest, InstructionTypesInRealTimeBehindAFrozenLevel) {
  LevelSetup setup;
  setup.showInstruction = true;
  // The text is long enough that it cannot be finished in the 50 frames below: at one character
  // per frame at most 50 more of the 200 appear.
  setup.levelInstruction = std::string(200, 'x');
  setup.isTimeBased = true;
  setup.timeInSeconds = 30;
  Build(setup);
  Play(0, 0);
  EXPECT_EQ(eng::Time::timeScale(), 0);
  EXPECT_TRUE(Shown(gc->gameplay_UI.instructionPanel));
  EXPECT_TRUE(gc->activeCarRB);  // the set-up ran before the instruction
  // At most one character per frame, one per 0.01 s of real time: 50 frames of 0.02 s.
  std::size_t last = Text(gc->gameplay_UI.startInstruction).size();
  for (int f = 0; f < 50; ++f) {
    engine->Frame();
    const std::size_t now = Text(gc->gameplay_UI.startInstruction).size();
    // This is an upper bound only: a frame may add nothing, but it must not catch up by adding
    // several characters at once.
    EXPECT_LE(now, last + 1);
    last = now;
  }
  EXPECT_LT(last, 200u);
  // At one character per frame of 0.02 s the whole text takes 4 s, so these four seconds, on top
  // of the one already run, are enough.
  Seconds(4);
  EXPECT_EQ(Text(gc->gameplay_UI.startInstruction), setup.levelInstruction);
  EXPECT_EQ(Text(gc->gameplay_UI.levelTime), "00 : 30");  // no countdown behind the panel
  gc->StartPlaying();
  EXPECT_EQ(eng::Time::timeScale(), 1);
  EXPECT_FALSE(Shown(gc->gameplay_UI.instructionPanel));
  // The extra hundredth carries the run just past the full second, so the first tick from 30 to 29
  // has surely happened.
  Seconds(1.01);
  EXPECT_EQ(Text(gc->gameplay_UI.levelTime), "00 : 29");
}

// The level files are the same everywhere; a touch screen's panel names the controls.
TEST_F(GameplayTest, ATouchScreenTypesTheInstructionWithoutKeyNames) {
  const std::pair<eng::Platform, const char*> cases[] = {
      {eng::Platform::Android, "Hold the tilt buttons in the air."},
      {eng::Platform::Linux, "Hold Q / E in the air."}};
  for (const auto& [platform, want] : cases) {
    SetUp();
    eng::Application::SetPlatform(platform);
    LevelSetup setup;
    setup.showInstruction = true;
    setup.levelInstruction = "Hold Q / E in the air.";
    Build(setup);
    Play(0, 0);
    Seconds(2);
    EXPECT_EQ(Text(gc->gameplay_UI.startInstruction), want);
  }
  eng::Application::ResetPlatform();
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

TEST_F(GameplayTest, TheKeptLevelIsBuiltFromItsFileAndOnlyThatOne) {
  eng::LayerMask::Load(eng::ContentPath("layers.json"));
  levelsPerMode = {3, 2, 2, 2};
  Build();
  for (auto& mode : gc->modeProps)
    for (auto& level : mode.gameplay_Level_Props) {
      level.levelFile = "fixture/01";
      level.spawnPoint = nullptr;  // the file gives them
      level.finishPoint = nullptr;
    }
  Play(0, 1);
  engine->Frame();
  const game::Gameplay_Level_Props* level = gc->CurrentLevelProps();
  ASSERT_TRUE(level);
  // The fixture level's record: 100 to win, 3 chances, a 120 s countdown.
  EXPECT_EQ(level->record.winReward, 100);
  EXPECT_EQ(level->record.survivalChances, 3);
  EXPECT_TRUE(level->record.isTimeBased);
  EXPECT_EQ(Text(gc->gameplay_UI.levelTime), "02 : 00");
  ASSERT_TRUE(level->spawnPoint);
  EXPECT_TRUE(level->spawnPoint->transform().IsChildOf(levelObjects[0][1]->transform()));
  EXPECT_NEAR(
      glm::distance(players[0]->transform().position(), level->spawnPoint->transform().position()),
      0, 1e-3);
  EXPECT_GT(gc->gameplay_UI.distanceBar->maxValue, 100);
  EXPECT_GT(levelObjects[0][1]->transform().childCount(), 2);  // the built track under the entry
  EXPECT_FALSE(Alive(levelObjects[0][0]));
  EXPECT_FALSE(Alive(levelObjects[0][2]));
  EXPECT_FALSE(eng::Log::Contains(eng::LogLevel::Error, "Gameplay"));
}

TEST_F(GameplayTest, AMissingLevelFileIsShownAndLeadsBackToTheMenu) {
  Build();
  gc->modeProps[0].gameplay_Level_Props[2].levelFile = "island/99";
  Play(0, 2);
  EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "level 'island/99' could not be built"));
  EXPECT_TRUE(Shown(gc->gameplay_UI.instructionPanel));
  EXPECT_EQ(Text(gc->gameplay_UI.startInstruction),
            "Level 3 (island/99) could not be loaded.\nBack to the menu.");
  EXPECT_EQ(eng::Time::timeScale(), 0);
  gc->StartPlaying();
  Seconds(2);
  EXPECT_EQ(engine->activeSceneName(), "MyMainMenu");
}

}  // namespace
}  // namespace gametest
