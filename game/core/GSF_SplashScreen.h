#pragma once
// Splash screen: loads the save file once per process, optionally starts background music
// that outlives the scene, blinks the splash picture and, after waitTime seconds of game
// time, loads the next scene at once.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/core/Scenes.h"

namespace eng {
class Image;
class AudioSource;
namespace data {
class Visitor;
}
}  // namespace eng

namespace game {

enum class BlinkType { onlyOnce = 0, inLoop = 1 };

struct SplashProperties {
  eng::Ref<eng::Image> splashImage;
  bool canBlink = false;
  BlinkType blinkType = BlinkType::onlyOnce;
  float blinkSpeed = 0;  // larger is faster; enters the delay formula
  float waitTime = 0;    // scaled seconds until nextScene loads
  Scenes nextScene = Scenes::MyMainMenu;
  bool playBgMusic = false;
  eng::Ref<eng::AudioSource> bgMusic;
  bool sameBGMInNextScene = false;

  void Reflect(eng::data::Visitor& v);
};

class GSF_SplashScreen : public eng::Behaviour {
 public:
  SplashProperties splashProps;
  float maxAlpha = 1;
  float alphaDifference = 0.015f;
  float splashDelay = 0;
  float coroutineDelay = 0;
  float maxValue = 76;

  void Awake() override;

  void InitializeGame();
  eng::Routine BlinkManager();
  eng::Routine BlinkEffect();
  eng::Routine LoadNextScene();

  void Reflect(eng::data::Visitor& v);

 private:
  void ShowAlpha();
};

}  // namespace game
