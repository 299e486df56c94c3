#pragma once
// Texts shown both with keys and on touch screens name the on-screen controls and give their
// keys, "the gas pedal (or Up / W)", or name only the keys, "hold Q / E". On a touch screen
// there are no keys: TextForTouch drops the bracketed key names and puts the control's name
// in place of a bare one. Other brackets and words are kept.
#include <string>

#include "engine/core/Component.h"

namespace game {

std::string TextForTouch(std::string text);

// Marks a Text (on the same object) written so: on a touch screen it is given TextForTouch
// when it first comes up.
class TouchText : public eng::Behaviour {
 public:
  void Awake() override;
};

}  // namespace game
