#pragma once
// The settings window's ghost car row: its button flips the `ghost` preference at once and
// its on and off indicators show the preference each time the row is shown, so a change made
// elsewhere (`--ghost`) is what the panel shows when it opens.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace eng::data {
class Visitor;
}

namespace game {

class GhostSwitch : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> on, off;

  void OnEnable() override;
  void Toggle();
  void Show();
  void Reflect(eng::data::Visitor& v);
};

}  // namespace game
