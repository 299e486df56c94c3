#pragma once
// ScrollerManager: puts its object back at the world position it had when it first ran,
// each time the object is activated again. An object first standing at the origin is never
// moved back (the zero vector means "not yet taken").

#include "engine/core/Component.h"
#include "engine/core/Fresh.h"
#include "engine/core/Math.h"

namespace game {

class ScrollerManager : public eng::Behaviour {
 public:
  eng::Vec3 initialPosition() const { return state->initialPosition; }

  void Start() override;
  void OnEnable() override;

 private:
  struct State {
    eng::Vec3 initialPosition{0};
  };
  eng::Fresh<State> state;
};

}  // namespace game
