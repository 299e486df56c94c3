// The shipped gameplay scene as the program loads it: every mode's level entries name their
// files, every vehicle is there, island level 1 starts with the stock car, and a fall into
// the dead zone under the track costs a life and respawns the car at the spawn.
#include <gtest/gtest.h>
#include "game/core/Modes.h"
#include "tests/support/Skips.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/Reflect.h"
#include "engine/data/SceneFiles.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/gameplay/GSF_GameController.h"
#include "game/gameplay/GameTutorial.h"
#include "game/vehicle/CarManager.h"
#include "tests/game/ShippedSceneTest.h"

namespace {

namespace fs = std::filesystem;

using ShippedScene = gametest::ShippedSceneTest;

TEST_F(ShippedScene, ListsEveryLevelByFileAndEveryVehicle) {
  ASSERT_TRUE(engine->LoadSceneNow("MyGamePlay")) << eng::Log::Lines().back().text;
  auto* gc = engine->FindObjectOfType<game::GSF_GameController>(true);
  ASSERT_TRUE(gc);
  const std::vector<std::string>& modes = game::ModeNames();
  ASSERT_EQ(gc->modeProps.size(), modes.size() + 1);  // the modes, then the special levels
  std::size_t specials = 0;
  for (const auto& f : fs::directory_iterator(fs::path(eng::ContentPath("levels/special"))))
    specials += f.path().string().ends_with(".level.json");
  const auto& special = gc->modeProps[game::SpecialMode()].gameplay_Level_Props;
  ASSERT_EQ(special.size(), specials);
  for (std::size_t j = 0; j < special.size(); ++j) {
    char want[32];
    std::snprintf(want, sizeof want, "special/%02d", int(j + 1));
    EXPECT_EQ(special[j].levelFile, want);
    EXPECT_TRUE(special[j].gameLevel) << want;
  }
  for (std::size_t m = 0; m < modes.size(); ++m) {
    const auto& levels = gc->modeProps[m].gameplay_Level_Props;
    ASSERT_EQ(int(levels.size()), game::LevelCount(modes[m])) << modes[m];
    for (std::size_t j = 0; j < levels.size(); ++j) {
      char want[32];
      std::snprintf(want, sizeof want, "%s/%02d", modes[m].c_str(), int(j + 1));
      EXPECT_EQ(levels[j].levelFile, want);
      ASSERT_TRUE(levels[j].gameLevel) << want;
      EXPECT_EQ(levels[j].gameLevel->transform().childCount() == 0 || (m == 0 && j == 0), true)
          << want << " is built before it is kept";
    }
  }
  ASSERT_FALSE(gc->playerProps.empty());
  for (const auto& p : gc->playerProps) {
    ASSERT_TRUE(p.player);
    EXPECT_TRUE(p.player->GetComponent<game::CarManager>());
    EXPECT_TRUE(p.player->GetComponent<eng::Rigidbody>());
    EXPECT_TRUE(p.playerControls);
  }
}

// Every button and pointer binding of the scene names a registered operation of a component
// its target carries, so no press ends in a warning.
TEST_F(ShippedScene, EveryBindingReachesAnOperation) {
  ASSERT_TRUE(engine->LoadSceneNow("MyGamePlay"));
  std::set<std::string> seen;
  auto check = [&](const eng::data::BindingList& list, const std::string& where) {
    for (const auto& b : list) {
      seen.insert(where);
      ASSERT_TRUE(b.target) << where;
      if (b.component == "GameObject") continue;
      const eng::data::TypeInfo* type = eng::data::FindType(b.component);
      ASSERT_TRUE(type) << where << ": " << b.component;
      EXPECT_TRUE(type->FindOperation(b.method)) << where << ": " << b.component << "." << b.method;
      bool carries = false;
      for (const auto& c : b.target->components())
        carries = carries || c->typeName() == b.component;
      EXPECT_TRUE(carries) << where << ": target " << b.target->path() << " has no " << b.component;
    }
  };
  engine->ForEachObject(
      [&](eng::GameObject& go) {
        if (auto* button = go.GetComponent<eng::Button>()) check(button->onClick, go.path());
        if (auto* trigger = go.GetComponent<eng::EventTrigger>()) {
          check(trigger->pointerDown, go.path() + " (down)");
          check(trigger->pointerUp, go.path() + " (up)");
        }
      },
      true);
  // The walk reached the display, the panels and the tutorial.
  for (const char* path :
       {"GameplayCanvas/PauseBtn", "GameplayCanvas/TiltForward (down)",
        "GameplayCanvas/LevelCompletePanel/Box/Next", "GameplayCanvas/LevelFailedPanel/Box/Retry",
        "Levels/Island/Level 1/Tutorial/Message 1/Ok"})
    EXPECT_TRUE(seen.count(path)) << path;
}

TEST_F(ShippedScene, TheTiltButtonsAndThePauseButtonDriveTheController) {
  ASSERT_TRUE(engine->LoadSceneNow("MyGamePlay"));
  engine->Frame();
  auto* gc = engine->FindObjectOfType<game::GSF_GameController>();
  ASSERT_TRUE(gc);
  gc->StartPlaying();
  engine->Frame();
  eng::GameObject* forward = engine->FindByPath("GameplayCanvas/TiltForward");
  eng::GameObject* back = engine->FindByPath("GameplayCanvas/TiltBack");
  ASSERT_TRUE(forward && back);
  eng::data::InvokeAll(forward->GetComponent<eng::EventTrigger>()->pointerDown);
  EXPECT_TRUE(gc->pointerDown);
  EXPECT_EQ(gc->positionMultiplier, 1);
  eng::data::InvokeAll(back->GetComponent<eng::EventTrigger>()->pointerDown);
  EXPECT_EQ(gc->positionMultiplier, -1);
  eng::data::InvokeAll(back->GetComponent<eng::EventTrigger>()->pointerUp);
  EXPECT_FALSE(gc->pointerDown);
  ASSERT_TRUE(engine->FindByPath("GameplayCanvas/PauseBtn")->GetComponent<eng::Button>()->Press());
  EXPECT_TRUE(engine->FindByPath("GameplayCanvas/PausePanel")->activeInHierarchy());
  ASSERT_TRUE(engine->FindByPath("GameplayCanvas/PausePanel/Box/Resume")
                  ->GetComponent<eng::Button>()
                  ->Press());
  EXPECT_FALSE(engine->FindByPath("GameplayCanvas/PausePanel")->activeInHierarchy());
}

TEST_F(ShippedScene, AFallIntoTheDeadZoneCostsALifeAndRespawnsAtTheSpawn) {
  if (!fs::exists(eng::ContentPath("levels/island/01.level.json")))
    SKY_SKIP_OR_FAIL("no island level 1");
  ASSERT_TRUE(engine->LoadSceneNow("MyGamePlay"));
  engine->Frame();
  auto* gc = engine->FindObjectOfType<game::GSF_GameController>();
  ASSERT_TRUE(gc);
  gc->StartPlaying();
  // Island level 1's tutorial holds the clock until its first message is answered.
  engine->Frame();
  EXPECT_EQ(eng::Time::timeScale(), 0);
  auto* tutorial = engine->FindObjectOfType<game::GameTutorial>();
  ASSERT_TRUE(tutorial);
  tutorial->AnswerShowing();
  EXPECT_EQ(eng::Time::timeScale(), 1);
  engine->RunFor(1.0);
  eng::GameObject* car = gc->ActivePlayer();
  ASSERT_TRUE(car);
  const eng::Vec3 spawn = gc->resetPosition;
  EXPECT_LT(glm::distance(car->transform().position(), spawn), 2.0f);
  // Drop the car into the dead zone under the track.
  eng::GameObject* deadZone = nullptr;
  for (eng::GameObject* zone : engine->FindGameObjectsWithTag("DeadZone"))
    if (zone->activeInHierarchy()) deadZone = zone;
  ASSERT_TRUE(deadZone);
  eng::Rigidbody* rb = car->GetComponent<eng::Rigidbody>();
  const eng::Vec3 below = deadZone->transform().position() + eng::Vec3(0, 2, 0);
  car->transform().SetPosition(below);
  rb->MovePosition(below);
  rb->SetVelocity({0, -5, 0});
  engine->RunFor(3.0);
  EXPECT_EQ(gc->deathCount, 1);
  EXPECT_FALSE(car->GetComponent<game::CarManager>()->isDead());
  EXPECT_LT(glm::distance(car->transform().position(), spawn), 2.0f);
  EXPECT_FALSE(gc->ResultDecided());
  EXPECT_FALSE(eng::Log::Contains(eng::LogLevel::Error, ""));
}

}  // namespace

namespace {

TEST_F(ShippedScene, ABlastRespawnsTheCarFromItsParkingPlaceAtTheSpawn) {
  if (!fs::exists(eng::ContentPath("levels/island/01.level.json")))
    SKY_SKIP_OR_FAIL("no island level 1");
  ASSERT_TRUE(engine->LoadSceneNow("MyGamePlay"));
  engine->Frame();
  auto* gc = engine->FindObjectOfType<game::GSF_GameController>();
  ASSERT_TRUE(gc);
  gc->StartPlaying();
  engine->RunFor(1.0);
  eng::GameObject* car = gc->ActivePlayer();
  ASSERT_TRUE(car);
  auto* manager = car->GetComponent<game::CarManager>();
  const eng::Vec3 spawn = gc->resetPosition;
  // Blown up halfway to the finish: the distance bar holds what was reached while the car
  // is parked, and drops back only with the respawn.
  eng::Slider* bar = gc->gameplay_UI.distanceBar.get();
  game::Gameplay_Level_Props* level = gc->CurrentLevelProps();
  ASSERT_TRUE(bar && level && level->finishPoint);
  const eng::Vec3 halfway = glm::mix(spawn, level->finishPoint->transform().position(), 0.5f);
  car->transform().SetPosition(halfway);
  car->GetComponent<eng::Rigidbody>()->MovePosition(halfway);
  engine->Frame();
  const float reached = bar->value();
  EXPECT_GT(reached, 0.3f * bar->maxValue);
  manager->DestroyVehicle();
  engine->RunFor(1.0);
  EXPECT_GT(glm::distance(car->transform().position(), spawn), 100.0f);  // parked out of play
  EXPECT_TRUE(manager->run->_DestroyAble);
  EXPECT_FLOAT_EQ(bar->value(), reached);
  engine->RunFor(2.5);
  EXPECT_LT(bar->value(), 0.1f * bar->maxValue);
  EXPECT_EQ(gc->deathCount, 1);
  EXPECT_FALSE(manager->canBlast());
  EXPECT_LT(glm::distance(car->transform().position(), spawn), 2.0f);
  EXPECT_LT(glm::length(car->GetComponent<eng::Rigidbody>()->velocity()), 3.0f);
  EXPECT_FALSE(car->GetComponent<eng::Rigidbody>()->isKinematic());
  engine->Frame();
  EXPECT_FALSE(manager->run->_DestroyAble);  // the wreck is gone
}

// A bought special level is played through the gameplay scene like any other: its own
// track is built, finishing shows the level-complete panel (a special level opens nothing)
// and NEXT leads back to the level selection.
TEST_F(ShippedScene, ASpecialLevelIsPlayedLikeTheOthers) {
  auto& gm = game::GameManager::Instance();
  gm.currentMode = game::SpecialMode();
  gm.selectedLevel = 0;
  ASSERT_TRUE(engine->LoadSceneNow("MyGamePlay"));
  engine->Frame();
  auto* gc = engine->FindObjectOfType<game::GSF_GameController>();
  ASSERT_TRUE(gc);
  ASSERT_TRUE(gc->CurrentLevelProps());
  EXPECT_EQ(gc->CurrentLevelProps()->levelFile, "special/01");
  ASSERT_TRUE(gc->ActivePlayer());
  EXPECT_GT(gc->CurrentLevelProps()->gameLevel->transform().childCount(), 0)
      << "its track is built";
  EXPECT_GT(gc->CurrentLevelProps()->record.winReward, 0);
  // Its badge names it as its card does, not as level 1 of a mode.
  eng::GameObject* caption = engine->FindByPath("GameplayCanvas/LevelBadge/Caption");
  ASSERT_TRUE(caption);
  EXPECT_EQ(caption->GetComponent<eng::Text>()->text, "EVENT");
  EXPECT_EQ(gc->gameplay_UI.gameLevel->text, "1");
  const auto before = game::SaveData::Instance();
  gc->StartPlaying();
  gc->LevelComplete();
  engine->RunFor(gc->GameWinDelay + 0.1);
  EXPECT_TRUE(gc->gameplay_UI.levelCompletePanel->activeInHierarchy());
  EXPECT_FALSE(gc->gameplay_UI.gameCompletePanel->activeInHierarchy());
  EXPECT_EQ(engine->FindByPath("GameplayCanvas/LevelCompletePanel/Box/Title")
                ->GetComponent<eng::Text>()
                ->text,
            "Event complete!");
  const auto& after = game::SaveData::Instance();
  EXPECT_EQ(after.IslandLevelUnlocked, before.IslandLevelUnlocked);
  EXPECT_EQ(after.DesertLevelUnlocked, before.DesertLevelUnlocked);
  EXPECT_EQ(after.Coins, before.Coins + gc->totalReward);
  gc->NextLevel();
  for (int i = 0; i < 200 && engine->activeSceneName() == "MyGamePlay"; ++i) engine->Frame();
  EXPECT_EQ(engine->activeSceneName(), "MyLevelSelection");
  gm.currentMode = 0;
}

// Losing an event says so: its failure panel does not call it a level.
TEST_F(ShippedScene, ALostEventIsCalledAnEvent) {
  auto& gm = game::GameManager::Instance();
  gm.currentMode = game::SpecialMode();
  gm.selectedLevel = 0;
  ASSERT_TRUE(engine->LoadSceneNow("MyGamePlay"));
  engine->Frame();
  auto* gc = engine->FindObjectOfType<game::GSF_GameController>();
  ASSERT_TRUE(gc);
  gc->StartPlaying();
  gc->LevelFailed(0.1f);
  engine->RunFor(0.5);
  ASSERT_TRUE(gc->gameplay_UI.levelFailPanel->activeInHierarchy());
  EXPECT_EQ(engine->FindByPath("GameplayCanvas/LevelFailedPanel/Box/Title")
                ->GetComponent<eng::Text>()
                ->text,
            "Event failed");
  gm.currentMode = 0;
}

// Finishing a mode's last level offers Next, which starts the first level of the mode it
// opened; the last mode has nothing after it, so its panel has no Next.
TEST_F(ShippedScene, TheModeCompletePanelLeadsOnToTheNextMode) {
  auto& gm = game::GameManager::Instance();
  const int modes = int(game::ModeNames().size());
  for (int mode : {0, modes - 1}) {
    gm.currentMode = mode;
    gm.selectedLevel = game::LevelCount(game::ModeNames()[mode]) - 1;
    ASSERT_TRUE(engine->LoadSceneNow("MyGamePlay"));
    engine->Frame();
    auto* gc = engine->FindObjectOfType<game::GSF_GameController>();
    ASSERT_TRUE(gc);
    gc->StartPlaying();
    gc->LevelComplete();
    engine->RunFor(gc->GameWinDelay + 0.1);
    ASSERT_TRUE(gc->gameplay_UI.gameCompletePanel->activeInHierarchy()) << "mode " << mode;
    eng::GameObject* next = engine->FindByPath("GameplayCanvas/GameCompletePanel/Box/Next");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->activeInHierarchy(), mode + 1 < modes) << "mode " << mode;
    if (mode + 1 < modes) {
      eng::Input::system()->SetKey("return", true);  // Enter takes Next
      engine->Frame();
      eng::Input::system()->SetKey("return", false);
      for (int i = 0; i < 200 && gm.currentMode == mode; ++i) engine->Frame();
      EXPECT_EQ(gm.currentMode, mode + 1);
      EXPECT_EQ(gm.selectedLevel, 0);
      EXPECT_EQ(game::SaveData::Instance().DesertLevelUnlocked, 1) << "the next mode is open";
    }
  }
  gm.currentMode = 0;
  gm.selectedLevel = 0;
}

}  // namespace
