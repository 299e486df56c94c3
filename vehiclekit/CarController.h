#pragma once
// vkit::CarController: a drivable car made of the Rigidbody on its object and the wheel
// colliders below it. Throttle and brake come from a named input axis and from on-screen
// pedals; all wheels drive and brake. `grounded` is the controller's view of whether the
// car is on the ground: it sets it from its wheels every physics step, and the game may
// overwrite it every frame.
//
// Timing: inputs are read in Update and applied to the wheels in FixedUpdate.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fresh.h"
#include "engine/core/Ref.h"

namespace eng::data {
class Visitor;
}

namespace eng {
class Rigidbody;
class WheelCollider;
struct Collision;
}  // namespace eng

namespace vkit {

class Pedal;

// The configured fields of a car, as written in scene and prefab files; Instantiate copies
// the record whole.
struct CarSettings {
  float maxMotorTorque = 1200.0f;  // per wheel, N m: 0 to 100 km/h in about 6.5 s
  float maxBrakeTorque = 2500.0f;  // per wheel
  float maxReverseTorque = 450.0f;
  float maxSpeed = 34.0f;  // m/s; drive fades out toward it
  float maxReverseSpeed = 8.0f;
  float maxSteerAngle = 0.0f;  // side-on tracks need none
  std::string throttleAxis = "Vertical";
  std::string steerAxis = "Horizontal";
  bool useInputAxes = true;
  bool isPlayer = true;  // raises the player-collision notification
  eng::Ref<Pedal> gasPedal;
  eng::Ref<Pedal> brakePedal;
  float idleRpm = 900.0f, maxRpm = 6500.0f;
  int gears = 5;

  void Reflect(eng::data::Visitor& v);
};

class CarController : public eng::Behaviour {
 public:
  CarSettings settings;

  // Written by the controller from its wheels every physics step; the game may write it.
  bool grounded = false;

  // Script or test input added to the axes and pedals (-1 .. 1; negative brakes/reverses).
  void SetScriptedInput(float throttle, float steer = 0.0f);

  float throttle() const { return drive_->throttle; }  // 0 .. 1
  float brake() const { return drive_->brake; }        // 0 .. 1
  float forwardSpeed() const;                          // m/s along the car's forward axis
  // Engine revolutions for the engine sound: rpm and the same as 0 .. 1 of the rev range.
  float engineRpm() const { return drive_->rpm; }
  float engineSpeed() const;
  eng::Rigidbody* body() const;
  // The active wheel colliders below this object, looked up now.
  std::vector<eng::WheelCollider*> wheels() const;

  // Class-level notification: a player's car collided. Handlers get the controller and the
  // collision; subscribe returns a handle for unsubscribing.
  using CollisionHandler = std::function<void(CarController&, const eng::Collision&)>;
  static int SubscribePlayerCollision(CollisionHandler handler);
  static void UnsubscribePlayerCollision(int handle);

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const eng::Collision& collision) override;
  void Reflect(eng::data::Visitor& v) { settings.Reflect(v); }

 private:
  struct Drive {
    float throttle = 0.0f, brake = 0.0f, steer = 0.0f;
    float scriptThrottle = 0.0f, scriptSteer = 0.0f;
    float rpm = 0.0f;
  };
  eng::Fresh<Drive> drive_;
  // The wheels below the car, active or not, as of a structure version of the engine.
  struct WheelCache {
    std::uint64_t version = 0;
    std::vector<eng::Ref<eng::WheelCollider>> all;
  };
  mutable eng::Fresh<WheelCache> wheelCache_;
};

}  // namespace vkit
