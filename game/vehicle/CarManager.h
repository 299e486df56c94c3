#pragma once
// CarManager: the game's behaviour on the root of every drivable vehicle, next to its
// Rigidbody and the kit's CarController. It makes the vehicle part of a level: binds it to
// the follow camera, reacts to the track's tagged volumes and hurdles, blows the vehicle up
// into a wreck, reports the finish and every death to GSF_GameController, and puts itself
// back in order when the controller respawns it. Wheels, engine and input stay the kit's.
//
// Timing: the attitude lock (track plane, pitch only) runs in FixedUpdate, before each
// physics step; the ground and danger probes, air time and the automatic air pitch run in
// Update. Contacts arrive from the physics step. The controller's respawn calls
// ResetVehicle() after it has moved the vehicle to its respawn pose.

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fresh.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/data/Assets.h"
#include "engine/physics/Physics.h"
#include "game/core/ResettableVehicle.h"

namespace eng {
class GameObject;
class Rigidbody;
class Collider;
struct Collision;
namespace data {
class Visitor;
}
}  // namespace eng

namespace vkit {
class CarController;
class FollowCamera;
}  // namespace vkit

namespace game {

class GSF_GameController;

class CarManager : public eng::Behaviour, public ResettableVehicle {
 public:
  // Configured.
  // Wreck spawned by a blast: pieces that each carry a sphere collider and a rigid body.
  eng::data::AssetRef<const eng::GameObject> destroyableObject;
  // Origin and direction (its up axis) of the danger probe.
  eng::Ref<eng::GameObject> rayPoint;
  std::uint32_t dangerZoneMask = 0;  // layers that blow the vehicle up
  std::uint32_t groundMask = 0;      // layers that count as ground
  int direction = 1;                 // chase camera viewing angle: 1 or anything else

  // Run-time state; a copy of the vehicle starts with all of it fresh.
  struct State {
    eng::Ref<eng::Rigidbody> carRB;
    eng::Ref<vkit::CarController> carController;
    eng::Ref<GSF_GameController> _GameController;
    eng::Ref<vkit::FollowCamera> _Camera;
    eng::RaycastHit hitInfo;                 // last hit of either probe; cleared before each cast
    bool isDead = false;                     // entered a dead zone; cleared by ResetVehicle
    bool canBlast = false;                   // blown up; cleared by ResetVehicle
    eng::Ref<eng::GameObject> _DestroyAble;  // the wreck of the last blast
    float threshHold = 1.0f;                 // seconds of air time before it is shown and paid
    float airTime = 0.0f;
    std::string _Sec = "s";
    eng::Vec3 offset{0, 3.6f, 7};  // air-time display, from the vehicle's position
    bool bound = false;            // start-up ran
    // Stuck rule: where the car last moved on from, and for how long it has stayed there.
    eng::Vec3 stuckFrom{0, 0, 0};
    float stuckTime = 0.0f;
    // A finish crossed upside down, waiting for the car to land on its wheels.
    eng::Ref<eng::GameObject> pendingFinish;
    float pendingFinishTime = 0.0f;
  };
  eng::Fresh<State> run;

  // Blows the vehicle up: wreck, blast effect, death report (3 s), vehicle parked out of play.
  void DestroyVehicle();
  // Clears the death state, stops the body, makes it dynamic, removes the wreck, lets the
  // follow camera follow again. Keeps constraints, air time and the respawn pose.
  void ResetVehicle() override;

  bool isDead() const { return run->isDead; }
  bool canBlast() const { return run->canBlast; }
  bool AwaitingReset() const override { return run->isDead || run->canBlast; }
  float airTime() const { return run->airTime; }

  // The vehicle's pitch about world X in [0, 360), from its forward and up axes.
  static float PitchOf(const eng::Quat& rotation);
  // Where a blown-up vehicle waits for its respawn, out of the play area.
  static constexpr eng::Vec3 kParking{0, 1000, 0};
  static constexpr float kDeadZoneDelay = 0.5f;
  static constexpr float kBlastDelay = 3.0f;
  // A car that stays within kStuckRadius of one spot for kStuckSeconds while it is not on its
  // wheels, or while the gas is held, cannot go on: it blows up and the run carries on from
  // the checkpoint. Waiting on the brake, upright, is never stuck.
  static constexpr float kStuckRadius = 0.5f;
  static constexpr float kStuckSeconds = 3.0f;
  // A finish crossed upside down counts only once the car lands on its wheels this soon after.
  static constexpr float kFinishLandingSeconds = 2.5f;
  // Upright enough to drive on: the car's up axis at most about 70 degrees off world up.
  static bool IsUpright(const eng::Quat& rotation);

  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnCollisionEnter(const eng::Collision& collision) override;
  void Reflect(eng::data::Visitor& v);

 private:
  void Bind();
  void AttitudeLock();
  void AirCheck();
  void StuckCheck();
  void TakeFinish(eng::GameObject& zone);
};

}  // namespace game
