#pragma once
// eng::PhysicsWorld: the engine's rigid-body world over Bullet, addressed by plain ids.
// It owns bodies, static colliders and triggers, steps them, finds trigger and contact pairs
// and answers ray queries. It knows nothing of game objects; the components map onto it.
// Bullet itself stays inside PhysicsWorld.cpp.

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace eng {

using BodyId = std::uint32_t;
inline constexpr BodyId kNoBody = 0xFFFFFFFFu;

// How a force or torque acts, as games expect it:
//   Force           continuous, mass-scaled:    dv = F / m * dt   (torque: dw = I^-1 * T * dt)
//   Acceleration    continuous, mass ignored:   dv = a * dt       (torque: dw = a * dt)
//   Impulse         instantaneous, mass-scaled: dv = J / m        (torque: dw = I^-1 * J)
//   VelocityChange  instantaneous, mass ignored: dv = v           (torque: dw = v)
// Continuous modes take effect in the next step; instantaneous ones at once.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

enum class ShapeType { Box, Sphere, Capsule, ConvexHull, TriangleMesh };

// Vertex and index data of a convex hull or triangle mesh, shared between shapes.
struct MeshData {
  std::vector<glm::vec3> vertices;
  std::vector<std::uint32_t> indices;  // triangles; unused by convex hulls
};

struct ShapeDef {
  ShapeType type = ShapeType::Box;
  glm::vec3 halfExtents{0.5f};  // box
  float radius = 0.5f;          // sphere, capsule
  float height = 2.0f;          // capsule, end to end
  int axis = 1;                 // capsule direction: 0 X, 1 Y, 2 Z
  std::shared_ptr<const MeshData> mesh;
  glm::vec3 position{0.0f};  // relative to the object's frame
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};  // world scale of the collider, baked into the shape
  float friction = 0.6f;
  float restitution = 0.0f;
  void* user = nullptr;  // handed back in events and hits
};

enum class Motion { Static, Kinematic, Dynamic, Trigger };

// Freeze bits, world axes.
enum Constraint : std::uint32_t {
  kFreezeNone = 0,
  kFreezePositionX = 1u << 1,
  kFreezePositionY = 1u << 2,
  kFreezePositionZ = 1u << 3,
  kFreezeRotationX = 1u << 4,
  kFreezeRotationY = 1u << 5,
  kFreezeRotationZ = 1u << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

// How a moving body moves: what a rigid body configures, handed to the world and kept there
// as one record.
struct BodySettings {
  float mass = 1.0f;
  bool useGravity = true;
  float drag = 0.0f;          // per second, 1 / (1 + drag * dt) per step
  float angularDrag = 0.05f;  // same law for spin
  std::uint32_t constraints = kFreezeNone;
  bool automaticCenterOfMass = true;
  glm::vec3 centerOfMass{0.0f};  // object frame; used when automaticCenterOfMass is off
};

struct BodyDef {
  Motion motion = Motion::Static;
  std::vector<ShapeDef> shapes;  // a trigger takes exactly one
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  BodySettings settings;
  int layer = 0;  // 0..31
  // Objects with the same non-zero owner never pair; a trigger with an owner is carried by
  // a body and also senses static objects.
  std::uint32_t owner = 0;
  void* user = nullptr;
};

struct RayHit {
  BodyId body = kNoBody;
  int shape = -1;
  void* shapeUser = nullptr;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
};

struct ContactPointData {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};  // points from b toward a
  float separation = 0.0f;
  void* userA = nullptr;  // the shapes of a and b that touch here
  void* userB = nullptr;
};

// Pairs are whole objects: a body of several shapes enters a trigger, or starts touching
// another object, once; its event names the lowest shape touching when the pair began, and a
// collision carries the contact points of every shape that touches in that step.
enum class PairEventKind { TriggerEnter, TriggerExit, CollisionEnter };

struct PairEvent {
  PairEventKind kind = PairEventKind::CollisionEnter;
  BodyId a = kNoBody, b = kNoBody;
  int shapeA = -1, shapeB = -1;
  void* userA = nullptr;  // shape user of a's touched shape
  void* userB = nullptr;
  glm::vec3 relativeVelocity{0.0f};        // velocity of b relative to a, before the step
  int firstContact = 0, contactCount = 0;  // into contacts()
};

struct RayQuery {
  std::uint32_t layerMask = 0xFFFFFFFFu;
  bool hitTriggers = true;
  BodyId ignore = kNoBody;        // e.g. a wheel's own body
  std::uint32_t ignoreOwner = 0;  // and everything with this owner
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  glm::vec3 gravity() const;
  void SetGravity(const glm::vec3& g);

  // Objects are created in the world; Disable takes them out without losing their state.
  BodyId Create(const BodyDef& def);
  void Destroy(BodyId id);
  bool IsValid(BodyId id) const;
  void SetEnabled(BodyId id, bool enabled);
  bool enabled(BodyId id) const;
  // Replaces the shapes (compound children) and recomputes mass properties.
  void SetShapes(BodyId id, const std::vector<ShapeDef>& shapes);
  // Moves one shape within its object (a part animated on a moving body); mass properties
  // stay as they were.
  void SetShapePose(BodyId id, int index, const glm::vec3& position, const glm::quat& rotation);
  void SetLayer(BodyId id, int layer);
  int layer(BodyId id) const;
  void SetOwner(BodyId id, std::uint32_t owner);
  void SetUser(BodyId id, void* user);
  void* user(BodyId id) const;

  Motion motion(BodyId id) const;
  // Kinematic <-> dynamic; static and trigger objects keep their kind.
  void SetKinematic(BodyId id, bool kinematic);
  void SetMass(BodyId id, float mass);
  float mass(BodyId id) const;
  void SetUseGravity(BodyId id, bool on);
  void SetDrag(BodyId id, float drag, float angularDrag);
  void SetCenterOfMass(BodyId id, bool automatic, const glm::vec3& local);
  glm::vec3 centerOfMassWorld(BodyId id) const;
  void SetConstraints(BodyId id, std::uint32_t freezeBits);
  std::uint32_t constraints(BodyId id) const;

  // Pose of the object's frame (not the centre of mass). SetPose teleports and wakes;
  // for a kinematic body, MoveKinematic sets where it will be after the next step, so that
  // it sweeps there with a velocity and pushes what is in the way.
  void SetPose(BodyId id, const glm::vec3& position, const glm::quat& rotation);
  void MoveKinematic(BodyId id, const glm::vec3& position, const glm::quat& rotation);
  glm::vec3 position(BodyId id) const;
  glm::quat rotation(BodyId id) const;
  void GetPose(BodyId id, glm::vec3* position, glm::quat* rotation) const;

  glm::vec3 velocity(BodyId id) const;
  glm::vec3 angularVelocity(BodyId id) const;  // radians per second, world axes
  void SetVelocity(BodyId id, const glm::vec3& v);
  void SetAngularVelocity(BodyId id, const glm::vec3& w);
  glm::vec3 PointVelocity(BodyId id, const glm::vec3& worldPoint) const;
  void AddForce(BodyId id, const glm::vec3& f, ForceMode mode);
  void AddForceAtPosition(BodyId id, const glm::vec3& f, const glm::vec3& worldPoint,
                          ForceMode mode);
  void AddTorque(BodyId id, const glm::vec3& t, ForceMode mode);

  bool IsSleeping(BodyId id) const;
  void Sleep(BodyId id);
  void WakeUp(BodyId id);

  // One fixed step. Events of the step replace those of the previous one.
  void Step(float dt);
  const std::vector<PairEvent>& events() const;
  const std::vector<ContactPointData>& contacts() const;
  // Objects whose pose the last step changed (dynamic, awake), in creation order.
  const std::vector<BodyId>& moved() const;

  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
               const RayQuery& query, RayHit* hit) const;

  // Counts for tests and the debug overlay.
  int bodyCount() const;
  // Objects Bullet refreshes in a step (awake): what moves, and a static piece only in the
  // step after it was placed or moved.
  int awakeCount() const;

  // The Bullet side, defined in internal/WorldImpl.h for this module's source files only.
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
