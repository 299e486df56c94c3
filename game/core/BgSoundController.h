#pragma once
// Music keeper: keeps one background-music object alive across scene changes. A second
// keeper (the music object of a scene entered later) destroys its own object.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class BgSoundController : public eng::Behaviour {
 public:
  // The current keeper, or null.
  static BgSoundController* Instance();

  void Awake() override;
  void OnDestroy() override;

 private:
  static eng::Ref<BgSoundController> instance;
};

}  // namespace game
