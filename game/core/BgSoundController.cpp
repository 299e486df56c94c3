#include "game/core/BgSoundController.h"

#include "engine/core/Engine.h"

namespace game {

eng::Ref<BgSoundController> BgSoundController::instance;

BgSoundController* BgSoundController::Instance() {
  return instance.get();
}

void BgSoundController::Awake() {
  if (instance && instance.get() != this) {
    eng::Destroy(gameObject());  // the newer music object goes; the playing one stays
    return;
  }
  instance = this;
  eng::DontDestroyOnLoad(gameObject());
}

void BgSoundController::OnDestroy() {
  if (instance.get() == this) instance.Reset();
}

}  // namespace game
