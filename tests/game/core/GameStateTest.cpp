/*
 * Pins the default and constructed values of the game's state records, and the exact spelling of
 * its scene names and tags. Defaults are read from local GameManager and SaveData objects, while
 * the process-wide instances are checked only for identity. The name and tag tests compare with
 * literal strings, so renaming one fails here.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/core/Scenes.h"
#include "game/core/Tags.h"

namespace game {
namespace {

TEST(GameState, InstancesAreProcessWideAndStartEmpty) {
  GameManager& gm = GameManager::Instance();
  EXPECT_EQ(&gm, &GameManager::Instance());
  EXPECT_EQ(&SaveData::Instance(), &SaveData::Instance());

  // A local object shows the constructor's own values; the process-wide one may already have been
  // changed by another test in the same run.
  GameManager fresh;
  EXPECT_FALSE(fresh.Initialized);
  EXPECT_EQ(fresh.currentMode, 0);
  EXPECT_EQ(fresh.selectedLevel, 0);
  EXPECT_FALSE(fresh.followCar);
  EXPECT_FALSE(fresh.showStats);
}

TEST(GameState, NeverLoadedProfileHoldsTheDefaults) {
  SaveData s;
  EXPECT_EQ(s.IslandLevelUnlocked, 1);
  EXPECT_EQ(s.DesertLevelUnlocked, 0);
  EXPECT_EQ(s.MountainLevelUnlocked, 0);
  EXPECT_EQ(s.ImpossibleLevelUnlocked, 0);
  EXPECT_EQ(s.EventsUnlocked, 0);
  EXPECT_TRUE(s.isSound && s.isMusic && s.isVibration && s.isRightControls);
  EXPECT_EQ(s.Coins, 0);
  EXPECT_TRUE(s.Players.empty());
  EXPECT_EQ(s.ProfileName, "");
  EXPECT_FALSE(s.ProfileCreated);
  EXPECT_TRUE(PlayerProps{}.isLocked);
}

TEST(GameState, ValueConstructorKeepsProfileFieldsAtDefaults) {
  std::vector<PlayerProps> players{{"Rover", 1, 2, 3, false}};
  // Arguments run in the order of the checks below. The six numbers differ and neighbouring flags
  // alternate, so swapping two adjacent parameters of one type fails.
  SaveData s(4, 3, 2, 1, 5, 900, false, true, false, true, players);
  EXPECT_EQ(s.IslandLevelUnlocked, 4);
  EXPECT_EQ(s.DesertLevelUnlocked, 3);
  EXPECT_EQ(s.MountainLevelUnlocked, 2);
  EXPECT_EQ(s.ImpossibleLevelUnlocked, 1);
  EXPECT_EQ(s.EventsUnlocked, 5);
  EXPECT_EQ(s.Coins, 900);
  EXPECT_FALSE(s.isSound);
  EXPECT_TRUE(s.isMusic);
  EXPECT_FALSE(s.isVibration);
  EXPECT_TRUE(s.isRightControls);
  EXPECT_EQ(s.Players, players);
  EXPECT_EQ(s.SelectedAvatar, 0);
  EXPECT_EQ(s.ProfileName, "");
  EXPECT_FALSE(s.ProfileCreated);
  // The constructor computes no digest; SaveProgress fills this field.
  EXPECT_EQ(s.hashOfSaveData, "");
}

TEST(GameState, SceneNamesAreTheEnumeratorNames) {
  const std::pair<Scenes, const char*> cases[] = {
      {Scenes::MySplashScreen, "MySplashScreen"},
      {Scenes::MyMainMenu, "MyMainMenu"},
      {Scenes::MyLevelSelection, "MyLevelSelection"},
      {Scenes::MyPlayerSelection, "MyPlayerSelection"},
      {Scenes::MyGamePlay, "MyGamePlay"},
  };
  for (const auto& [scene, name] : cases) {
    EXPECT_EQ(SceneName(scene), name);
    EXPECT_EQ(SceneFromName(name), scene);
  }
  // Pins the numeric value as well as the name, so inserting or reordering a scene before this one
  // fails.
  EXPECT_EQ(int(Scenes::MyGamePlay), 4);
  EXPECT_FALSE(SceneFromName("mymainmenu").has_value());  // names are case-sensitive
  // 9 matches no enumerator in the table, and such a value gives an empty name instead of a fault.
  EXPECT_EQ(SceneName(static_cast<Scenes>(9)), "");
}

TEST(GameState, TagsAreExactCaseSensitiveStrings) {
  EXPECT_EQ(Tags::finishPointTag, "Finish");
  EXPECT_EQ(Tags::deadZoneTag, "DeadZone");
  EXPECT_EQ(Tags::checkPointTag, "CheckPoint");
  EXPECT_EQ(Tags::playerTag, "Player");
  EXPECT_EQ(Tags::spiralEnterTag, "SpiralEnter");
  EXPECT_EQ(Tags::spiralExitTag, "SpiralExit");
  EXPECT_EQ(Tags::boostTag, "Boost");
  EXPECT_EQ(Tags::exitTriggerTag, "ExitTrigger");
  EXPECT_EQ(Tags::confettiTag, "Confetti");
  EXPECT_EQ(Tags::flipHurdleTag, "FlipHurdle");
  EXPECT_EQ(Tags::hurdleTag, "Hurdle");
  EXPECT_NE(std::string("finish"), Tags::finishPointTag);
}

}  // namespace
}  // namespace game
