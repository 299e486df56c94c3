#pragma once
// What a driven vehicle throws up, drawn through particle systems on the vehicle's own
// object: dust from each wheel in the colour of the surface under it, a landing impact as
// big as the landing was hard, skid marks that fade where it brakes or slides, a flame
// from the exhausts at full speed, speed lines past it at high speed and sparks where its
// body strikes something. It only reads the vehicle (no forces, no game random source),
// so runs and replays are the same with it or without it.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fresh.h"
#include "engine/core/Math.h"

namespace eng {
class Collider;
class ParticleSystem;
class Rigidbody;
class WheelCollider;
struct Collision;
namespace data {
class Visitor;
}
}  // namespace eng
namespace vkit {
class CarController;
}

namespace game {

class VehicleEffects : public eng::Behaviour {
 public:
  float dustPerMetre = 1.2f;     // dust puffs per wheel per metre driven
  float speedLinesFrom = 24.0f;  // m/s
  float sparksFrom = 4.0f;       // impact speed, m/s

  void Start() override;
  void LateUpdate() override;
  void OnCollisionEnter(const eng::Collision& c) override;
  void Reflect(eng::data::Visitor& v);

 private:
  struct Wheel {
    eng::WheelCollider* collider;
    float dustCarry = 0, skidCarry = 0;
  };
  struct State {
    bool ready = false;
    std::vector<Wheel> wheels;
    eng::Rigidbody* body = nullptr;
    vkit::CarController* car = nullptr;
    eng::ParticleSystem *dust = nullptr, *impact = nullptr, *skid = nullptr, *sparks = nullptr,
                        *flame = nullptr, *lines = nullptr;
    float airborne = 0;   // seconds with no wheel on the ground
    float fallSpeed = 0;  // downward speed while in the air
    uint32_t rng = 0x9e3779b9u;
    eng::Collider* lastSurface = nullptr;
    eng::Vec4 lastTint{1};
  };
  eng::Fresh<State> state_;
  float Random();
  eng::Vec4 SurfaceTint(eng::Collider* surface);
};

}  // namespace game
