#pragma once
// vkit::FollowCamera: moves its object to look at a target from a distance, a height and a
// viewing angle about the target's up axis, easing toward three extra offsets that the
// game sets (the trigger zones re-frame the shot with them). Side-on by default: from the
// right of the track plane, so a car driving along +Z crosses the screen left to right.
//
// Look-ahead: the camera keeps the car towards the trailing side of the screen and backs off
// with speed, so that the track the car will cover in the next `lookAheadTime` seconds (more
// in the air, where the landing must be read) is in view on the screen's own shape,
// landscape or portrait (upright, `uprightLookAheadTime` with the car further back). The framing
// speed never drops below `minLookShare` of the car's top speed, so the way ahead is still shown
// when the car starts or slows. The zones' extra offsets come on top. A follow camera with no
// Camera beside it keeps the base framing.
//
// Gameplay mode: with a follow condition handed in, the camera follows only while the
// condition is true and holds still otherwise. Runs in LateUpdate, after the car moved.

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {
class GameObject;
}
namespace eng::data {
class Visitor;
}

namespace vkit {

class FollowCamera : public eng::Behaviour {
 public:
  // Base framing.
  float distance = 16.0f;
  float height = 3.0f;
  float angle = -90.0f;  // degrees about the target's up; 0 is straight behind
  float lookHeight = 1.0f;
  // Extra framing the camera eases toward (distance, height; the angle is subtracted).
  float extraDistance = 0.0f;
  float extraHeight = 0.0f;
  float extraAngle = 0.0f;
  float easeRate = 2.0f;     // per second, toward the framing
  float followRate = 10.0f;  // per second, toward the target's place
  // Automatic orbit: AdvanceOrbit(speed) adds orbitSpeed * speed / 1000 degrees.
  float orbitSpeed = 50.0f;
  float orbitAngle = 0.0f;
  // Look-ahead.
  float lookAheadTime = 1.2f;  // seconds of track ahead kept in view at the framing speed
  float airLookAhead = 0.4f;   // more seconds while the car is off the ground
  float minLookShare = 0.6f;   // the framing speed is at least this share of the top speed
  float trailing = 0.35f;      // the car's place behind the centre, a share of half the width
  // On screens taller than wide the width is short: fitting the same seconds across would
  // leave the car a speck, so a shorter look-ahead is kept, with the car further back.
  float uprightLookAheadTime = 0.85f;
  float uprightTrailing = 0.6f;
  float lookEaseRate = 1.5f;  // per second, toward the speed's framing
  // The car's place above the centre, a share of half the height: the driving controls
  // sit along the bottom of the screen, so the track ahead is kept above them.
  float raise = 0.3f;

  // The horizontal half-width of the view one unit in front of the camera (the tangent of
  // half the horizontal field of view), from this object's Camera and the screen; 1 when
  // the object has no Camera.
  float ViewHalfTan() const;
  float ViewHalfTanVertical() const;
  // The framing wanted for a car at `speed` m/s (top speed `topSpeed`), on the ground or in
  // the air, on a wide or an upright screen: how much further than the base distance the
  // camera stands, and how far ahead of the car it aims.
  struct LookAhead {
    float extraDistance = 0, lead = 0;
  };
  LookAhead LookAheadFor(float speed, float topSpeed, bool airborne, float halfTan,
                         bool upright = false) const;
  // Whether the screen is taller than wide.
  bool Upright() const;
  // The track visible ahead of the car once the camera has settled, in units along its way.
  float TrackAheadInView() const;

  void SetTarget(eng::GameObject* target);
  eng::GameObject* target() const { return target_.get(); }
  void AdvanceOrbit(float speed) { orbitAngle += orbitSpeed * speed / 1000.0f; }
  // Gameplay mode: follow only while `condition` holds. An empty function turns it off.
  void SetFollowCondition(std::function<bool()> condition) { follow_ = std::move(condition); }
  bool gameplayMode() const { return static_cast<bool>(follow_); }

  // The framing the camera has eased to so far.
  float currentDistance() const { return curDistance_; }
  float currentHeight() const { return curHeight_; }
  float currentAngle() const { return curAngle_; }

  void LateUpdate() override;
  void Reflect(eng::data::Visitor& v);
  // Puts the camera on its framing at once (after a respawn, for example).
  void Snap();

 private:
  eng::Vec3 Heading() const;
  eng::Vec3 Wanted() const;
  eng::Vec3 Aim() const;
  LookAhead WantedLook() const;
  eng::Ref<eng::GameObject> target_;
  std::function<bool()> follow_;
  float curDistance_ = 16.0f, curHeight_ = 3.0f, curAngle_ = -90.0f;
  LookAhead look_;
  bool placed_ = false;
  eng::Vec3 heading_{0, 0, 1};
};

}  // namespace vkit
