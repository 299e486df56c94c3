/*
 * Follows a vehicle with a damped rig, adding tilt from sideways speed, a shake after collisions
 * and a pull-in when something blocks the view. Update keeps hold of the target, reads its local
 * velocity and eases the field of view; LateUpdate uses that velocity to place the rig and runs
 * Occlude last. Collision writes offsets into the shared run state, which LateUpdate lets decay.
 * Spawn handlers sit in one static list and are called when a camera is enabled.
 */
#include "game/vehicle/CarCamera.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderComponents.h"
#include "game/vehicle/CarManager.h"
#include "vehiclekit/CarController.h"

namespace game {
namespace {

struct SpawnSubscribers {
  int next = 1;
  std::map<int, CarCamera::SpawnHandler> handlers;  // in subscription order
};

// Built on first use, so handlers can be subscribed during static initialisation without depending
// on its order.
SpawnSubscribers& Spawned() {
  static SpawnSubscribers s;
  return s;
}

float Lerp(float a, float b, float t) {
  return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}
eng::Vec3 Lerp(const eng::Vec3& a, const eng::Vec3& b, float t) {
  return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

constexpr float kImpactThreshold = 5.0f;
constexpr float kWallGap = 0.2f;

}  // namespace

// Blends the components linearly and normalises. Since q and -q are the same rotation, b is
// negated when the dot product is negative, which keeps the blend on the shorter way round.
eng::Quat CarCamera::Lerp(const eng::Quat& a, const eng::Quat& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  const eng::Quat c = glm::dot(a, b) < 0.0f ? -b : b;
  eng::Quat q(a.w + (c.w - a.w) * t, a.x + (c.x - a.x) * t, a.y + (c.y - a.y) * t,
              a.z + (c.z - a.z) * t);
  return glm::normalize(q);
}

void CarCamera::Reflect(eng::data::Visitor& v) {
  v.Field("isRendering", isRendering);
  v.Field("playerCar", playerCar);
  v.Field("pivot", pivot);
  v.Field("useOcclusion", useOcclusion);
  v.LayerMask("occlusionLayerMask", occlusionLayerMask);
  v.Field("TPSDistance", TPSDistance);
  v.Field("TPSHeight", TPSHeight);
  v.Field("TPSRotationDamping", TPSRotationDamping);
  v.Field("TPSTiltMaximum", TPSTiltMaximum);
  v.Field("TPSTiltMultiplier", TPSTiltMultiplier);
  v.Field("TPSYawAngle", TPSYawAngle);
  v.Field("TPSPitchAngle", TPSPitchAngle);
  v.Field("TPSOffsetX", TPSOffsetX);
  v.Field("TPSOffsetY", TPSOffsetY);
  v.Field("TPSMinimumFOV", TPSMinimumFOV);
}

int CarCamera::SubscribeCameraSpawned(SpawnHandler handler) {
  SpawnSubscribers& s = Spawned();
  const int id = s.next++;
  s.handlers.emplace(id, std::move(handler));
  return id;
}

void CarCamera::UnsubscribeCameraSpawned(int handle) {
  Spawned().handlers.erase(handle);
}

void CarCamera::Awake() {
  run->thisCam.Reset(gameObject().GetComponentInChildren<eng::Camera>(true));
}

void CarCamera::OnEnable() {
  // Copy first: a handler may subscribe or unsubscribe.
  std::vector<SpawnHandler> handlers;
  for (auto& [id, h] : Spawned().handlers) handlers.push_back(h);
  for (auto& h : handlers)
    if (h) h(gameObject());
  // The handle test prevents a double subscription. The lambda holds this object's pointer, so
  // OnDisable has to unsubscribe it.
  if (run->collisionHandle == 0)
    run->collisionHandle = vkit::CarController::SubscribePlayerCollision(
        [this](vkit::CarController& c, const eng::Collision& col) { OnPlayerCollision(c, col); });
}

void CarCamera::OnDisable() {
  if (run->collisionHandle != 0)
    vkit::CarController::UnsubscribePlayerCollision(run->collisionHandle);
  run->collisionHandle = 0;
}

void CarCamera::SetTarget(eng::GameObject* player) {
  playerCar.Reset(player != nullptr ? player->GetComponent<CarManager>() : nullptr);
  AcquireTarget();
}

// With no car set, Update calls AcquireTarget each frame, which returns at once until a new target
// is given.
void CarCamera::RemoveTarget() {
  transform().SetParent(nullptr);
  playerCar.Reset();
  run->playerRigid.Reset();
}

void CarCamera::AcquireTarget() {
  CarManager* car = playerCar.get();
  if (car == nullptr) return;
  run->playerRigid.Reset(car->gameObject().GetComponent<eng::Rigidbody>());
  ResetRig();
  const eng::Transform& t = car->transform();
  // The rig starts at the vehicle itself, pitched 10 degrees; LateUpdate then moves it out to the
  // follow distance.
  transform().SetPositionAndRotation(t.position(), t.rotation() * eng::AngleAxis(10.0f, {1, 0, 0}));
}

void CarCamera::ResetRig() {
  State& s = *run;
  s.TPSTiltAngle = 0;
  s.collisionPos = {0, 0, 0};
  s.collisionRot = eng::Quat(1, 0, 0, 0);
  if (eng::Camera* cam = s.thisCam.get()) {
    // The engine's cameras are all perspective.
    cam->transform().SetLocalPosition({0, 0, 0});
    cam->transform().SetLocalRotation(eng::Quat(1, 0, 0, 0));
  }
  if (eng::GameObject* p = pivot.get()) {
    p->transform().SetLocalPosition(s.collisionPos);
    p->transform().SetLocalRotation(s.collisionRot);
  }
  transform().SetParent(nullptr);
  s.targetFieldOfView = TPSMinimumFOV;
}

void CarCamera::Update() {
  State& s = *run;
  eng::Camera* cam = s.thisCam.get();
  if (!isRendering) {
    // Only the camera's object is switched off. It has to be a child, because with this object
    // inactive Update would not run to switch it on again.
    if (cam != nullptr && cam->gameObject().activeSelf()) cam->gameObject().SetActive(false);
    return;
  }
  if (cam != nullptr && !cam->gameObject().activeSelf()) cam->gameObject().SetActive(true);
  if (!playerCar || !s.playerRigid) {
    AcquireTarget();
    return;
  }
  s.playerVelocity = playerCar->transform().InverseTransformDirection(s.playerRigid->velocity());
  const float dt = eng::Time::deltaTime();
  // The phase of the field-of-view swing falls by 5 a second, so its cap of 10 runs out in about 2
  // s.
  if (s.index > 0) s.index -= 5.0f * dt;
  if (cam != nullptr)
    cam->fieldOfView = game::Lerp(cam->fieldOfView, s.targetFieldOfView, 5.0f * dt);
}

void CarCamera::LateUpdate() {
  State& s = *run;
  CarManager* car = playerCar.get();
  eng::Rigidbody* rb = s.playerRigid.get();
  if (car == nullptr || rb == nullptr || !car->gameObject().activeSelf()) return;
  // A blown-up vehicle waits out of the play area: the rig stays on its wreck's place.
  if (car->canBlast()) return;
  const float dt = eng::Time::deltaTime();
  const eng::Transform& vt = car->transform();
  const eng::Vec3 vehicle = vt.position();

  // The rig stands opposite this rotation's forward: 180 degrees puts it on the vehicle's +Z side,
  // -70 mostly on its +X side.
  const float yaw = car->direction == 1 ? -70.0f : 180.0f;
  s.wantedRotation = vt.rotation() * eng::AngleAxis(yaw, {0, 1, 0});
  // In the first second the rotation is taken directly, so the rig does not swing in from its
  // initial value. After that the exponential share keeps damping even across frame rates: damping
  // 5 at dt 0.02 closes about 9.5% of the gap.
  if (eng::Time::time() > 1.0)
    s.currentRotation =
        Lerp(s.currentRotation, s.wantedRotation, 1.0f - std::exp(-TPSRotationDamping * dt));
  else
    s.currentRotation = s.wantedRotation;

  // Tilt is opposite in sign to the sideways speed: 10 gives -0.2 * TPSTiltMaximum before the
  // multiplier, and 50 or more gives the full amount.
  const float side = s.playerVelocity.x;
  s.TPSTiltAngle =
      game::Lerp(0.0f, TPSTiltMaximum * std::clamp(-side, -1.0f, 1.0f), std::abs(side) / 50.0f) *
      TPSTiltMultiplier;

  const float kmh = glm::length(rb->velocity()) * 3.6f;
  // Distance and height shrink together with speed: 87.5% at 50 km/h, 75% from 100 km/h on.
  const float f = game::Lerp(1.0f, 0.75f, kmh / 100.0f);
  s.targetPosition = vehicle - (s.currentRotation * eng::Vec3(0, 0, 1)) * (TPSDistance * f) +
                     eng::Vec3(0, 1, 0) * (TPSHeight * f);
  eng::Transform& rig = transform();
  rig.SetPosition(s.targetPosition);
  rig.LookAt(vehicle + vt.forward());
  // Offset after LookAt, so the view shifts sideways or up without turning back to the vehicle.
  rig.SetPosition(rig.position() + rig.right() * TPSOffsetX + rig.up() * TPSOffsetY);
  const float roll = std::clamp(-s.TPSTiltAngle, -TPSTiltMaximum, TPSTiltMaximum) + TPSYawAngle;
  rig.Rotate({TPSPitchAngle, 0, roll}, eng::Transform::Space::Self);

  // The shake offsets decay toward zero while the pivot chases them at twice the rate, which
  // softens both the kick and the return.
  s.collisionPos = game::Lerp(s.collisionPos, eng::Vec3(0, 0, 0), 5.0f * dt);
  if (dt != 0.0f) s.collisionRot = Lerp(s.collisionRot, eng::Quat(1, 0, 0, 0), 5.0f * dt);
  if (eng::GameObject* p = pivot.get()) {
    eng::Transform& pt = p->transform();
    pt.SetLocalPosition(game::Lerp(pt.localPosition(), s.collisionPos, 10.0f * dt));
    pt.SetLocalRotation(Lerp(pt.localRotation(), s.collisionRot, 10.0f * dt));
  }
  // While index runs down, the cosine swings the target up to 5 degrees either side of
  // TPSMinimumFOV; near 0 it rests about 5 above.
  s.targetFieldOfView = TPSMinimumFOV + 5.0f * std::cos(s.index);
  if (useOcclusion) Occlude(vehicle);
}

void CarCamera::Occlude(const eng::Vec3& from) {
  const eng::Vec3 to = transform().position();
  const eng::GameObject& vehicle = playerCar->gameObject();
  // The line starts inside the vehicle: step past its own colliders (and triggers) to the
  // first thing that really stands between it and the rig.
  eng::Vec3 start = from;
  // Each ignored hit moves the start 0.01 past it. After 8 of them the rig is left where it is.
  for (int i = 0; i < 8; ++i) {
    eng::RaycastHit hit;
    if (!eng::Physics::Linecast(start, to, &hit, occlusionLayerMask,
                                eng::QueryTriggerInteraction::Ignore))
      return;
    const bool own =
        hit.collider != nullptr && hit.collider->transform().IsChildOf(vehicle.transform());
    if (hit.collider != nullptr && !hit.collider->isTrigger() && !own) {
      transform().SetPosition(hit.point + hit.normal * kWallGap);
      return;
    }
    const eng::Vec3 dir = glm::normalize(to - from);
    start = hit.point + dir * 0.01f;
    // That small step can carry the start beyond the rig, and then nothing is left to test.
    if (glm::dot(to - start, dir) <= 0.0f) return;
  }
}

void CarCamera::OnPlayerCollision(vkit::CarController&, const eng::Collision& collision) {
  Collision(collision);
}

void CarCamera::Collision(const eng::Collision& collision) {
  State& s = *run;
  if (collision.contacts.empty()) return;
  const eng::Vec3 raw = collision.relativeVelocity;
  const eng::Vec3 n = collision.contacts.front().normal;
  // Contacts along the rig's up axis are faded out: a normal parallel to it gives a factor of 0,
  // so a flat landing under a level rig causes no shake.
  const eng::Vec3 v = raw * (1.0f - std::abs(glm::dot(n, transform().up())));
  const float speed = glm::length(v);
  if (speed <= 0.0f) return;
  const float d = std::abs(glm::dot(n, v / speed));
  // Only the part of the speed going into the surface counts: speed 8 with d = 0.5 gives 4 and is
  // ignored.
  if (speed * d < kImpactThreshold) return;
  s.collisionVector = transform().InverseTransformDirection(v) / 30.0f;
  // Position kicks add up over successive impacts, while the rotation is replaced. An impact of 15
  // along local z gives a vector of 0.5, a shift of -2.5 units and a pitch of -5 degrees.
  s.collisionPos -= s.collisionVector * 5.0f;
  s.collisionRot = eng::EulerToQuat(
      {-10.0f * s.collisionVector.z, -10.0f * s.collisionVector.y, -10.0f * s.collisionVector.x});
  if (eng::Camera* cam = s.thisCam.get())
    s.targetFieldOfView = cam->fieldOfView - std::clamp(glm::length(raw), 0.0f, 15.0f);
  // An impact that passed the threshold gives at least 5 * 50 = 250, so index starts at the cap of
  // 10.
  s.index = std::clamp(d * speed * 50.0f, 0.0f, 10.0f);
}

}  // namespace game
