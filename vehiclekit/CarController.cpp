#include "vehiclekit/CarController.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "vehiclekit/Pedal.h"

namespace vkit {
namespace {

struct Subscribers {
  int next = 1;
  std::map<int, CarController::CollisionHandler> handlers;  // in subscription order
};

Subscribers& Subs() {
  static Subscribers s;
  return s;
}

}  // namespace

int CarController::SubscribePlayerCollision(CollisionHandler handler) {
  Subscribers& s = Subs();
  int id = s.next++;
  s.handlers.emplace(id, std::move(handler));
  return id;
}

void CarController::UnsubscribePlayerCollision(int handle) {
  Subs().handlers.erase(handle);
}

void CarController::SetScriptedInput(float throttle, float steer) {
  drive_->scriptThrottle = std::clamp(throttle, -1.0f, 1.0f);
  drive_->scriptSteer = std::clamp(steer, -1.0f, 1.0f);
}

eng::Rigidbody* CarController::body() const {
  return gameObject().GetComponent<eng::Rigidbody>();
}

float CarController::forwardSpeed() const {
  eng::Rigidbody* rb = body();
  return rb != nullptr ? glm::dot(rb->velocity(), transform().forward()) : 0.0f;
}

float CarController::engineSpeed() const {
  const CarSettings& s = settings;
  return std::clamp((drive_->rpm - s.idleRpm) / std::max(s.maxRpm - s.idleRpm, 1.0f), 0.0f, 1.0f);
}

std::vector<eng::WheelCollider*> CarController::wheels() const {
  // The subtree is walked again only when the engine's objects changed; which wheels are
  // switched on is read every time, in the same order as a walk of the active ones.
  const eng::Engine* e = gameObject().engine();
  WheelCache& c = *wheelCache_;
  if (!e || e->structureVersion() != c.version) {
    c.all.clear();
    for (eng::WheelCollider* w : gameObject().GetComponentsInChildren<eng::WheelCollider>(true))
      c.all.emplace_back(w);
    c.version = e ? e->structureVersion() : 0;
  }
  std::vector<eng::WheelCollider*> out;
  out.reserve(c.all.size());
  for (const auto& ref : c.all)
    if (eng::WheelCollider* w = ref.get(); w && (!e || w->gameObject().activeInHierarchy()))
      out.push_back(w);
  return out;
}

void CarController::Awake() {
  drive_->rpm = settings.idleRpm;
  grounded = false;  // a copy of a car on the ground is not on the ground until its wheels say so
}

void CarController::Update() {
  const CarSettings& s = settings;
  Drive& d = *drive_;
  float axis = d.scriptThrottle, steer = d.scriptSteer;
  if (s.useInputAxes) {
    axis += eng::Input::GetAxis(s.throttleAxis);
    steer += eng::Input::GetAxis(s.steerAxis);
  }
  float gas = std::max(0.0f, axis), stop = std::max(0.0f, -axis);
  if (Pedal* p = s.gasPedal.get()) gas = std::max(gas, p->value());
  if (Pedal* p = s.brakePedal.get()) stop = std::max(stop, p->value());
  d.throttle = std::clamp(gas, 0.0f, 1.0f);
  d.brake = std::clamp(stop, 0.0f, 1.0f);
  d.steer = std::clamp(steer, -1.0f, 1.0f);
}

void CarController::FixedUpdate() {
  // Wheels may be switched off, added or removed: wheels() notices each (weak references,
  // renewed when the engine's objects change).
  const std::vector<eng::WheelCollider*> list = wheels();
  if (list.empty()) return;
  const CarSettings& s = settings;
  Drive& d = *drive_;
  float v = forwardSpeed();
  float motor = 0.0f, brakeTorque = 0.0f;
  if (d.throttle > 0.0f) {
    // Full pull at low speed, fading to none at the top speed.
    motor = d.throttle * s.maxMotorTorque * std::clamp(1.0f - v / s.maxSpeed, 0.0f, 1.0f);
    if (v < -0.5f) brakeTorque = d.throttle * s.maxBrakeTorque;
  }
  if (d.brake > 0.0f) {
    if (v > 0.5f) {
      brakeTorque = std::max(brakeTorque, d.brake * s.maxBrakeTorque);
    } else {
      motor -= d.brake * s.maxReverseTorque * std::clamp(1.0f + v / s.maxReverseSpeed, 0.0f, 1.0f);
    }
  }
  // Without input a slow car holds still instead of creeping.
  if (d.throttle == 0.0f && d.brake == 0.0f && std::abs(v) < 1.0f) brakeTorque = s.maxBrakeTorque;
  bool onGround = false;
  for (eng::WheelCollider* w : list) {
    eng::WheelSettings& ws = w->settings;
    ws.motorTorque = motor;
    ws.brakeTorque = brakeTorque;
    ws.steerAngle = w->transform().localPosition().z > 0.0f ? d.steer * s.maxSteerAngle : 0.0f;
    onGround = onGround || w->isGrounded();
  }
  grounded = onGround;

  // Revs: a sawtooth through the gears on the ground, free revving in the air.
  const float range = s.maxRpm - s.idleRpm;
  float target;
  if (grounded) {
    float frac = std::clamp(std::abs(v) / s.maxSpeed, 0.0f, 1.0f) * float(std::max(s.gears, 1));
    int gear = std::min(int(frac), std::max(s.gears, 1) - 1);
    float within = std::clamp(frac - float(gear), 0.0f, 1.0f);
    target = s.idleRpm + range * (0.25f + 0.75f * within) * (gear == 0 ? within : 1.0f);
    target = std::max(target, s.idleRpm + range * 0.3f * d.throttle);
  } else {
    target = s.idleRpm + range * d.throttle;
  }
  float dt = eng::Time::fixedDeltaTime();
  d.rpm += (target - d.rpm) * std::clamp(6.0f * dt, 0.0f, 1.0f);
}

void CarController::OnCollisionEnter(const eng::Collision& collision) {
  if (!settings.isPlayer) return;
  // Copy first: a handler may subscribe or unsubscribe.
  std::vector<CollisionHandler> handlers;
  for (auto& [id, h] : Subs().handlers) handlers.push_back(h);
  for (auto& h : handlers)
    if (h) h(*this, collision);
}

}  // namespace vkit
