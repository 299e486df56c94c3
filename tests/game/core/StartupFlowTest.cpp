// The real start-up scenes from content/: consent, splash, then the main menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/Reflect.h"
#include "engine/data/SceneFiles.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiTypes.h"
#include "game/core/BgSoundController.h"
#include "game/core/GSF_SaveLoad.h"
#include "game/core/GameManager.h"
#include "game/RegisterGameTypes.h"
#include "game/core/RegisterCoreTypes.h"
#include "game/core/SaveData.h"
#include "game/services/AdService.h"
#include "game/services/RegisterServiceTypes.h"
#include "game/services/Services.h"
#include "game/services/backends/AdSimulator.h"

namespace eng {
// Declared by hand because no included header is relied on for them here; the signatures must stay
// equal to the definitions, or the test program stops linking.
void RegisterTweenTypes();
void RegisterRenderTypes();
}  // namespace eng

namespace game {
namespace {

namespace fs = std::filesystem;

// Plays whole program launches in one process. SetUp registers types and empties the folder but
// creates no engine, so a test has to call Launch before At; a second Launch then sees only what
// the first one left in that folder.
class StartupFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Log::SetEcho(false);
    eng::Log::Clear();
    eng::RegisterDataBuiltins();
    eng::RegisterUiTypes();
    eng::RegisterAudioTypes();
    // The real main menu comes last: it needs the menus' types and the interface effects.
    eng::RegisterTweenTypes();
    eng::RegisterRenderTypes();
    RegisterGameTypes();
    // The test's name goes into the folder name, for example
    // "startup-DecliningShowsTheDialogAgainNextLaunch", so tests of this suite never share files.
    // Clearing it first drops leftovers of a run that ended before TearDown.
    dir =
        fs::temp_directory_path() /
        ("startup-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // Echo is off, so the log reaches the console only here, and only for a failed test.
    if (HasFailure())
      for (const auto& line : eng::Log::Lines())
        std::fprintf(stderr, "log: %s\n", line.text.c_str());
    // The engine goes first, while the services, preferences and data folder its objects may use
    // are still installed. The folder is deleted last, after the path override is lifted.
    engine.reset();
    AdService::SetInstance(nullptr);
    eng::Prefs::SetCurrent(nullptr);
    eng::DataFolder::SetOverride({});
    GSF_SaveLoad::ForgetFilePath();
    fs::remove_all(dir);
  }

  // One launch of the program over the same data folder.
  void Launch() {
    engine.reset();
    // The singletons outlive the engine, so they are put back by hand to what a new process would
    // hold. Without this the second launch would take the profile as loaded already and never read
    // the file.
    GameManager::Instance().Initialized = false;
    SaveData::Instance() = SaveData();
    eng::DataFolder::SetOverride(dir);
    GSF_SaveLoad::ForgetFilePath();
    eng::Prefs::SetCurrent(std::make_unique<eng::Prefs>(dir / "prefs.json"));
    eng::EngineOptions options;
    options.scenes = std::make_unique<eng::data::FileSceneSource>();
    engine = std::make_unique<eng::Engine>(std::move(options));
    // Services go in before the first scene loads, so its objects find them when they wake.
    ServiceOptions services;
    services.dataFolder = dir;
    services.ads.autoComplete = true;
    InstallServices(*engine, services);
    ASSERT_TRUE(engine->LoadSceneNow("Consent"));
  }

  // The pointer belongs to the current engine; look objects up again after each Launch.
  eng::GameObject* At(const char* path) { return engine->FindByPath(path); }

  fs::path dir;
  std::unique_ptr<eng::Engine> engine;
};

TEST_F(StartupFlow, FirstLaunchAsksThenTheSplashLeadsToTheMainMenu) {
  Launch();
  ASSERT_NE(At("ConsentScreen/Dialog"), nullptr);
  EXPECT_TRUE(At("ConsentScreen/Dialog")->activeInHierarchy());
  engine->RunFrames(3);
  EXPECT_EQ(engine->activeSceneName(), "Consent");

  auto* agree = At("ConsentScreen/Dialog/Agree")->GetComponent<eng::Button>();
  ASSERT_NE(agree, nullptr);
  EXPECT_TRUE(agree->Press());
  engine->Frame();
  ASSERT_EQ(engine->activeSceneName(), "MySplashScreen");
  // The cast is unchecked and relies on InstallServices having put an AdSimulator in place.
  EXPECT_TRUE(static_cast<AdSimulator*>(AdService::Instance())->initialized());
  EXPECT_TRUE(GameManager::Instance().Initialized);
  EXPECT_TRUE(fs::exists(dir / "SavedGame.json"));

  // Music plays and is kept; the main menu follows after the splash's wait.
  ASSERT_NE(BgSoundController::Instance(), nullptr);
  auto* music = BgSoundController::Instance()->gameObject().GetComponent<eng::AudioSource>();
  EXPECT_TRUE(music->isPlaying());
  // Brackets the splash's wait: still there after 4.9 s, gone after 5.1 s, so a change of the
  // scene's wait time by more than about 0.1 s fails here.
  engine->RunFor(4.9);
  EXPECT_EQ(engine->activeSceneName(), "MySplashScreen");
  engine->RunFor(0.2);
  EXPECT_EQ(engine->activeSceneName(), "MyMainMenu");
  EXPECT_TRUE(music->isPlaying());
  EXPECT_TRUE(fs::exists(dir / "analytics.jsonl"));
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 0);
}

TEST_F(StartupFlow, AfterAgreeingTheNextLaunchGoesStraightToTheSplash) {
  Launch();
  At("ConsentScreen/Dialog/Agree")->GetComponent<eng::Button>()->Press();
  engine->Frame();
  Launch();
  // The dialog is already off right after loading, and one frame without any press moves on.
  EXPECT_FALSE(At("ConsentScreen/Dialog")->activeSelf());
  engine->Frame();
  EXPECT_EQ(engine->activeSceneName(), "MySplashScreen");
}

TEST_F(StartupFlow, DecliningShowsTheDialogAgainNextLaunch) {
  Launch();
  At("ConsentScreen/Dialog/Decline")->GetComponent<eng::Button>()->Press();
  engine->Frame();
  // Declining does not block the player: the splash follows in this launch too, and only the next
  // launch asks again.
  EXPECT_EQ(engine->activeSceneName(), "MySplashScreen");
  Launch();
  EXPECT_TRUE(At("ConsentScreen/Dialog")->activeSelf());
}

}  // namespace
}  // namespace game
