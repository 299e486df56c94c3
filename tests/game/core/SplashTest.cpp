#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/DataFolder.h"
#include "engine/ui/Graphic.h"
#include "game/core/BgSoundController.h"
#include "game/core/GSF_SaveLoad.h"
#include "game/core/GSF_SplashScreen.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "nlohmann/json.hpp"
#include "tests/game/core/CoreTest.h"
#include "tests/game/core/FakeScenes.h"

namespace game {
namespace {

namespace fs = std::filesystem;

class Splash : public gametest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    MakeEngine(0.001);  // fine steps, so fades keep their timing
  }
  void MakeEngine(double frameSeconds) {
    engine.reset();
    eng::EngineOptions options;
    options.clock = eng::MakeManualClock(frameSeconds);
    options.scenes = std::make_unique<gametest::FakeScenes>(
        std::map<std::string, int>{{"MySplashScreen", 1}, {"MyMainMenu", 1}});
    engine = std::make_unique<eng::Engine>(std::move(options));
    engine->LoadSceneNow("MySplashScreen");
  }

  // Builds the splash object; `setup` adjusts the settings (or the whole component) before
  // it wakes.
  template <class F>
  GSF_SplashScreen& Start(F setup) {
    eng::GameObject& root = engine->CreateGameObject("Splash");
    root.SetActive(false);
    logo = &engine->CreateGameObject("Logo", &root.transform()).AddComponent<eng::Image>();
    music = &engine->CreateGameObject("BgMusic").AddComponent<eng::AudioSource>();
    music->clip = "music_menu";
    music->loop = true;
    music->playOnAwake = false;
    auto& splash = root.AddComponent<GSF_SplashScreen>();
    splash.splashProps.splashImage = logo;
    splash.splashProps.bgMusic = music;
    splash.splashProps.nextScene = Scenes::MyMainMenu;
    splash.splashProps.waitTime = 100;
    if constexpr (std::is_invocable_v<F, GSF_SplashScreen&>)
      setup(splash);
    else
      setup(splash.splashProps);
    root.SetActive(true);
    return splash;
  }

  eng::Image* logo = nullptr;
  eng::AudioSource* music = nullptr;
};

TEST_F(Splash, DelaysFollowTheBlinkSpeed) {
  struct Case {
    float blinkSpeed, splashDelay, coroutineDelay;
  };
  const Case cases[] = {
      {0, 0.045f, 3.42f},
      {2, 0.036031f, 3.0615f},
      {5, 0.022578f, 2.2222f},
      {11, -0.004327f, -0.5423f},  // past 10.035 every wait resumes on the next frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blinkSpeed);
    auto& s = Start([&](SplashProperties& p) { p.blinkSpeed = c.blinkSpeed; });
    EXPECT_NEAR(s.splashDelay, c.splashDelay, 1e-5);
    EXPECT_NEAR(s.coroutineDelay, c.coroutineDelay, 2e-4);
  }
}

TEST_F(Splash, StartRestoresTimeAndSoundAndLoadsTheSaveOnce) {
  eng::Time::SetTimeScale(0);
  eng::AudioListener::SetPause(true);
  Start([](SplashProperties&) {});
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_FALSE(engine->System<eng::AudioSystem>().paused());
  EXPECT_TRUE(GameManager::Instance().Initialized);
  EXPECT_TRUE(fs::exists(dir / "SavedGame.json"));

  // Coming back to the splash in the same process does not load again.
  fs::remove(dir / "SavedGame.json");
  eng::Log::Clear();
  Start([](SplashProperties&) {});
  EXPECT_FALSE(fs::exists(dir / "SavedGame.json"));
  EXPECT_FALSE(eng::Log::Contains("Successful"));
}

TEST_F(Splash, OnceBlinkFadesOutThenBackIn) {
  Start([](SplashProperties& p) {
    p.canBlink = true;
    p.blinkType = BlinkType::onlyOnce;
    p.blinkSpeed = 0;
  });
  float lowest = 1, lowestAt = 0;
  float atHalfFade = 0;
  while (eng::Time::time() < 7.2) {
    engine->Frame();
    const float a = logo->color.a;
    if (a < lowest) lowest = a, lowestAt = float(eng::Time::time());
    if (atHalfFade == 0 && eng::Time::time() >= 1.71) atHalfFade = a;
  }
  // 76 steps of 0.015 every 0.045 s: down to -0.14 at 3.42 s, back to 1 by 6.84 s (frame
  // steps stretch each wait a little).
  EXPECT_NEAR(atHalfFade, 1 - 0.015f * 38, 0.05f);
  EXPECT_NEAR(lowest, -0.14f, 0.04f);
  EXPECT_NEAR(lowestAt, 3.42f, 0.12f);
  EXPECT_NEAR(logo->color.a, 1.0f, 0.04f);
  EXPECT_EQ(logo->color.r, 1.0f);
}

TEST_F(Splash, LoopBlinkKeepsFading) {
  Start([](SplashProperties& p) {
    p.canBlink = true;
    p.blinkType = BlinkType::inLoop;
    p.blinkSpeed = 5;  // 2.22 s per fade
  });
  int turns = 0;
  float last = 1;
  bool falling = true;
  while (eng::Time::time() < 12) {
    engine->Frame();
    const float a = logo->color.a;
    if (falling && a > last + 1e-4f) falling = false, ++turns;
    if (!falling && a < last - 1e-4f) falling = true, ++turns;
    last = a;
  }
  EXPECT_GE(turns, 4);  // out, in, out, in, out within 12 s
}

TEST_F(Splash, LoopBlinkStopsAfterAHundredPairs) {
  // Past blinkSpeed 10.035 every wait is one frame: a fade takes 76 frames and the pairs of
  // fades start two frames apart, so the last fade ends 275 frames in; 99 or 101 pairs would
  // move that by two.
  Start([](SplashProperties& p) {
    p.canBlink = true;
    p.blinkType = BlinkType::inLoop;
    p.blinkSpeed = 20;
  });
  int frames = 0;
  while (engine->routineCount() > 1 && frames < 2000) {  // the scene routine stays
    engine->Frame();
    ++frames;
  }
  EXPECT_NEAR(frames, 275, 1);
}

TEST_F(Splash, NextSceneLoadsAfterTheWaitEvenMidFade) {
  Start([](SplashProperties& p) {
    p.canBlink = true;
    p.waitTime = 1.0f;  // shorter than one fade
  });
  while (engine->activeSceneName() == "MySplashScreen" && eng::Time::time() < 2) engine->Frame();
  EXPECT_EQ(engine->activeSceneName(), "MyMainMenu");
  EXPECT_NEAR(eng::Time::time(), 1.0, 0.01);
  EXPECT_EQ(engine->routineCount(), 0u);  // the blink ended with the splash
}

TEST_F(Splash, BlinkWithoutPictureIsReportedAndTheSplashGoesOn) {
  Start([](SplashProperties& p) {
    p.canBlink = true;
    p.splashImage = nullptr;
    p.waitTime = 0.5f;
  });
  EXPECT_TRUE(eng::Log::Contains("No splash image reference is assigned to blink"));
  engine->RunFor(0.6);
  EXPECT_EQ(engine->activeSceneName(), "MyMainMenu");
}

TEST_F(Splash, KeptMusicSurvivesTheSceneAndOnlyOneKeeperExists) {
  Start([](SplashProperties& p) {
    p.playBgMusic = true;
    p.sameBGMInNextScene = true;
    p.waitTime = 0.1f;
  });
  eng::AudioSource* first = music;
  EXPECT_TRUE(first->isPlaying());
  ASSERT_NE(BgSoundController::Instance(), nullptr);
  EXPECT_EQ(&BgSoundController::Instance()->gameObject(), &first->gameObject());
  engine->RunFor(0.2);
  ASSERT_EQ(engine->activeSceneName(), "MyMainMenu");
  EXPECT_EQ(engine->Find("BgMusic"), &first->gameObject());
  EXPECT_TRUE(first->isPlaying());

  // Back at a splash with its own music object: the newer one goes, the first plays on.
  engine->LoadSceneNow("MySplashScreen");
  Start([](SplashProperties& p) {
    p.playBgMusic = true;
    p.sameBGMInNextScene = true;
  });
  engine->Frame();
  auto sources = engine->FindObjectsOfType<eng::AudioSource>();
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources[0], first);
}

// The saved music setting holds from the first screen on: read from the file at the first
// splash, from the loaded profile at a later one. The music object is kept either way.
TEST_F(Splash, SavedMusicOffKeepsTheMusicSilent) {
  SaveData::Instance().isMusic = false;
  GSF_SaveLoad::SaveProgress();
  SaveData::Instance() = SaveData();
  ASSERT_TRUE(SaveData::Instance().isMusic);
  auto musicOn = [](SplashProperties& p) {
    p.playBgMusic = true;
    p.sameBGMInNextScene = true;
  };
  Start(musicOn);
  EXPECT_FALSE(SaveData::Instance().isMusic);
  EXPECT_FALSE(music->isPlaying());
  ASSERT_NE(BgSoundController::Instance(), nullptr);
  EXPECT_EQ(&BgSoundController::Instance()->gameObject(), &music->gameObject());

  eng::Destroy(music->gameObject());
  engine->Frame();
  Start(musicOn);  // loaded already: the profile in memory decides
  EXPECT_FALSE(music->isPlaying());
  SaveData::Instance().isMusic = true;
  eng::Destroy(music->gameObject());
  engine->Frame();
  Start(musicOn);
  EXPECT_TRUE(music->isPlaying());
}

TEST_F(Splash, NoMusicWhenOffOrMissing) {
  Start([](SplashProperties& p) { p.playBgMusic = false; });
  EXPECT_FALSE(music->isPlaying());
  Start([](SplashProperties& p) {
    p.playBgMusic = true;
    p.bgMusic = nullptr;
  });
  EXPECT_FALSE(music->isPlaying());
  EXPECT_EQ(BgSoundController::Instance(), nullptr);
}

// The splash as shipped: whatever the frame rate, the picture fades out completely and is
// fully back before the next scene loads. Each fade step waits at least a frame, so at low
// rates a fade runs longer than its timing says; the spacing between fades must allow it.
TEST_F(Splash, ShippedBlinkIsCompleteFrom30To144FramesASecond) {
  std::ifstream in(std::string(SKY_SOURCE_DIR) + "/content/scenes/MySplashScreen.scene.json");
  ASSERT_TRUE(in);
  const nlohmann::json scene = nlohmann::json::parse(in);
  nlohmann::json shipped;
  for (const auto& o : scene["objects"])
    for (const auto& c : o.value("components", nlohmann::json::array()))
      if (c.value("type", "") == "GSF_SplashScreen") shipped = c;
  ASSERT_TRUE(shipped.is_object()) << "no splash component in the scene";
  const auto& props = shipped["splashProps"];
  ASSERT_EQ(props.value("blinkType", ""), "onlyOnce");
  const float waitTime = props.value("waitTime", 0.0f);

  for (int fps : {30, 40, 50, 60, 75, 90, 120, 144}) {
    SCOPED_TRACE(std::to_string(fps) + " frames a second");
    MakeEngine(1.0 / fps);
    Start([&](GSF_SplashScreen& s) {
      s.splashProps.canBlink = true;
      s.splashProps.blinkType = BlinkType::onlyOnce;
      s.splashProps.blinkSpeed = props.value("blinkSpeed", 0.0f);
      s.splashProps.waitTime = waitTime;
      s.alphaDifference = shipped.value("alphaDifference", s.alphaDifference);
      s.maxValue = shipped.value("maxValue", s.maxValue);
    });
    float lowest = 1, backAt = -1;
    bool hidden = false, rose = false;
    float last = 1;
    while (engine->activeSceneName() == "MySplashScreen" && eng::Time::time() < waitTime + 1) {
      engine->Frame();
      if (engine->activeSceneName() != "MySplashScreen") break;
      const float a = logo->color.a;
      lowest = std::min(lowest, a);
      if (a <= 0) hidden = true;
      if (!hidden && a > last + 1e-4f) rose = true;  // faded back in before it was gone
      if (hidden && backAt < 0 && a >= 0.999f) backAt = float(eng::Time::time());
      last = a;
    }
    EXPECT_TRUE(hidden) << "lowest opacity " << lowest;
    EXPECT_FALSE(rose);
    EXPECT_GT(backAt, 0.0f) << "never fully back";
    EXPECT_LT(backAt, waitTime) << "still fading when the next scene loads";
  }
}

}  // namespace
}  // namespace game
