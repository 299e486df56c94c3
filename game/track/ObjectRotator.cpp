#include "game/track/ObjectRotator.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"

namespace game {

void ObjectRotator::Reflect(eng::data::Visitor& v) {
  SKY_FIELD(v, RotateAxis);
  SKY_FIELD(v, RotarSpeed);
}

void ObjectRotator::Start() {
  state->OriginalRotate = transform().localEulerAngles();
}

void ObjectRotator::Update() {
  State& s = *state;
  // fmod keeps the dividend's sign: a negative speed runs through (-360, 0].
  s.rotateDegree = std::fmod(s.rotateDegree + RotarSpeed * eng::Time::unscaledDeltaTime(), 360.0f);
  const eng::Vec3 o = s.OriginalRotate;
  eng::Vec3 e;
  switch (RotateAxis) {
    case Axis::Y:
      e = {o.x, s.rotateDegree, o.z};
      break;
    case Axis::Z:
      e = {o.x, o.y, s.rotateDegree};
      break;
    default:
      e = {s.rotateDegree, o.y, o.z};
      break;
  }
  transform().SetLocalEulerAngles(e);
}

}  // namespace game
