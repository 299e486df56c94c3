#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "game/core/SceneLoading.h"
#include "game/services/GSF_AdsManager.h"
#include "tests/game/GameTest.h"
#include "tests/game/core/FakeScenes.h"
#include "tests/game/core/SimpleRecordingAds.h"

namespace game {
namespace {

using gametest::SimpleRecordingAds;

// A screen stand-in that owns the routine, as each screen's LoadScene does.
class Screen : public eng::Behaviour {};

struct Shown {
  std::vector<std::string> texts;
  std::vector<float> fills;
};

LoadingView ViewInto(Shown& shown, bool follows, eng::GameObject* panel = nullptr) {
  LoadingView v;
  v.panel = panel;
  v.setText = [&shown](const std::string& t) { shown.texts.push_back(t); };
  v.setFill = [&shown](float f) { shown.fills.push_back(f); };
  v.fillFollowsProgress = follows;
  return v;
}

class SceneLoadingTest : public gametest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    eng::EngineOptions options;
    options.scenes = std::make_unique<gametest::FakeScenes>(
        std::map<std::string, int>{{"Start", 1}, {"Target", 8}});
    options.loadUnitsPerFrame = 2;  // four frames of progress
    engine = std::make_unique<eng::Engine>(std::move(options));
    ASSERT_TRUE(engine->LoadSceneNow("Start"));
    screenObject = &engine->CreateGameObject("Screen");
    screen = &screenObject->AddComponent<Screen>();
  }
  eng::GameObject* screenObject = nullptr;
  Screen* screen = nullptr;
};

TEST(LoadProgress, TextIsTheWholePercentAndCompleteFromPointNine) {
  EXPECT_EQ(LoadProgressText(0.456f), "45%");
  EXPECT_EQ(LoadProgressText(0.0f), "0%");
  EXPECT_EQ(LoadProgressText(0.899f), "89%");

  Shown shown;
  ShowLoadProgress(ViewInto(shown, false), 0.456f);
  EXPECT_EQ(shown.texts.back(), "45%");
  EXPECT_TRUE(shown.fills.empty());  // this bar fills only at the end
  ShowLoadProgress(ViewInto(shown, true), 0.456f);
  EXPECT_FLOAT_EQ(shown.fills.back(), 0.456f);
  ShowLoadProgress(ViewInto(shown, false), 0.9f);  // not activated yet, shown as complete
  EXPECT_EQ(shown.texts.back(), "100%");
  EXPECT_FLOAT_EQ(shown.fills.back(), 1.0f);

  LoadingView none;  // missing widgets are skipped
  ShowLoadProgress(none, 0.5f);
}

TEST_F(SceneLoadingTest, PanelWidgetsShowTheProgress) {
  eng::GameObject& panel = engine->CreateGameObject("LoadingPanel");
  auto& text = engine->CreateGameObject("Progress", &panel.transform()).AddComponent<eng::Text>();
  auto& bar = engine->CreateGameObject("Bar", &panel.transform()).AddComponent<eng::Image>();
  bar.SetFillAmount(0);
  const LoadingView onlyAtEnd = LoadingPanel(&panel, &text, &bar, false);
  ShowLoadProgress(onlyAtEnd, 0.456f);
  EXPECT_EQ(text.text, "45%");
  EXPECT_EQ(bar.fillAmount(), 0.0f);
  ShowLoadProgress(onlyAtEnd, 0.9f);
  EXPECT_EQ(text.text, "100%");
  EXPECT_EQ(bar.fillAmount(), 1.0f);
  ShowLoadProgress(LoadingPanel(&panel, &text, &bar, true), 0.25f);
  EXPECT_EQ(bar.fillAmount(), 0.25f);

  // A widget destroyed while the routine runs is skipped.
  const LoadingView view = LoadingPanel(&panel, &text, &bar, true);
  engine->Destroy(text.gameObject());
  engine->Frame();
  ShowLoadProgress(view, 0.5f);
  EXPECT_EQ(bar.fillAmount(), 0.5f);
}

TEST_F(SceneLoadingTest, ProgressIsShownEveryFrameUntilTheSceneIsReplaced) {
  Shown shown;
  screen->StartRoutine(LoadSceneWithProgress("Target", ViewInto(shown, true), {}));
  // The first text is written in the same step, before any load work.
  ASSERT_EQ(shown.texts.size(), 1u);
  EXPECT_EQ(shown.texts[0], "0%");
  for (int i = 0; i < 10 && engine->activeSceneName() != "Target"; ++i) engine->Frame();
  EXPECT_EQ(engine->activeSceneName(), "Target");
  // Routines run before the frame's load slice, so each frame shows the previous slice's
  // progress; the finished build is held at 0.9 for a frame, shown as complete.
  EXPECT_EQ(shown.texts, (std::vector<std::string>{"0%", "0%", "22%", "45%", "67%", "100%"}));
  EXPECT_FLOAT_EQ(shown.fills.back(), 1.0f);
  EXPECT_EQ(engine->routineCount(), 0u);  // the routine ended with the old scene
}

TEST_F(SceneLoadingTest, InterstitialLeadInAsksFirstAndLoadsThreeSecondsLater) {
  // No ad service: the request is dropped (the log says so), and the 3 s still pass.
  Shown shown;
  screen->StartRoutine(
      LoadSceneWithProgress("Target", ViewInto(shown, false), LeadInInterstitial(true, 42)));
  EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Info, GSF_AdsManager::kServiceMissing));
  eng::Log::Clear();

  auto fake = std::make_unique<SimpleRecordingAds>();
  SimpleRecordingAds* ads = fake.get();
  AdService::SetInstance(std::move(fake));
  Shown second;
  screen->StopAllRoutines();
  const double start = eng::Time::time();
  screen->StartRoutine(
      LoadSceneWithProgress("Target", ViewInto(second, false), LeadInInterstitial(true, 42)));
  EXPECT_EQ(ads->interstitials, std::vector<int>{42});
  EXPECT_TRUE(
      eng::Log::Contains("Show Ad Called ----------> Sequence ID : 42 | Scene : Loading Screen"));
  while (second.texts.empty() && eng::Time::time() - start < 5) engine->Frame();
  ASSERT_FALSE(second.texts.empty());
  EXPECT_NEAR(eng::Time::time() - start, 3.0, 0.021);
  AdService::SetInstance(nullptr);

  // Without the flag: no request, the load starts at once.
  Shown third;
  screen->StartRoutine(
      LoadSceneWithProgress("Target", ViewInto(third, false), LeadInInterstitial(false, 42)));
  EXPECT_EQ(third.texts.size(), 1u);
}

TEST_F(SceneLoadingTest, RealTimeLeadInElapsesWhileTimeIsFrozen) {
  eng::Time::SetTimeScale(0);  // gameplay retry while paused
  Shown shown;
  screen->StartRoutine(LoadSceneWithProgress("Target", ViewInto(shown, true), LeadInRealTime()));
  engine->RunFor(0.9);
  EXPECT_TRUE(shown.texts.empty());
  engine->RunFor(0.2);
  EXPECT_FALSE(shown.texts.empty());
  engine->RunFrames(6);
  EXPECT_EQ(engine->activeSceneName(), "Target");
}

TEST_F(SceneLoadingTest, SoundLeadInPlaysAndLoadsAtOnce) {
  auto& sfx = engine->CreateGameObject("NextSfx").AddComponent<eng::AudioSource>();
  sfx.clip = "click";
  sfx.playOnAwake = false;
  Shown shown;
  screen->StartRoutine(LoadSceneWithProgress("Target", ViewInto(shown, true), LeadInSound(&sfx)));
  EXPECT_EQ(sfx.playCount(), 1);
  EXPECT_EQ(shown.texts.size(), 1u);  // the load began in the same step
}

TEST_F(SceneLoadingTest, RefusedLoadHidesThePanelAndKeepsTheScene) {
  eng::GameObject& panel = engine->CreateGameObject("LoadingPanel");
  Shown shown;
  screen->StartRoutine(LoadSceneWithProgress("NoSuchScene", ViewInto(shown, false, &panel), {}));
  engine->Frame();
  EXPECT_EQ(engine->activeSceneName(), "Start");
  EXPECT_FALSE(panel.activeSelf());
  EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "NoSuchScene"));
}

}  // namespace
}  // namespace game
