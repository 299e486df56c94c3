#include "vehiclekit/FollowCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/UISystem.h"
#include "vehiclekit/CarController.h"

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

namespace {

float ScreenAspect(const eng::GameObject& go) {
  if (eng::Engine* e = go.engine()) {
    const eng::Vec2 screen = e->System<eng::UISystem>().screenSize();
    if (screen.x > 0 && screen.y > 0) return screen.x / screen.y;
  }
  return 16.0f / 9.0f;
}

}  // namespace

float FollowCamera::ViewHalfTanVertical() const {
  const eng::Camera* cam = gameObject().GetComponent<eng::Camera>();
  if (cam == nullptr) return 1.0f;
  return std::tan(glm::radians(cam->FieldOfViewFor(ScreenAspect(gameObject()))) * 0.5f);
}

float FollowCamera::ViewHalfTan() const {
  if (gameObject().GetComponent<eng::Camera>() == nullptr) return 1.0f;
  return ViewHalfTanVertical() * ScreenAspect(gameObject());
}

bool FollowCamera::Upright() const {
  return ScreenAspect(gameObject()) < 1.0f;
}

FollowCamera::LookAhead FollowCamera::LookAheadFor(float speed, float topSpeed, bool airborne,
                                                   float halfTan, bool upright) const {
  LookAhead l;
  const float top = std::max(1.0f, topSpeed);
  // Boosts push past the top speed; the framing follows them a little way only.
  const float v = std::clamp(std::abs(speed), minLookShare * top, 1.3f * top);
  const float time = upright ? uprightLookAheadTime : lookAheadTime;
  const float back = upright ? uprightTrailing : trailing;
  const float ahead = v * (time + (airborne ? airLookAhead : 0.0f));
  // With the car `back` of the half-width behind the centre, the track in view ahead of
  // it is (1 + back) half-widths.
  const float halfWidth = ahead / (1.0f + back);
  const float needed = halfWidth / std::max(0.05f, halfTan);
  l.extraDistance = std::max(0.0f, needed - distance);
  l.lead = back * (distance + l.extraDistance) * halfTan;
  return l;
}

FollowCamera::LookAhead FollowCamera::WantedLook() const {
  // Without a Camera beside it the view's shape is unknown: the base framing alone.
  if (gameObject().GetComponent<eng::Camera>() == nullptr) return {};
  const eng::GameObject& t = *target_;
  const eng::Rigidbody* rb = t.GetComponent<eng::Rigidbody>();
  const CarController* car = t.GetComponent<CarController>();
  const float speed = rb != nullptr ? glm::dot(rb->velocity(), heading_) : 0.0f;
  const float top = car != nullptr ? car->settings.maxSpeed : 30.0f;
  const bool airborne = car != nullptr && !car->grounded;
  return LookAheadFor(speed, top, airborne, ViewHalfTan(), Upright());
}

float FollowCamera::TrackAheadInView() const {
  const float halfWidth = (curDistance_ + look_.extraDistance) * ViewHalfTan();
  return look_.lead + halfWidth;
}

eng::Vec3 FollowCamera::Aim() const {
  const bool viewed = gameObject().GetComponent<eng::Camera>() != nullptr;
  const float below =
      !viewed ? 0.0f : raise * (curDistance_ + look_.extraDistance) * ViewHalfTanVertical();
  return target_->transform().position() + heading_ * look_.lead +
         eng::Vec3(0, lookHeight - below, 0);
}

eng::Vec3 FollowCamera::Wanted() const {
  eng::Vec3 back = -heading_;
  eng::Vec3 dir = eng::AngleAxis(curAngle_ + orbitAngle, eng::Vec3(0, 1, 0)) * back;
  // The camera moves with its aim, so that the car sits `raise` above the centre at the
  // same viewing angle.
  return Aim() - eng::Vec3(0, lookHeight, 0) + dir * (curDistance_ + look_.extraDistance) +
         eng::Vec3(0, curHeight_, 0);
}

void FollowCamera::Snap() {
  if (!target_) return;
  curDistance_ = distance + extraDistance;
  curHeight_ = height + extraHeight;
  curAngle_ = angle - extraAngle;
  heading_ = Heading();
  look_ = WantedLook();
  transform().SetPosition(Wanted());
  transform().LookAt(Aim());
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
  const LookAhead want = WantedLook();
  const float lookEase = 1.0f - std::exp(-lookEaseRate * dt);
  look_.extraDistance += (want.extraDistance - look_.extraDistance) * lookEase;
  look_.lead += (want.lead - look_.lead) * lookEase;
  float follow = 1.0f - std::exp(-followRate * dt);
  eng::Vec3 p = transform().position();
  transform().SetPosition(p + (Wanted() - p) * follow);
  transform().LookAt(Aim());
}

}  // namespace vkit
