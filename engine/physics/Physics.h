#pragma once
// eng::Physics: queries and settings of the current scene's physics world.
// Ray and line casts return the closest hit on the layers of the mask; they hit trigger
// colliders too unless told otherwise.

#include <cstdint>
#include <limits>

#include "engine/core/Math.h"

namespace eng {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
  float distance = 0.0f;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  Transform* transform = nullptr;
};

enum class QueryTriggerInteraction { Collide, Ignore };

class Physics {
 public:
  // Every layer except "Ignore Raycast" (2).
  static constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << 2);
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit = nullptr,
                      float maxDistance = kInfinity,
                      std::uint32_t layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
  static bool Linecast(const Vec3& start, const Vec3& end, RaycastHit* hit = nullptr,
                       std::uint32_t layerMask = kDefaultRaycastLayers,
                       QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);

  static Vec3 gravity();
  static void SetGravity(const Vec3& g);
};

}  // namespace eng
