#pragma once
// vkit::RespawnZone: a floor of death for scenes that have no gameplay controller (the
// sandbox). It is a trigger volume laid under the track: a car that falls into it, or
// below it, is put back on its start pose at rest, and the reset key does the same at any
// time. Levels have their own dead zones and checkpoints; this is the kit's bare version.
//
// Timing: the key is read in Update and the trigger noted in its callback; the car is
// moved in the next FixedUpdate, outside the physics step.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fresh.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {
class GameObject;
class Collider;
namespace data {
class Visitor;
}
}  // namespace eng

namespace vkit {

class CarController;

class RespawnZone : public eng::Behaviour {
 public:
  eng::Ref<CarController> car;           // the car the key resets and the floor watches
  eng::Ref<eng::GameObject> spawnPoint;  // where it comes back; none: the car's start pose
  std::string resetKey = "r";            // empty: no key
  float spawnLift = 0.3f;                // metres above the spawn point, so wheels land

  // Puts the car back now (also bound as a scene operation).
  void Respawn();
  int respawns() const { return state->respawns; }

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void Reflect(eng::data::Visitor& v);

 private:
  // The lowest height of the zone's trigger: a car below it fell through.
  float FloorBottom() const;
  struct State {
    eng::Vec3 startPosition{0, 0, 0};
    eng::Quat startRotation{1, 0, 0, 0};
    bool started = false;
    bool pending = false;
    const char* why = "";
    int respawns = 0;
  };
  eng::Fresh<State> state;
};

}  // namespace vkit
