#pragma once
// ObjectRotator: spins its object endlessly about one local axis, on unscaled time (it keeps
// turning while the game is paused).

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Fresh.h"
#include "engine/core/Math.h"

namespace eng::data {
class Visitor;
}

namespace game {

enum class Axis : std::int32_t { X = 0, Y = 1, Z = 2 };

class ObjectRotator : public eng::Behaviour {
 public:
  Axis RotateAxis = Axis::Y;
  float RotarSpeed = 90;  // degrees per second

  float rotateDegree() const { return state->rotateDegree; }

  void Start() override;
  void Update() override;
  void Reflect(eng::data::Visitor& v);

 private:
  struct State {
    float rotateDegree = 0;
    eng::Vec3 OriginalRotate{0};
  };
  eng::Fresh<State> state;
};

}  // namespace game
