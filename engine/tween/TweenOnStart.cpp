#include "engine/tween/TweenOnStart.h"

#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"

namespace eng {

tween::Args TweenOnStart::args() const {
  const char* loop = loopType == tween::LoopType::Loop       ? "loop"
                     : loopType == tween::LoopType::PingPong ? "pingPong"
                                                             : "none";
  // All three axes are passed, so a zero counts as a value: MoveTo with (0, 5, 0) also drives x
  // and z to 0, and ScaleBy needs 1 on an axis that should keep its size.
  return tween::Args{
      {"x", amount.x},    {"y", amount.y},      {"z", amount.z},
      {"time", time},     {"delay", delay},     {"easetype", easeType},
      {"looptype", loop}, {"islocal", isLocal}, {"ignoretimescale", ignoreTimeScale}};
}

void TweenOnStart::Start() {
  const tween::Args a = args();
  GameObject& go = gameObject();
  switch (action) {
    case Action::MoveBy:
      tween::MoveBy(go, a);
      break;
    case Action::MoveTo:
      tween::MoveTo(go, a);
      break;
    case Action::RotateBy:
      tween::RotateBy(go, a);
      break;
    case Action::RotateTo:
      tween::RotateTo(go, a);
      break;
    case Action::ScaleBy:
      tween::ScaleBy(go, a);
      break;
    case Action::ScaleTo:
      tween::ScaleTo(go, a);
      break;
  }
}

void TweenOnStart::Reflect(data::Visitor& v) {
  SKY_FIELD(v, action);
  SKY_FIELD(v, amount);
  SKY_FIELD(v, time, {0, 3600});
  SKY_FIELD(v, delay, {0, 3600});
  SKY_FIELD(v, easeType);
  SKY_FIELD(v, loopType);
  SKY_FIELD(v, isLocal);
  SKY_FIELD(v, ignoreTimeScale);
}

}  // namespace eng
