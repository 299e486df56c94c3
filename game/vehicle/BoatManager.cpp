#include "game/vehicle/BoatManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"

namespace game {

void BoatManager::Reflect(eng::data::Visitor& v) {
  SKY_FIELD(v, _Target);
  SKY_FIELD(v, _WayPoint);
  SKY_FIELD(v, _Index);
}

void BoatManager::Update() {
  eng::GameObject* boat = _Target.get();
  if (boat == nullptr || _WayPoint.empty()) return;
  const int count = int(_WayPoint.size());
  if (_Index < 0 || _Index >= count) _Index = 0;
  eng::Transform& t = boat->transform();
  auto waypoint = [&](int i) -> eng::GameObject* { return _WayPoint[std::size_t(i)].get(); };
  if (waypoint(_Index) == nullptr) return;

  if (glm::length(t.localPosition() - waypoint(_Index)->transform().localPosition()) < kReach)
    _Index = (_Index + 1) % count;
  eng::GameObject* next = waypoint(_Index);
  if (next == nullptr) return;
  const eng::Vec3 goal = next->transform().localPosition();

  const float dt = eng::Time::deltaTime();
  const eng::Vec3 here = t.localPosition();
  const eng::Vec3 toGoal = goal - here;
  const float dist = glm::length(toGoal);
  const float step = kSpeed * dt;
  // Landing on the goal when it is within one step prevents overshoot and a division by zero; with
  // dt 0.02 a step is 0.3 units.
  t.SetLocalPosition(dist <= step || dist <= 0.0f ? goal : here + toGoal / dist * step);

  // Look toward the waypoint, never more than 2 degrees up or down.
  const eng::Vec3 p = t.localPosition();
  eng::Vec3 d = goal - p;
  const float h = std::sqrt(d.x * d.x + d.z * d.z);
  const float pitch = std::atan2(d.y, h) * eng::kRadToDeg;
  // Rebuilds the height from the level distance: with h = 10 and d.y = 3 the pitch is about 16.7
  // degrees, so d.y becomes about 0.35.
  if (std::abs(pitch) > kMaxPitch) d.y = h * (pitch > 0 ? 1.0f : -1.0f) * kTanMaxPitch;
  // After landing on the goal there is no direction left to look in.
  if (glm::length(d) < 1e-6f) return;
  const eng::Quat look = eng::LookRotation(d, {0, 1, 0});
  t.SetLocalRotation(glm::slerp(t.localRotation(), look, std::clamp(dt, 0.0f, 1.0f)));
}

}  // namespace game
