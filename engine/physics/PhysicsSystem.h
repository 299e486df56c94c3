#pragma once
// PhysicsSystem: the scene's physics world as an engine system. Each fixed step it applies
// pending collider changes, moves what transforms and tweens moved, runs the wheels, steps
// the world once, writes dynamic bodies back to their transforms and then delivers trigger
// and collision events to the behaviours of both sides. Physics.h is the game's face.

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

class Collider;
class Rigidbody;
class WheelCollider;
struct RaycastHit;

class PhysicsSystem : public EngineSystem {
 public:
  PhysicsSystem();
  ~PhysicsSystem() override;

  void FixedStep(float dt) override;
  PhysicsWorld& world() { return *world_; }

  // Applies pending changes so that the world matches the scene now.
  void Flush();

  // Called by the components.
  void Add(Rigidbody& rb);
  void Remove(Rigidbody& rb);
  void Add(Collider& c);
  void Remove(Collider& c);
  void ShapeChanged(Collider& c);
  void Add(WheelCollider& w);
  void Remove(WheelCollider& w);
  void MarkShapesDirty(Rigidbody& rb);
  void SoloMoved(Collider& c);

  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
               std::uint32_t layerMask, bool hitTriggers, RaycastHit* hit);

  // The live bodies, colliders with their own world object, and wheels (tests, debug draw).
  std::size_t bodyCount() const { return bodies_.size(); }
  std::size_t soloCount() const { return solos_.size(); }

 private:
  void RebuildBody(Rigidbody& rb);
  void UpdateSolo(Collider& c);
  void DropSolo(Collider& c);
  void SyncFromTransforms();
  void SyncSolos();
  void RunWheels(float dt);
  void WriteBack();
  void Dispatch();

  std::unique_ptr<PhysicsWorld> world_;
  std::vector<Rigidbody*> bodies_;  // in the order they joined
  std::vector<Collider*> solos_;    // colliders that are their own world object
  std::vector<WheelCollider*> wheels_;
  std::vector<Rigidbody*> dirtyBodies_;
  std::vector<Collider*> dirtyColliders_;
  // Solo colliders whose transform moved since the last sync: the others cost nothing then.
  std::vector<Collider*> movedSolos_;
  std::uint64_t nextSoloSeq_ = 0;
  std::uint32_t layerChanges_ = 0;  // GameObject::layerChanges() at the last sync
};

}  // namespace eng
