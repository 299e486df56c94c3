#pragma once
// CarCamera: the game's own third-person chase rig. It follows one vehicle (a CarManager)
// from a fixed viewing angle, pulls in a little as the vehicle speeds up, shakes and wobbles
// its field of view on impacts, and moves in front of walls that would hide the vehicle.
// Independent of the kit's follow camera. Hierarchy: this rig object (moved and turned), a
// `pivot` child (the shake, as a local offset and rotation), a Camera below it.
//
// Timing: field of view and the wobble phase in Update; the follow step in LateUpdate, after
// the vehicle moved. Impacts arrive from the kit's player-collision notification.

#include <cstdint>
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Fresh.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {
class Camera;
class GameObject;
class Rigidbody;
struct Collision;
namespace data {
class Visitor;
}
}  // namespace eng

namespace vkit {
class CarController;
}

namespace game {

class CarManager;

class CarCamera : public eng::Behaviour {
 public:
  // Configured.
  bool isRendering = true;
  eng::Ref<CarManager> playerCar;
  eng::Ref<eng::GameObject> pivot;
  bool useOcclusion = true;
  std::uint32_t occlusionLayerMask = 0xffffffffu;
  float TPSDistance = 6;
  float TPSHeight = 2;
  float TPSRotationDamping = 5;
  float TPSTiltMaximum = 15;
  float TPSTiltMultiplier = 2;
  float TPSYawAngle = 0;  // added to the roll of the final turn
  float TPSPitchAngle = 7;
  float TPSOffsetX = 0;
  float TPSOffsetY = 0.5f;
  float TPSMinimumFOV = 50;

  // Run-time.
  struct State {
    eng::Ref<eng::Rigidbody> playerRigid;
    eng::Vec3 playerVelocity{0, 0, 0};  // in the vehicle's own frame
    eng::Ref<eng::Camera> thisCam;
    eng::Vec3 targetPosition{0, 0, 0};
    float TPSTiltAngle = 0;
    float targetFieldOfView = 60;
    eng::Vec3 collisionVector{0, 0, 0};
    eng::Vec3 collisionPos{0, 0, 0};
    eng::Quat collisionRot{1, 0, 0, 0};
    float index = 0;  // radians; phase of the field-of-view wobble
    eng::Quat currentRotation{1, 0, 0, 0};
    eng::Quat wantedRotation{1, 0, 0, 0};
    int collisionHandle = 0;
  };
  eng::Fresh<State> run;

  // Raised with the rig's object whenever a rig becomes active.
  using SpawnHandler = std::function<void(eng::GameObject&)>;
  static int SubscribeCameraSpawned(SpawnHandler handler);
  static void UnsubscribeCameraSpawned(int handle);

  void SetTarget(eng::GameObject* player);
  void RemoveTarget();
  void ToggleCamera(bool state) { isRendering = state; }
  // The impact reaction: shake and field-of-view wobble.
  void Collision(const eng::Collision& collision);
  void OnPlayerCollision(vkit::CarController& controller, const eng::Collision& collision);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void LateUpdate() override;
  void Reflect(eng::data::Visitor& v);

  // Component-wise quaternion interpolation (shorter way round), normalised; t clamped.
  static eng::Quat Lerp(const eng::Quat& a, const eng::Quat& b, float t);

 private:
  void AcquireTarget();
  void ResetRig();
  void Occlude(const eng::Vec3& vehiclePosition);
};

}  // namespace game
