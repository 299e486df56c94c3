#pragma once
// A button's own click sound, for buttons of the menu scenes whose handlers play none;
// silent while its source is switched off.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace eng {
class AudioSource;
namespace data {
class Visitor;
}
}  // namespace eng

namespace game {

class ButtonSound : public eng::Behaviour {
 public:
  eng::Ref<eng::AudioSource> sound;
  void Awake() override;
  void Reflect(eng::data::Visitor& v);
};

}  // namespace game
