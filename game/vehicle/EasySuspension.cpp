#include "game/vehicle/EasySuspension.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace game {

void EasySuspension::Reflect(eng::data::Visitor& v) {
  SKY_FIELD(v, naturalFrequency);
  SKY_FIELD(v, dampingRatio);
  SKY_FIELD(v, forceShift);
  SKY_FIELD(v, setSuspensionDistance);
}

void EasySuspension::Update() {
  eng::Rigidbody* body = gameObject().GetComponent<eng::Rigidbody>();
  const float g = glm::length(eng::Physics::gravity());
  for (eng::WheelCollider* w : gameObject().GetComponentsInChildren<eng::WheelCollider>()) {
    const float m = w->sprungMass();
    if (!(m > 0.0f)) continue;  // a wheel that carries nothing has no spring to derive
    // For m = 250 and a frequency of 10, spring is 25000; with a ratio of 0.8 the damper is 1.6 *
    // sqrt(25000 * 250) = 4000.
    const float root = std::sqrt(m) * naturalFrequency;
    const float spring = root * root;
    w->settings.suspensionSpring.spring = spring;
    w->settings.suspensionSpring.damper = 2.0f * dampingRatio * std::sqrt(spring * m);
    if (body != nullptr) {
      // The wheel's height is converted into this object's space so it can be subtracted from the
      // body's centre of mass.
      const float wheelY = transform().InverseTransformPoint(w->transform().position()).y;
      w->settings.forceAppPointDistance =
          (body->centerOfMass().y - wheelY + w->settings.radius) - forceShift;
    }
    const float target = w->settings.suspensionSpring.targetPosition;
    // Both tests guard the division. With m = 250, g = 9.81, target 0.5 and spring 25000, the
    // travel is 2452.5 / 12500, about 0.196.
    if (target > 0.0f && setSuspensionDistance && spring > 0.0f)
      w->settings.suspensionDistance = m * g / (target * spring);
  }
}

}  // namespace game
