/*
 * Gives the button on the same object a click sound by adding a listener as the component wakes.
 */
#include "game/menus/MenuExtras.h"

#include "engine/audio/AudioSource.h"
#include "engine/data/Reflect.h"
#include "engine/ui/Selectable.h"
#include "game/menus/MenuWidgets.h"

namespace game {

void ButtonSound::Reflect(eng::data::Visitor& v) {
  v.Field("sound", sound);
}

void ButtonSound::Awake() {
  if (auto* b = gameObject().GetComponent<eng::Button>()) {
    // The listener captures its own copy of the reference, so it does not reach back into this
    // component.
    eng::Ref<eng::AudioSource> s = sound;
    b->AddListener([s] { Play(s); });
  }
}

}  // namespace game
