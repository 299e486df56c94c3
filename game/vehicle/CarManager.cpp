#include "game/vehicle/CarManager.h"

#include "game/core/VehicleLooks.h"
#include "game/vehicle/SuspensionLook.h"
#include "game/vehicle/VehicleEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/Graphic.h"
#include "game/core/GameManager.h"
#include "game/core/Tags.h"
#include "game/gameplay/GSF_GameController.h"
#include "game/track/MRS_Manager.h"
#include "vehiclekit/CarController.h"
#include "vehiclekit/FollowCamera.h"

namespace game {
namespace {

constexpr float kBoostSpeed = 10.0f;  // velocity change along the body's forward
constexpr float kDangerProbeLength = 1.2f;
constexpr float kGroundProbeLength = 5.0f;
constexpr float kAirPitchRate = 80.0f;  // angular acceleration per second of frame
constexpr float kPieceDown = -2000.0f;  // wreck impulses, along each piece's up and right
constexpr float kPieceSide = 3000.0f;

}  // namespace

void CarManager::Reflect(eng::data::Visitor& v) {
  v.Field("destroyableObject", destroyableObject);
  v.Field("rayPoint", rayPoint);
  v.LayerMask("dangerZoneMask", dangerZoneMask);
  v.LayerMask("groundMask", groundMask);
  v.Field("direction", direction);
}

float CarManager::PitchOf(const eng::Quat& rotation) {
  const eng::Vec3 forward = rotation * eng::Vec3(0, 0, 1);
  const eng::Vec3 up = rotation * eng::Vec3(0, 1, 0);
  // Rounding can push the dot product of two unit vectors slightly past 1, where acos returns NaN;
  // the clamp prevents that.
  const float cosine =
      std::clamp(glm::dot(glm::normalize(forward), eng::Vec3(0, 0, 1)), -1.0f, 1.0f);
  const float angle = std::acos(cosine) * eng::kRadToDeg;
  float pitch = glm::dot(up, eng::Vec3(0, 0, 1)) < 0.0f ? 360.0f - angle : angle;
  // A tiny negative up.z with an angle near 0 can produce exactly 360, which is folded back to 0
  // to keep the range half open.
  if (pitch >= 360.0f) pitch -= 360.0f;
  return pitch;
}

void CarManager::Start() {
  Bind();
}

void CarManager::Bind() {
  State& s = *run;
  if (s.bound) return;
  s.bound = true;
  // Its body, wheels and effects: looks only.
  if (DressVehicle(gameObject()) && !gameObject().GetComponent<VehicleEffects>()) {
    gameObject().AddComponent<VehicleEffects>();
    gameObject().AddComponent<SuspensionLook>();
  }
  s.carRB.Reset(gameObject().GetComponent<eng::Rigidbody>());
  s.carController.Reset(gameObject().GetComponent<vkit::CarController>());
  eng::Engine* engine = gameObject().engine();
  if (engine == nullptr) return;
  s._Camera.Reset(engine->FindObjectOfType<vkit::FollowCamera>());
  s._GameController.Reset(engine->FindObjectOfType<GSF_GameController>());
  // A vehicle the controller has just thrown away must not take the camera.
  if (vkit::FollowCamera* cam = s._Camera.get(); cam != nullptr && !gameObject().destroyPending()) {
    cam->SetTarget(&gameObject());
    cam->SetFollowCondition([] { return GameManager::Instance().followCar; });
  }
}

// ---------------------------------------------------------------- track events

void CarManager::OnTriggerEnter(eng::Collider& other) {
  State& s = *run;
  eng::GameObject& zone = other.gameObject();
  GSF_GameController* gc = s._GameController.get();
  if (zone.CompareTag(Tags::confettiTag)) {
    if (!other.enabled()) return;  // a second contact of the same step
    other.SetEnabled(false);       // once per level load, respawns included
    for (eng::Transform* child : zone.transform().children()) child->gameObject().SetActive(true);
    if (gc != nullptr)
      if (eng::AudioSource* cheer = gc->soundProps.cheerUpSFX.get()) cheer->Play();
  } else if (zone.CompareTag(Tags::boostTag)) {
    if (eng::Rigidbody* rb = s.carRB.get())
      rb->AddForce(transform().forward() * kBoostSpeed, eng::ForceMode::VelocityChange);
  } else if (zone.CompareTag(Tags::finishPointTag)) {
    if (!zone.activeInHierarchy()) return;  // a second contact of the same step
    if (s.isDead || s.canBlast) return;
    // Over the line on the roof is not a finish yet: the landing decides (on the wheels it
    // counts then, on the roof the probe ends the life).
    if (!IsUpright(transform().rotation()) && transform().up().y < 0.0f) {
      s.pendingFinish.Reset(&zone);
      s.pendingFinishTime = 0.0f;
      return;
    }
    TakeFinish(zone);
  } else if (zone.CompareTag(Tags::exitTriggerTag)) {
    if (vkit::FollowCamera* cam = s._Camera.get()) {
      cam->extraDistance = 0.0f;
      cam->extraHeight = 0.0f;
      cam->extraAngle = 0.0f;
    }
  } else if (zone.CompareTag(Tags::deadZoneTag)) {
    if (s.isDead) return;
    GameManager::Instance().followCar = false;
    s.isDead = true;
    // A wreck that falls on into the dead zone has been reported already.
    if (gc != nullptr && !s.canBlast) gc->CheckLevelStatus(kDeadZoneDelay);
  } else if (zone.CompareTag(Tags::flipHurdleTag)) {
    if (eng::Transform* parent = zone.transform().parent())
      if (MRS_Manager* prop = parent->gameObject().GetComponent<MRS_Manager>())
        prop->SetEnabled(true);
  } else if (zone.CompareTag(Tags::checkPointTag)) {
    if (gc != nullptr) {
      gc->resetPosition = zone.transform().position() + eng::Vec3(0, 1, 0);
      gc->resetRotation = zone.transform().rotation();
    }
  }
}

void CarManager::TakeFinish(eng::GameObject& zone) {
  State& s = *run;
  s.pendingFinish.Reset();
  zone.SetActive(false);
  if (GSF_GameController* gc = s._GameController.get()) gc->LevelComplete();
  if (eng::Rigidbody* rb = s.carRB.get()) {
    rb->SetVelocity({0, 0, 0});
    rb->SetConstraints(eng::kFreezePositionZ);
  }
}

bool CarManager::IsUpright(const eng::Quat& rotation) {
  return (rotation * eng::Vec3(0, 1, 0)).y > 0.34f;
}

void CarManager::OnCollisionEnter(const eng::Collision& collision) {
  State& s = *run;
  if (collision.gameObject == nullptr || !collision.gameObject->CompareTag(Tags::hurdleTag)) return;
  // A vehicle can touch several hurdles before its respawn; only the first contact blows it up.
  // isDead is not tested here, so a vehicle in a dead zone can still blast, but DestroyVehicle
  // then skips the report.
  if (s.canBlast) return;
  GameManager::Instance().followCar = false;
  s.canBlast = true;
  DestroyVehicle();
}

// ---------------------------------------------------------------- blast and reset

void CarManager::DestroyVehicle() {
  State& s = *run;
  eng::Engine* engine = gameObject().engine();
  if (engine == nullptr) return;
  s.canBlast = true;
  eng::Rigidbody* rb = s.carRB.get();
  if (rb != nullptr) rb->SetIsKinematic(true);
  const eng::Vec3 at = transform().position();
  const eng::Quat facing = transform().rotation();

  // One wreck at a time: a second blast before the respawn replaces the first.
  if (eng::GameObject* old = s._DestroyAble.get()) engine->Destroy(*old);
  s._DestroyAble.Reset();
  if (const eng::GameObject* tpl = destroyableObject.get()) {
    eng::GameObject* wreck = engine->Instantiate(*tpl, at, facing);
    s._DestroyAble.Reset(wreck);
    if (wreck != nullptr) DressWreck(*wreck, gameObject());
    if (wreck != nullptr) {
      // The first two pieces fly one way, every later piece the other.
      const std::vector<eng::SphereCollider*> pieces =
          wreck->GetComponentsInChildren<eng::SphereCollider>();
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        const float a = i < 2 ? 1.0f : -1.0f;
        eng::GameObject& piece = pieces[i]->gameObject();
        eng::Rigidbody* body = piece.GetComponent<eng::Rigidbody>();
        if (body == nullptr) continue;
        body->AddForce(piece.transform().up() * (kPieceDown * a), eng::ForceMode::Impulse);
        body->AddForce(piece.transform().right() * (kPieceSide * a), eng::ForceMode::Impulse);
      }
    }
  } else {
    eng::Log::Warning(gameObject().path() +
                      ": CarManager has no destroyableObject; blown up without a wreck");
  }

  GSF_GameController::Vibrate();  // only when the player has vibration on
  GSF_GameController* gc = s._GameController.get();
  if (gc != nullptr) {
    if (eng::ParticleSystem* fx = gc->blastParticles.get()) {
      fx->transform().SetPosition(at + eng::Vec3(0, 1, 0));
      fx->Play();
    }
    // A vehicle already dead in a dead zone has had its death reported.
    if (!s.isDead) gc->CheckLevelStatus(kBlastDelay);
  }
  transform().SetPosition(kParking);
}

void CarManager::ResetVehicle() {
  State& s = *run;
  s.isDead = false;
  s.canBlast = false;
  s.pendingFinish.Reset();
  s.stuckTime = 0.0f;
  s.stuckFrom = transform().position();
  if (eng::Rigidbody* rb = s.carRB.get()) {
    rb->SetIsKinematic(false);
    // A respawned vehicle starts still, spin included.
    rb->SetVelocity({0, 0, 0});
    rb->SetAngularVelocity({0, 0, 0});
  }
  if (eng::GameObject* wreck = s._DestroyAble.get())
    if (eng::Engine* engine = gameObject().engine()) engine->Destroy(*wreck);
  s._DestroyAble.Reset();
  GameManager::Instance().followCar = true;
}

// ---------------------------------------------------------------- per step and per frame

void CarManager::FixedUpdate() {
  AttitudeLock();
}

void CarManager::AttitudeLock() {
  eng::Transform& t = transform();
  const eng::Quat q = t.rotation();
  // Keeps pitch alone and drops yaw and roll, so a contact that twists the vehicle sideways is
  // undone at the next fixed step. Height and distance along the track pass through unchanged.
  const eng::Quat locked = eng::EulerToQuat({PitchOf(q), 0, 0});
  const eng::Vec3 p = t.position();
  // A pose already in the plane is left alone: every write teleports the body in physics.
  if (p.x == 0.0f && std::abs(glm::dot(q, locked)) >= 1.0f - 1e-7f) return;
  t.SetPositionAndRotation({0, p.y, p.z}, locked);
}

void CarManager::Update() {
  // Once the level is decided (finished or failed) nothing more can end a life.
  if (GSF_GameController* gc = run->_GameController.get(); gc != nullptr && gc->ResultDecided())
    return;
  AirCheck();
  StuckCheck();
}

void CarManager::StuckCheck() {
  State& s = *run;
  if (s.canBlast || s.isDead) {
    s.stuckTime = 0.0f;
    return;
  }
  const eng::Vec3 p = transform().position();
  const bool upright = IsUpright(transform().rotation());
  if (eng::GameObject* zone = s.pendingFinish.get()) {
    s.pendingFinishTime += eng::Time::deltaTime();
    const vkit::CarController* ctl = s.carController.get();
    if (upright && ctl != nullptr && ctl->grounded && zone->activeInHierarchy()) {
      TakeFinish(*zone);
      return;
    }
    if (s.pendingFinishTime > kFinishLandingSeconds) s.pendingFinish.Reset();
  }
  if (glm::length(p - s.stuckFrom) > kStuckRadius) {
    s.stuckFrom = p;
    s.stuckTime = 0.0f;
    return;
  }
  const vkit::CarController* ctl = s.carController.get();
  const bool gas = ctl != nullptr && ctl->throttle() > 0.05f;
  if (upright && !gas) {
    s.stuckTime = 0.0f;
    return;
  }
  s.stuckTime += eng::Time::deltaTime();
  if (s.stuckTime < kStuckSeconds) return;
  s.stuckTime = 0.0f;
  GameManager::Instance().followCar = false;
  DestroyVehicle();
}

void CarManager::AirCheck() {
  State& s = *run;
  eng::GameObject* probe = rayPoint.get();
  GSF_GameController* gc = s._GameController.get();
  if (s.canBlast || s.isDead) {
    // A life that ended in the air shows no air time: the label would hang where it fell.
    if (eng::GameObject* display = gc != nullptr ? gc->gameplay_UI.airTimeCanvas.get() : nullptr)
      if (display->activeSelf()) display->SetActive(false);
    return;
  }
  if (probe == nullptr) return;
  GameManager& gm = GameManager::Instance();
  vkit::CarController* ctl = s.carController.get();

  s.hitInfo = {};
  if (eng::Physics::Raycast(probe->transform().position(), probe->transform().up(), &s.hitInfo,
                            kDangerProbeLength, dangerZoneMask)) {
    s.canBlast = true;
    gm.followCar = false;
    DestroyVehicle();
  }

  // The ground probe starts where the vehicle is now, also when the blast just parked it.
  s.hitInfo = {};
  const bool grounded =
      eng::Physics::Raycast(transform().position(), eng::Vec3(0, -1, 0), &s.hitInfo,
                            kGroundProbeLength, groundMask, eng::QueryTriggerInteraction::Ignore);
  eng::GameObject* display = gc != nullptr ? gc->gameplay_UI.airTimeCanvas.get() : nullptr;
  if (grounded) {
    if (ctl != nullptr) ctl->grounded = true;
    if (s.airTime > s.threshHold) {
      gm.airTimeReward += int(std::trunc(s.airTime)) * 10;
      s.airTime = 0.0f;
    }
    if (display != nullptr && display->activeInHierarchy()) display->SetActive(false);
  } else {
    if (s.airTime > s.threshHold && gc != nullptr) {
      if (display != nullptr) {
        if (!display->activeSelf()) display->SetActive(true);
        display->transform().SetLocalPosition(s.offset + transform().position());
      }
      if (eng::Text* label = gc->gameplay_UI.inGameAirTime.get())
        label->text = std::to_string(int(std::trunc(s.airTime))) + s._Sec;
    }
    s.airTime += eng::Time::deltaTime();
    if (ctl != nullptr) ctl->grounded = false;
  }

  const bool tilting = gc != nullptr && gc->pointerDown;
  const bool onGround = ctl != nullptr ? ctl->grounded : grounded;
  if (!s.canBlast && !tilting && !onGround)
    if (eng::Rigidbody* rb = s.carRB.get())
      rb->AddTorque(eng::Vec3(1, 0, 0) * (kAirPitchRate * eng::Time::deltaTime()),
                    eng::ForceMode::Acceleration);
}

}  // namespace game
