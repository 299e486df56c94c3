#pragma once
// TriggerManager: a trigger zone along the track. When the player's vehicle drives in, it
// runs one track action on its own children (blast, move, appear, transparent swap, camera
// framing, checkpoint look, rotate, hand to physics), once, stepping through the pieces at
// `actionTime` of real time; ResetObject() puts it and its pieces back to their first state.
// Layout the kinds expect below the zone (the level builder lays levels out this way):
//   Blast, Appear        child 0 is a container; its children are the pieces, in order
//   Move                 each direct child has an MRS_Manager and a MeshRenderer on or below it
//   Rotate               each direct child has an MRS_Manager
//   PhysicsEffects       each direct child has a Rigidbody (kinematic) and a PhysicsEffects
//   Transparent, CheckPoint  child 0 is the look before, child 1 the look after
//   CamAngle             no children
// Children lacking the expected part are skipped.

#include <cstdint>
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Fresh.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace eng {
class GameObject;
class ParticleSystem;
class AudioSource;
}  // namespace eng
namespace eng::data {
class Visitor;
}
namespace vkit {
class FollowCamera;
}

namespace game {

enum class PatchType : std::int32_t {
  Blast = 0,
  Move = 1,
  Appear = 2,
  Transparent = 3,
  CamAngle = 4,
  CheckPoint = 5,
  Rotate = 6,
  PhysicsEffects = 7,
};

// What a zone needs of the gameplay controller: its in-world air-time display. The
// controller implements this (track does not depend on gameplay); zones find it among the
// scene's behaviours at start.
class AirTimeDisplayOwner {
 public:
  virtual ~AirTimeDisplayOwner() = default;
  // The display object, or null when the scene has none.
  virtual eng::GameObject* AirTimeDisplay() const = 0;
};

class TriggerManager : public eng::Behaviour {
 public:
  // Configured.
  PatchType patchType = PatchType::Blast;
  bool disableMesh = true;
  eng::Ref<eng::ParticleSystem> effectParticles;
  eng::Ref<eng::AudioSource> _audioEffect;
  float actionTime = 0;
  float tempHeight = 0;
  float tempDis = 0;
  float tempAngle = 0;

  // Set when the zone fires; cleared by ResetObject.
  bool isAction() const { return state->isAction; }
  vkit::FollowCamera* camera() const;

  // Back to the first state: pose, armed, every piece and prop as it was built.
  void ResetObject();

  void Awake() override;
  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
  void Reflect(eng::data::Visitor& v);

 private:
  struct State {
    bool isAction = false;
    eng::Ref<vkit::FollowCamera> _Camera;
    eng::Vec3 initialPosition{0};
    eng::Quat initialRotation{1, 0, 0, 0};
    AirTimeDisplayOwner* _GameController = nullptr;  // looked up at start, same scene
    eng::Ref<eng::Behaviour> controllerLife;         // tests the owner is still there
  };
  eng::Fresh<State> state;

  void ApplyCameraValues();
  eng::Routine FindFollowCamera();
  enum class Pieces { InContainer, OfZone };
  eng::Routine EachInTurn(Pieces where, std::function<void(eng::GameObject&)> act);
  eng::Routine BlastTrack();
  eng::Routine MoveTrack();
  eng::Routine AppearsTracks();
  eng::Routine RotateObject();
  eng::Routine PhysicsEffect();
  eng::Routine TransparingContainers();
  eng::Routine EnableCheckPoint();
  eng::Routine ResetContainers();
  eng::Routine Swap(bool showAfter);
};

}  // namespace game
