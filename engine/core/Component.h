#pragma once
// Components and behaviours: what game code attaches to game objects.
// The engine calls a behaviour's hooks in the frame order of Engine.h and by the
// lifecycle rules there; components without hooks (data holders) derive from Component.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace eng {

class GameObject;
class Transform;
class Collider;
struct Collision;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  // Convenience pass-throughs to the owning object.
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  // The registered type name ("Rigidbody", "GSF_MainMenu"), empty if unregistered.
  const std::string& typeName() const;

 protected:
  // Copies keep the fields of derived classes but none of the identity: a clone
  // belongs to no object until the engine attaches it.
  Component(const Component& other) : Object(other) {}
  Component& operator=(const Component&) { return *this; }

 private:
  friend class GameObject;
  friend class Behaviour;
  friend class Engine;
  GameObject* gameObject_ = nullptr;
};

using RoutineId = std::uint64_t;

class Behaviour : public Component {
 public:
  Behaviour() = default;
  ~Behaviour() override = default;

  bool enabled() const { return enabled_; }
  // Disabling calls OnDisable but keeps the routines running; enabling calls OnEnable.
  void SetEnabled(bool value);
  // Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Lifecycle hooks (see Engine.h for when each runs).
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(const Collision&) {}

  // Starts a routine: its body runs at once up to its first wait. The routine belongs to
  // this behaviour and stops when its object is deactivated or destroyed.
  RoutineId StartRoutine(Routine routine);
  // Idempotent; stopping a finished or unknown routine does nothing. Safe from inside.
  void StopRoutine(RoutineId id);
  void StopAllRoutines();
  bool IsRoutineRunning(RoutineId id) const;

  // Calls f after `delay` scaled seconds; repeating calls then come every `rate` seconds,
  // on a fixed schedule (delay, delay + rate, ...) that does not drift with the frame rate.
  // Invokes keep going while the object is inactive; CancelInvoke or destruction ends them.
  void Invoke(std::function<void()> f, float delay);
  void InvokeRepeating(std::function<void()> f, float delay, float rate);
  void CancelInvoke();
  bool IsInvoking() const;

 protected:
  Behaviour(const Behaviour& other) : Component(other), enabled_(other.enabled_) {}
  Behaviour& operator=(const Behaviour&) { return *this; }

 private:
  friend class Engine;
  friend class GameObject;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // OnEnable ran without a matching OnDisable yet
  bool queuedForStart_ = false;
};

}  // namespace eng
