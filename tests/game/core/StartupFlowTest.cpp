// The real start-up scenes from content/: consent, splash, then the main menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/Registration.h"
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
#include "game/core/RegisterCoreTypes.h"
#include "game/core/SaveData.h"
#include "game/core/SceneLoading.h"
#include "game/services/AdService.h"
#include "game/services/AnalyticsService.h"
#include "game/services/GSF_AdsManager.h"
#include "game/services/RegisterServiceTypes.h"
#include "game/services/Services.h"
#include "game/services/backends/AdSimulator.h"
#include "tests/game/core/CoreTest.h"

namespace game {
namespace {

namespace fs = std::filesystem;

class StartupFlow : public gametest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    eng::RegisterDataBuiltins();
    app::RegisterAllTypes();  // the real scenes hold every module's types
  }

  // One launch of the program over the same data folder.
  void Launch() {
    engine.reset();
    ResetGameState();
    OpenPrefs();
    eng::EngineOptions options;
    options.scenes = std::make_unique<eng::data::FileSceneSource>();
    engine = std::make_unique<eng::Engine>(std::move(options));
    ServiceOptions services;
    services.dataFolder = dir;  // the program's default: no ad provider
    InstallServices(*engine, services);
    if (beforeFirstScene) beforeFirstScene();
    ASSERT_TRUE(engine->LoadSceneNow("Consent"));
  }

  // The pointer belongs to the current engine; look objects up again after each Launch.
  eng::GameObject* At(const char* path) { return engine->FindByPath(path); }

  std::function<void()> beforeFirstScene;
};

// A push service that delivers when the test says so.
class DeliveringPush : public PushService {
 public:
  std::map<int, MessageListener> listeners;
  int next = 1;
  int SubscribeTokenReceived(TokenListener) override { return next++; }
  int SubscribeMessageReceived(MessageListener l) override {
    listeners[next] = std::move(l);
    return next++;
  }
  void Unsubscribe(int id) override { listeners.erase(id); }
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
  EXPECT_EQ(AdService::Instance(), nullptr);
  EXPECT_TRUE(GameManager::Instance().Initialized);
  EXPECT_TRUE(fs::exists(dir / "SavedGame.json"));

  // Music plays and is kept; the main menu follows after the splash's wait.
  ASSERT_NE(BgSoundController::Instance(), nullptr);
  auto* music = BgSoundController::Instance()->gameObject().GetComponent<eng::AudioSource>();
  EXPECT_TRUE(music->isPlaying());
  engine->RunFor(1.4);
  EXPECT_EQ(engine->activeSceneName(), "MySplashScreen");
  engine->RunFor(0.2);
  EXPECT_EQ(engine->activeSceneName(), "MyMainMenu");
  EXPECT_TRUE(music->isPlaying());
  // No provider: the menu is there at once, nothing stands in front of it, and the log says
  // so once rather than at every request.
  engine->RunFrames(5);
  EXPECT_FALSE(eng::Log::Contains("Show Ad Called"));
  EXPECT_FALSE(eng::Log::Contains("Hide Banner Called"));
  int told = 0;
  for (const eng::LogLine& line : eng::Log::Lines())
    told += line.text.find(GSF_AdsManager::kServiceMissing) != std::string::npos;
  EXPECT_EQ(told, 1);
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), 0);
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

class LoadingScreen : public eng::Behaviour {};

TEST_F(StartupFlow, LoadingTheRealMainMenuShowsAFullBarBeforeItAppears) {
  Launch();
  eng::GameObject& host = engine->CreateGameObject("Loader");
  auto& screen = host.AddComponent<LoadingScreen>();
  std::vector<std::string> texts;
  LoadingView view;
  view.setText = [&texts](const std::string& t) { texts.push_back(t); };
  screen.StartRoutine(LoadSceneWithProgress("MyMainMenu", view, {}));
  for (int i = 0; i < 20 && engine->activeSceneName() != "MyMainMenu"; ++i) engine->Frame();
  ASSERT_EQ(engine->activeSceneName(), "MyMainMenu");
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts.front(), "0%");
  EXPECT_EQ(texts.back(), "100%") << "the last frame before activation shows the full bar";
}

// The services object outlives the consent scene: a message that arrives in the main menu of
// a later launch is still logged, once.
TEST_F(StartupFlow, PushMessagesAreLoggedInLaterScenes) {
  Launch();
  At("ConsentScreen/Dialog/Agree")->GetComponent<eng::Button>()->Press();
  engine->Frame();
  DeliveringPush* push = nullptr;
  beforeFirstScene = [&push] {
    auto p = std::make_unique<DeliveringPush>();
    push = p.get();
    PushService::SetInstance(std::move(p));
  };
  Launch();
  engine->Frame();
  ASSERT_EQ(engine->activeSceneName(), "MySplashScreen");
  engine->RunFor(5.2);
  ASSERT_EQ(engine->activeSceneName(), "MyMainMenu");
  ASSERT_EQ(push->listeners.size(), 1u);
  eng::Log::Clear();
  push->listeners.begin()->second(PushMessage{"sender-9", "hi"});
  EXPECT_TRUE(eng::Log::Contains("Received a new message from: sender-9"));
  engine.reset();
  EXPECT_TRUE(push->listeners.empty()) << "unsubscribed when it finally goes";
  PushService::SetInstance(nullptr);
}

}  // namespace
}  // namespace game
