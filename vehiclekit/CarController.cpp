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

CarController::CarController(const CarController& o)
    : Behaviour(o), maxMotorTorque(o.maxMotorTorque), maxBrakeTorque(o.maxBrakeTorque),
      maxReverseTorque(o.maxReverseTorque), maxSpeed(o.maxSpeed),
      maxReverseSpeed(o.maxReverseSpeed), maxSteerAngle(o.maxSteerAngle),
      throttleAxis(o.throttleAxis), steerAxis(o.steerAxis), useInputAxes(o.useInputAxes),
      isPlayer(o.isPlayer), gasPedal(o.gasPedal), brakePedal(o.brakePedal), idleRpm(o.idleRpm),
      maxRpm(o.maxRpm), gears(o.gears) {}

int CarController::SubscribePlayerCollision(CollisionHandler handler) {
  Subscribers& s = Subs();
  int id = s.next++;
  s.handlers.emplace(id, std::move(handler));
  return id;
}

void CarController::UnsubscribePlayerCollision(int handle) { Subs().handlers.erase(handle); }

void CarController::SetScriptedInput(float throttle, float steer) {
  scriptThrottle_ = std::clamp(throttle, -1.0f, 1.0f);
  scriptSteer_ = std::clamp(steer, -1.0f, 1.0f);
}

eng::Rigidbody* CarController::body() const { return gameObject().GetComponent<eng::Rigidbody>(); }

float CarController::forwardSpeed() const {
  eng::Rigidbody* rb = body();
  return rb != nullptr ? glm::dot(rb->velocity(), transform().forward()) : 0.0f;
}

float CarController::engineSpeed() const {
  return std::clamp((rpm_ - idleRpm) / std::max(maxRpm - idleRpm, 1.0f), 0.0f, 1.0f);
}

std::vector<eng::WheelCollider*> CarController::wheels() const {
  return gameObject().GetComponentsInChildren<eng::WheelCollider>();
}

void CarController::Awake() { rpm_ = idleRpm; }

void CarController::Update() {
  float axis = scriptThrottle_, steer = scriptSteer_;
  if (useInputAxes) {
    axis += eng::Input::GetAxis(throttleAxis);
    steer += eng::Input::GetAxis(steerAxis);
  }
  float gas = std::max(0.0f, axis), stop = std::max(0.0f, -axis);
  if (Pedal* p = gasPedal.get()) gas = std::max(gas, p->value());
  if (Pedal* p = brakePedal.get()) stop = std::max(stop, p->value());
  throttle_ = std::clamp(gas, 0.0f, 1.0f);
  brake_ = std::clamp(stop, 0.0f, 1.0f);
  steer_ = std::clamp(steer, -1.0f, 1.0f);
}

void CarController::FixedUpdate() {
  // Looked up every step: wheels may be switched off, added or removed, and no pointer to
  // them is kept between frames.
  const std::vector<eng::WheelCollider*> list = wheels();
  if (list.empty()) return;
  float v = forwardSpeed();
  float motor = 0.0f, brakeTorque = 0.0f;
  if (throttle_ > 0.0f) {
    // Full pull at low speed, fading to none at the top speed.
    motor = throttle_ * maxMotorTorque * std::clamp(1.0f - v / maxSpeed, 0.0f, 1.0f);
    if (v < -0.5f) brakeTorque = throttle_ * maxBrakeTorque;
  }
  if (brake_ > 0.0f) {
    if (v > 0.5f) {
      brakeTorque = std::max(brakeTorque, brake_ * maxBrakeTorque);
    } else {
      motor -= brake_ * maxReverseTorque * std::clamp(1.0f + v / maxReverseSpeed, 0.0f, 1.0f);
    }
  }
  // Without input a slow car holds still instead of creeping.
  if (throttle_ == 0.0f && brake_ == 0.0f && std::abs(v) < 1.0f) brakeTorque = maxBrakeTorque;
  bool onGround = false;
  for (eng::WheelCollider* w : list) {
    w->motorTorque = motor;
    w->brakeTorque = brakeTorque;
    w->steerAngle = w->transform().localPosition().z > 0.0f ? steer_ * maxSteerAngle : 0.0f;
    onGround = onGround || w->isGrounded();
  }
  grounded = onGround;

  // Revs: a sawtooth through the gears on the ground, free revving in the air.
  float target;
  if (grounded) {
    float frac = std::clamp(std::abs(v) / maxSpeed, 0.0f, 1.0f) * float(std::max(gears, 1));
    int gear = std::min(int(frac), std::max(gears, 1) - 1);
    float within = std::clamp(frac - float(gear), 0.0f, 1.0f);
    target = idleRpm + (maxRpm - idleRpm) * (0.25f + 0.75f * within) * (gear == 0 ? within : 1.0f);
    target = std::max(target, idleRpm + (maxRpm - idleRpm) * 0.3f * throttle_);
  } else {
    target = idleRpm + (maxRpm - idleRpm) * throttle_;
  }
  float dt = eng::Time::fixedDeltaTime();
  rpm_ += (target - rpm_) * std::clamp(6.0f * dt, 0.0f, 1.0f);
}

void CarController::OnCollisionEnter(const eng::Collision& collision) {
  if (!isPlayer) return;
  // Copy first: a handler may subscribe or unsubscribe.
  std::vector<CollisionHandler> handlers;
  for (auto& [id, h] : Subs().handlers) handlers.push_back(h);
  for (auto& h : handlers)
    if (h) h(*this, collision);
}

}  // namespace vkit
