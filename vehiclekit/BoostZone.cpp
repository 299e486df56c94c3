#include "vehiclekit/BoostZone.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "vehiclekit/CarController.h"

namespace vkit {
namespace {

// The car body behind a collider, or null when the collider is not part of a car.
eng::Rigidbody* CarBody(eng::Collider& other) {
  eng::Rigidbody* body = other.attachedRigidbody();
  if (!body || !body->gameObject().GetComponent<CarController>()) return nullptr;
  return body;
}

}  // namespace

void BoostZone::OnTriggerEnter(eng::Collider& other) {
  eng::Rigidbody* body = CarBody(other);
  if (!body) return;
  // One body can enter with several colliders; a second entry would double its push.
  for (auto& r : inside_)
    if (r.get() == body) return;
  inside_.emplace_back(body);
}

void BoostZone::OnTriggerExit(eng::Collider& other) {
  eng::Rigidbody* body = CarBody(other);
  // Also drops references that have gone empty. For a collider that is no car, body is null, so
  // live entries stay.
  std::erase_if(inside_, [&](const eng::Ref<eng::Rigidbody>& r) { return !r || r.get() == body; });
}

void BoostZone::FixedUpdate() {
  for (auto& r : inside_) {
    eng::Rigidbody* body = r.get();
    if (!body) continue;
    const eng::Vec3 forward = body->transform().forward();
    // Only speed along forward counts: sliding sideways at 40 with 10 forward still gets the push
    // at a limit of 35.
    if (glm::dot(body->velocity(), forward) >= maxSpeed) continue;
    body->AddForce(forward * acceleration, eng::ForceMode::Acceleration);
  }
}

void BoostZone::Reflect(eng::data::Visitor& v) {
  SKY_FIELD(v, acceleration, {0, 200});
  SKY_FIELD(v, maxSpeed, {0, 200});
}

}  // namespace vkit
