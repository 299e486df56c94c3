#include "vehiclekit/FollowCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace vkit {

void FollowCamera::SetTarget(eng::GameObject* target) {
  target_.Reset(target);
  placed_ = false;
}

// The target's heading in the horizontal plane, from its right axis: a car that pitches
// through a loop keeps its heading, so the camera stays on the same side of the track.
eng::Vec3 FollowCamera::Heading() const {
  eng::Vec3 right = target_->transform().right();
  right.y = 0.0f;
  float len = glm::length(right);
  if (len < 1e-3f) return heading_;
  right /= len;
  return glm::cross(right, eng::Vec3(0, 1, 0));
}

eng::Vec3 FollowCamera::Wanted() const {
  eng::Vec3 back = -heading_;
  eng::Vec3 dir = eng::AngleAxis(curAngle_ + orbitAngle, eng::Vec3(0, 1, 0)) * back;
  return target_->transform().position() + dir * curDistance_ + eng::Vec3(0, curHeight_, 0);
}

void FollowCamera::Snap() {
  if (!target_) return;
  curDistance_ = distance + extraDistance;
  curHeight_ = height + extraHeight;
  curAngle_ = angle - extraAngle;
  heading_ = Heading();
  transform().SetPosition(Wanted());
  transform().LookAt(target_->transform().position() + eng::Vec3(0, lookHeight, 0));
  placed_ = true;
}

void FollowCamera::LateUpdate() {
  if (!target_) return;
  if (follow_ && !follow_()) return;  // gameplay mode: hold still
  if (!placed_) {
    Snap();
    return;
  }
  float dt = eng::Time::deltaTime();
  float ease = 1.0f - std::exp(-easeRate * dt);
  curDistance_ += (distance + extraDistance - curDistance_) * ease;
  curHeight_ += (height + extraHeight - curHeight_) * ease;
  curAngle_ += (angle - extraAngle - curAngle_) * ease;
  heading_ = Heading();
  float follow = 1.0f - std::exp(-followRate * dt);
  eng::Vec3 p = transform().position();
  transform().SetPosition(p + (Wanted() - p) * follow);
  transform().LookAt(target_->transform().position() + eng::Vec3(0, lookHeight, 0));
}

}  // namespace vkit
