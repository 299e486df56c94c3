#include "game/core/GSF_SplashScreen.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "engine/ui/Graphic.h"
#include "game/core/BgSoundController.h"
#include "game/core/GSF_SaveLoad.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"

namespace game {

void SplashProperties::Reflect(eng::data::Visitor& v) {
  v.Field("splashImage", splashImage);
  v.Field("canBlink", canBlink);
  v.Field("blinkType", blinkType);
  v.Field("blinkSpeed", blinkSpeed);
  v.Field("waitTime", waitTime);
  v.Field("nextScene", nextScene);
  v.Field("playBgMusic", playBgMusic);
  v.Field("bgMusic", bgMusic);
  v.Field("sameBGMInNextScene", sameBGMInNextScene);
}

void GSF_SplashScreen::Reflect(eng::data::Visitor& v) {
  v.Field("splashProps", splashProps);
  v.Field("maxAlpha", maxAlpha);
  v.Field("alphaDifference", alphaDifference);
  v.Field("maxValue", maxValue);
}

void GSF_SplashScreen::Awake() {
  // A previous scene may have left the game frozen and the sound paused.
  eng::Time::SetTimeScale(1);
  eng::AudioListener::SetPause(false);

  // The save is read first: its music setting decides whether the music starts. Music kept
  // silent is still kept, so turning music on in a menu plays it.
  if (!GameManager::Instance().Initialized) InitializeGame();

  SplashProperties& p = splashProps;
  if (p.playBgMusic && p.bgMusic) {
    if (SaveData::Instance().isMusic) p.bgMusic->Play();
    if (p.sameBGMInNextScene) {
      eng::GameObject& music = p.bgMusic->gameObject();
      BgSoundController* keeper = music.GetComponent<BgSoundController>();
      // The keeper carries the music object across scene loads. If another keeper is already
      // alive, the new one's Awake destroys this music object and the older music stays.
      if (!keeper) keeper = &music.AddComponent<BgSoundController>();
      keeper->SetEnabled(true);
    }
  }

  // Both delays are computed before any fade flips alphaDifference, since a negative one would
  // make them negative. With the defaults the step delay is 3 * 0.015 = 0.045 s and a fade takes
  // 0.045 * 76 = 3.42 s. The step delay stays positive only while blinkSpeed is below 669 *
  // alphaDifference, about 10.
  splashDelay = 3 * alphaDifference - p.blinkSpeed / 223;
  coroutineDelay = splashDelay * (maxValue + p.blinkSpeed / 223 * 1000);

  if (p.canBlink) {
    if (p.splashImage)
      StartRoutine(BlinkManager());
    else
      eng::Log::Info("No splash image reference is assigned to blink");
  }
  // Runs whether or not the picture blinks, so the scene changes after waitTime even if the fades
  // have not finished.
  StartRoutine(LoadNextScene());
}

void GSF_SplashScreen::InitializeGame() {
  GSF_SaveLoad::LoadProgress();
  // The flag lives in the process-wide GameManager, so a later splash screen does not read the
  // file over the live record.
  GameManager::Instance().Initialized = true;
}

void GSF_SplashScreen::ShowAlpha() {
  // Outside 0..1 is passed on as it is; the renderer shows it as transparent or opaque.
  if (eng::Image* image = splashProps.splashImage.get())
    image->color = eng::Color{1, 1, 1, maxAlpha};
}

eng::Routine GSF_SplashScreen::BlinkEffect() {
  // Steps are kept on their schedule: a step delay shorter than a frame is caught up on the
  // next frame rather than costing a frame each, so a fade lasts its 76 delays at any frame
  // rate. A delay of zero or less still takes a frame per step.
  double due = eng::Time::time();
  for (int step = 0; step < maxValue; ++step) {
    maxAlpha -= alphaDifference;
    ShowAlpha();
    if (splashDelay <= 0) {
      co_await eng::WaitForSeconds(splashDelay);
      continue;
    }
    due += splashDelay;
    const double wait = due - eng::Time::time();
    if (wait > 0) co_await eng::WaitForSeconds(float(wait));
  }
}

eng::Routine GSF_SplashScreen::BlinkManager() {
  switch (splashProps.blinkType) {
    case BlinkType::onlyOnce:
      StartRoutine(BlinkEffect());
      co_await eng::WaitForSeconds(coroutineDelay);
      // BlinkEffect reads alphaDifference at each step, so the flip has to wait until the first
      // fade is over, or that fade would turn round midway.
      alphaDifference = -alphaDifference;
      StartRoutine(BlinkEffect());
      break;
    case BlinkType::inLoop: {
      int pairs = 0;
      StartRoutine(BlinkEffect());
      co_await eng::WaitForSeconds(coroutineDelay);
      while (true) {
        // By default 76 steps of 0.015 take the alpha from 1 to about -0.14; the reset starts the
        // fade-in from exactly 0.
        maxAlpha = 0;
        alphaDifference = -alphaDifference;
        StartRoutine(BlinkEffect());
        co_await eng::WaitForSeconds(coroutineDelay);
        alphaDifference = -alphaDifference;
        maxAlpha = 1;
        // One pair is a fade-out and a fade-in, and the first fade-out started before the loop, so
        // blinking ends after 100 pairs with the picture faded in.
        if (++pairs >= 100) break;
        StartRoutine(BlinkEffect());
        co_await eng::WaitForSeconds(coroutineDelay);
      }
      break;
    }
    default:
      break;  // any other value: no blinking
  }
}

eng::Routine GSF_SplashScreen::LoadNextScene() {
  co_await eng::WaitForSeconds(splashProps.waitTime);
  eng::SceneManager::LoadScene(std::string(SceneName(splashProps.nextScene)));
}

}  // namespace game
