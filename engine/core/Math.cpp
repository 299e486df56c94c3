#include "engine/core/Math.h"

#include <cmath>

namespace eng {
namespace {

float Wrap360(float deg) {
  float d = std::fmod(deg, 360.0f);
  if (d < 0) d += 360.0f;
  // fmod can hand back 360 - tiny; keep the range half-open.
  if (d >= 360.0f) d -= 360.0f;
  return d;
}

}  // namespace

Quat AngleAxis(float degrees, const Vec3& axis) {
  return glm::angleAxis(degrees * kDegToRad, glm::normalize(axis));
}

Quat EulerToQuat(const Vec3& d) {
  const Quat yaw = AngleAxis(d.y, Vec3(0, 1, 0));
  const Quat pitch = AngleAxis(d.x, Vec3(1, 0, 0));
  const Quat roll = AngleAxis(d.z, Vec3(0, 0, 1));
  return yaw * pitch * roll;
}

Vec3 QuatToEuler(const Quat& qIn) {
  const Quat q = glm::normalize(qIn);
  const Vec3 f = q * Vec3(0, 0, 1);
  const Vec3 r = q * Vec3(1, 0, 0);
  const Vec3 u = q * Vec3(0, 1, 0);
  float x, y, z;
  if (std::abs(f.y) > 0.99999f) {
    // Looking straight up or down: roll and yaw share an axis, put it all in yaw.
    x = f.y < 0 ? 90.0f : -90.0f;
    z = 0;
    y = std::atan2(-r.z, r.x) * kRadToDeg;
  } else {
    x = std::asin(glm::clamp(-f.y, -1.0f, 1.0f)) * kRadToDeg;
    y = std::atan2(f.x, f.z) * kRadToDeg;
    z = std::atan2(r.y, u.y) * kRadToDeg;
  }
  return {Wrap360(x), Wrap360(y), Wrap360(z)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  const float len = glm::length(forward);
  if (len < 1e-6f) return Quat(1, 0, 0, 0);
  const Vec3 z = forward / len;
  Vec3 x = glm::cross(up, z);
  if (glm::length(x) < 1e-6f) {
    // Forward is parallel to up: pick any perpendicular.
    x = glm::cross(std::abs(z.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1), z);
  }
  x = glm::normalize(x);
  const Vec3 y = glm::cross(z, x);
  glm::mat3 m(x, y, z);
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace eng
