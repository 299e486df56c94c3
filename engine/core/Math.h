#pragma once
// Maths types of the engine: glm vectors and quaternions with a left-handed frame.
// +X right, +Y up, +Z forward. Angles at the API are degrees.
//
// Euler angles (x, y, z) turn about Z first, then X, then Y:
//   q = yaw(y) * pitch(x) * roll(z)
// so a pitch of +x tips the nose (+Z) down toward -Y, a yaw of +y turns +Z toward +X.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr float kDegToRad = 0.017453292519943295f;
inline constexpr float kRadToDeg = 57.29577951308232f;

// Rotation from Euler angles in degrees, in the engine's order (see above).
Quat EulerToQuat(const Vec3& degrees);
// Euler angles in degrees, each in [0, 360), such that EulerToQuat gives back q.
Vec3 QuatToEuler(const Quat& q);
// Rotation of `degrees` about `axis` (left-handed: positive turns Z toward X about +Y).
Quat AngleAxis(float degrees, const Vec3& axis);
// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));

}  // namespace eng
