#pragma once
// The Bullet side of PhysicsWorld, shared by its source files: conversions, the world and
// its bodies' records. The work is in the .cpp files beside this one, by job: shapes
// (WorldShapes), bodies in the world (WorldBodies), touching pairs and their events
// (WorldPairs), the exact box ray test (BoxRay). Included only by engine/physics .cpp files.

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

// Built against the single-precision Bullet (libbullet-dev's default libraries).
static_assert(sizeof(btScalar) == sizeof(float), "link the float build of Bullet");

namespace eng {

inline btVector3 ToBt(const glm::vec3& v) {
  return {v.x, v.y, v.z};
}
inline btQuaternion ToBt(const glm::quat& q) {
  return {q.x, q.y, q.z, q.w};
}
inline glm::vec3 ToGlm(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline glm::quat ToGlm(const btQuaternion& q) {
  return {q.w(), q.x(), q.y(), q.z()};
}
inline btTransform MakeTransform(const glm::vec3& p, const glm::quat& r) {
  return btTransform(ToBt(r), ToBt(p));
}

// Distances below which a contact starts a pair; a pair then lasts while its manifold holds
// points, so a resting contact does not flicker between touching and not.
constexpr float kCollisionStart = 0.005f;
constexpr float kTriggerStart = 0.0f;
constexpr float kMinSize = 0.001f;

struct PhysicsWorld::Impl {
  struct Object {
    BodyId id = kNoBody;
    bool alive = false;
    bool enabled = true;
    bool inWorld = false;
    Motion motion = Motion::Static;
    std::unique_ptr<btCollisionObject> co;  // a btRigidBody for kinematic and dynamic
    std::unique_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> children;
    std::vector<std::unique_ptr<btStridingMeshInterface>> meshes;
    std::vector<ShapeDef> defs;
    bool compound = false;
    btTransform frame = btTransform::getIdentity();  // object frame -> Bullet body frame
    btTransform frameInverse = btTransform::getIdentity();
    bool identityFrame = true;
    BodySettings settings;
    int layer = 0;
    std::uint32_t owner = 0;
    void* user = nullptr;
    btVector3 angularAccel{0, 0, 0};
    btVector3 linearAccel{0, 0, 0};
    btVector3 preVelocity{0, 0, 0};
    bool hasTarget = false;
    btTransform target;
    bool movedStatic = false;

    btRigidBody* body() const {
      return motion == Motion::Kinematic || motion == Motion::Dynamic
                 ? static_cast<btRigidBody*>(co.get())
                 : nullptr;
    }
  };

  // Which pairs of objects the broadphase keeps: no pair inside one owner, no two
  // triggers, and static pieces only against what moves or a carried trigger.
  struct Filter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
  };

  struct PairKey {
    BodyId a, b;
    int sa, sb;
    auto operator<=>(const PairKey&) const = default;
  };
  struct Pair {
    PairKey key;
    bool trigger;
    int reportA = 0, reportB = 0;  // the shapes a trigger pair names in its events
  };
  struct Began {
    PairKey key;
    int reportA, reportB;
    const btPersistentManifold* manifold;
    bool swapped;
  };

  // Bullet's default pools hold 4096 manifolds and algorithms, over 4 MB written at
  // start; a track needs a few hundred, and a full pool falls back to the heap.
  static btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
  }
  btDefaultCollisionConfiguration config{PoolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  Filter filter;
  std::vector<std::unique_ptr<Object>> objects;  // stable addresses: Bullet holds them
  std::vector<BodyId> freeIds;
  std::vector<BodyId> movedStatics;  // moved since the last step
  std::vector<BodyId> awakeStatics;  // awake for the step being taken
  std::vector<Pair> pairs;           // sorted by key: the pairs touching after the last step
  std::vector<Pair> scratch;
  std::vector<Began> began;
  std::vector<PairEvent> events;
  std::vector<ContactPointData> contacts;
  std::vector<BodyId> moved;
  std::vector<Object*> moving;  // kinematic and dynamic objects in the world, by id
  bool movingDirty = true;
  std::vector<std::pair<BodyId, btVector3>> frozen;
  float dampingDt = -1.0f;
  int count = 0;

  Impl();
  ~Impl();

  Object& Get(BodyId id) {
    assert(id < objects.size() && objects[id]->alive &&
           "stale or invalid BodyId: the body was destroyed or never made; ask IsValid, or drop "
           "the id when its body goes");
    return *objects[id];
  }
  const Object& Get(BodyId id) const {
    assert(id < objects.size() && objects[id]->alive &&
           "stale or invalid BodyId: the body was destroyed or never made; ask IsValid, or drop "
           "the id when its body goes");
    return *objects[id];
  }
  // The object's pose (its transform's frame, not the Bullet body's).
  btTransform Pose(const Object& o) const {
    if (o.identityFrame) return o.co->getWorldTransform();
    return o.co->getWorldTransform() * o.frameInverse;
  }

  // Shapes (WorldShapes.cpp).
  std::unique_ptr<btCollisionShape> BuildShape(Object& o, const ShapeDef& d);
  glm::vec3 AutoCenter(const Object& o) const;
  // One shape placed by the body frame when it can, else a compound around the centre of mass.
  void BuildShapes(Object& o);
  btVector3 Inertia(const Object& o, float mass) const;

  // Bodies in the world (WorldBodies.cpp).
  void ApplyMotion(Object& o);
  void ApplyConstraints(Object& o);
  void ApplyGravity(Object& o);
  void ApplyDamping(Object& o, float dt);
  void Add(Object& o);
  void WakeTouching(const btCollisionObject* co);
  // An object that leaves the world leaves its pairs without events; one only rebuilt
  // (keepPairs) keeps them.
  void Remove(Object& o, bool keepPairs = false);
  void Rebuild(Object& o, const btTransform& pose);
  // A static piece or trigger was moved: awake for the next step, asleep again after it.
  void MarkStaticMoved(Object& o);

  // Touching pairs and their events after a step (WorldPairs.cpp).
  void CollectPairs();
  void FindTouching();
  void RaiseCollisionEnters();
  void RaiseTriggerEvents();
  void* ShapeUser(BodyId id, int shape) const;
};

// Volume of a shape definition, for the centre of mass and the inertia of compounds.
float ShapeVolume(const ShapeDef& d);

inline float MaxAbs(const glm::vec3& s) {
  return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

}  // namespace eng
