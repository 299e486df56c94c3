#pragma once
// Each wheel's suspension drawn between the wheel and the body: a damper and a coil spring
// leaning from the body down to the hub, longer as the wheel drops and squeezed as it is
// pressed up, and an arm from the hub to a pivot on the body that swings with it. Drawn from the
// poses the wheels already have, through a mesh batch on the vehicle's own object: no object is
// added and nothing moves, so runs and replays are the same with it or without it.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fresh.h"
#include "engine/core/Math.h"

namespace eng {
class MeshBatch;
class WheelCollider;
namespace data {
class Visitor;
}
}  // namespace eng

namespace game {

class SuspensionLook : public eng::Behaviour {
 public:
  float inset = 0.22f;  // metres from the wheel's centre in towards the body, along the axle
  float reach = 0.55f;  // where the strut meets the body: this many wheel radii above the
                        // wheel's centre at full compression (below the bonnet)

  void Start() override;
  void LateUpdate() override;
  void Reflect(eng::data::Visitor& v);

  // A strut from `hub` to `top` in world space, as the damper's and the spring's matrices
  // (unit meshes along +Y, centred).
  static void StrutMatrices(eng::Vec3 hub, eng::Vec3 top, eng::Mat4& damper, eng::Mat4& spring);

 private:
  struct State {
    std::vector<eng::WheelCollider*> wheels;
    eng::MeshBatch* batch = nullptr;
  };
  eng::Fresh<State> state_;
};

// Registers "vehicle/spring": a coil of five turns, unit wide and high, centred.
void RegisterSuspensionMeshes();

}  // namespace game
