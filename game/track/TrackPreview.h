#pragma once
// TrackPreview: the sandbox for looking at a level without a car. It builds a level under
// its object and slides a "Player"-tagged probe along the track surface at a fixed distance
// per frame (so a screenshot after N frames shows the same place on any machine), firing
// the zones as the car would, with the scene's follow camera on it.
// The level and the start can be given by the environment: SKYSTUNT_PREVIEW_LEVEL
// ("island/01") and SKYSTUNT_PREVIEW_START (a distance along the track).

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fresh.h"
#include "engine/core/Ref.h"
#include "game/track/LevelLayout.h"

namespace eng {
class GameObject;
class Rigidbody;
}  // namespace eng
namespace eng::data {
class Visitor;
}

namespace game {

class TrackPreview : public eng::Behaviour {
 public:
  std::string level = "fixture/01";
  float startZ = 0;
  float speed = 14;  // units per 1/50 s frame-step, as if at 50 frames a second

  void Awake() override;
  void Update() override;
  void Reflect(eng::data::Visitor& v);

 private:
  struct State {
    bool ready = false;
    TrackLayout layout;
    float z = 0;
    float endZ = 0;
    eng::Ref<eng::GameObject> probe;
    eng::Ref<eng::Rigidbody> body;
  };
  eng::Fresh<State> state;
};

}  // namespace game
