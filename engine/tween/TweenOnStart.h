#pragma once
// eng::TweenOnStart: a tween written into a scene file. When its object starts, it runs one
// move, rotate or scale tween with the settings below (the same names the code passes), so
// moving track pieces and bobbing props need no code of their own.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace eng {

namespace data {
class Visitor;
}

class TweenOnStart : public Behaviour {
 public:
  enum class Action { MoveBy, MoveTo, RotateBy, RotateTo, ScaleBy, ScaleTo };

  Action action = Action::MoveBy;
  Vec3 amount{0, 0, 0};  // x, y, z: the offset for "By", the target for "To"
  float time = 1;
  float delay = 0;
  std::string easeType = "linear";
  tween::LoopType loopType = tween::LoopType::PingPong;
  bool isLocal = true;
  bool ignoreTimeScale = false;

  void Start() override;
  void Reflect(data::Visitor& v);
  // The settings table this component hands to the tween library.
  tween::Args args() const;
};

}  // namespace eng
