#pragma once
// Small pieces of the menu scenes: a button's own click sound (for buttons whose handlers
// play none, silent while its source is switched off) and the main menu's free-coins offer,
// which asks for a rewarded video and pays the menu's coins reward once per video watched to
// the end.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fresh.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace eng {
class AudioSource;
class Text;
namespace data {
class Visitor;
}
}  // namespace eng

namespace game {

class GSF_MainMenu;

class ButtonSound : public eng::Behaviour {
 public:
  eng::Ref<eng::AudioSource> sound;
  void Awake() override;
  void Reflect(eng::data::Visitor& v);
};

class MenuCoinsOffer : public eng::Behaviour {
 public:
  eng::Ref<GSF_MainMenu> menu;
  int SequenceID = 5;
  eng::Ref<eng::GameObject> noVideoLabel;  // shown for a moment when no video is ready

  void Start() override;
  void OnDestroy() override;
  // Bound to the offer's button.
  void WatchVideo();

  void Reflect(eng::data::Visitor& v);

 private:
  struct State {
    int listener = 0;
    bool waiting = false;
  };
  eng::Fresh<State> state_;
};

}  // namespace game
