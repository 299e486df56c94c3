#pragma once
// BoatManager: sails a prop round a closed loop of waypoints at 15 units a second, turning it
// toward the waypoint ahead with at most 2 degrees of nose up or down. Works in local
// positions and rotations, so the prop and its waypoints share one parent.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {
class GameObject;
namespace data {
class Visitor;
}
}  // namespace eng

namespace game {

class BoatManager : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> _Target;
  std::vector<eng::Ref<eng::GameObject>> _WayPoint;
  int _Index = 0;  // waypoint steered at

  static constexpr float kSpeed = 15.0f;
  static constexpr float kReach = 1.0f;
  static constexpr float kMaxPitch = 2.0f;  // degrees
  static constexpr float kTanMaxPitch = 0.03492077f;

  void Update() override;
  void Reflect(eng::data::Visitor& v);
};

}  // namespace game
