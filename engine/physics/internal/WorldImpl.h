#pragma once
// The Bullet side of PhysicsWorld, shared by its source files: conversions, the world and
// its bodies' records. Included only by engine/physics .cpp files.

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

inline float MaxAbs(const glm::vec3& s) {
  return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

inline float ShapeVolume(const ShapeDef& d) {
  glm::vec3 s = glm::abs(d.scale);
  switch (d.type) {
    case ShapeType::Box:
      return 8.0f * d.halfExtents.x * d.halfExtents.y * d.halfExtents.z * s.x * s.y * s.z;
    case ShapeType::Sphere: {
      float r = d.radius * MaxAbs(s);
      return 4.18879f * r * r * r;
    }
    case ShapeType::Capsule: {
      float r = d.radius, h = std::max(0.0f, d.height - 2.0f * d.radius);
      return 3.14159f * r * r * h + 4.18879f * r * r * r;
    }
    default: {
      if (!d.mesh || d.mesh->vertices.empty()) return 0.0f;
      glm::vec3 lo = d.mesh->vertices[0], hi = lo;
      for (const glm::vec3& v : d.mesh->vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
      }
      glm::vec3 e = (hi - lo) * s;
      return std::max(e.x * e.y * e.z, 1e-6f);
    }
  }
}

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
    float mass = 1.0f;
    bool useGravity = true;
    float drag = 0.0f, angularDrag = 0.05f;
    bool autoCom = true;
    glm::vec3 comLocal{0.0f};
    std::uint32_t constraints = 0;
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

  struct Filter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      auto* a = static_cast<const Object*>(
          static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
      auto* b = static_cast<const Object*>(
          static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
      if (a == nullptr || b == nullptr) return false;
      if (a->owner != 0 && a->owner == b->owner) return false;
      bool ta = a->motion == Motion::Trigger, tb = b->motion == Motion::Trigger;
      if (ta && tb) return false;
      bool da = a->motion == Motion::Dynamic, db = b->motion == Motion::Dynamic;
      if (da || db) return true;
      // A trigger carried by a body (it has an owner) senses static pieces too.
      if ((ta && a->owner != 0) || (tb && b->owner != 0)) return true;
      // Neither moves by itself: only a kinematic body crossing a trigger matters.
      return (ta && b->motion == Motion::Kinematic) || (tb && a->motion == Motion::Kinematic);
    }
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

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  Filter filter;
  std::vector<std::unique_ptr<Object>> objects;  // stable addresses: Bullet holds them
  std::vector<BodyId> freeIds;
  std::vector<BodyId> movedStatics;
  std::vector<Pair> pairs;  // sorted by key: the pairs touching after the last step
  std::vector<Pair> scratch;
  std::vector<PairEvent> events;
  std::vector<ContactPointData> contacts;
  std::vector<BodyId> moved;
  std::vector<Object*> moving;  // kinematic and dynamic objects in the world, by id
  bool movingDirty = true;
  std::vector<std::pair<BodyId, btVector3>> frozen;
  float dampingDt = -1.0f;
  int count = 0;

  Impl() {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Only moving objects need their bounds refreshed; static moves refresh their own.
    world.setForceUpdateAllAabbs(false);
  }

  ~Impl() {
    for (auto& o : objects)
      if (o->alive && o->inWorld) Remove(*o);
  }

  Object& Get(BodyId id) {
    assert(id < objects.size() && objects[id]->alive && "stale or invalid BodyId");
    return *objects[id];
  }
  const Object& Get(BodyId id) const {
    assert(id < objects.size() && objects[id]->alive && "stale or invalid BodyId");
    return *objects[id];
  }

  std::unique_ptr<btCollisionShape> BuildShape(Object& o, const ShapeDef& d) {
    glm::vec3 s = glm::abs(d.scale);
    switch (d.type) {
      // Sizes from files may be zero or negative: keep every shape a small solid.
      case ShapeType::Box:
        return std::make_unique<btBoxShape>(
            ToBt(glm::max(glm::abs(d.halfExtents) * s, glm::vec3(kMinSize))));
      case ShapeType::Sphere:
        return std::make_unique<btSphereShape>(std::max(std::fabs(d.radius) * MaxAbs(s), kMinSize));
      case ShapeType::Capsule: {
        int axis = std::clamp(d.axis, 0, 2);
        float along = s[axis];
        float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        float r = std::max(std::fabs(d.radius) * across, kMinSize);
        float h = std::max(0.0f, d.height * along - 2.0f * r);
        if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
        if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
        return std::make_unique<btCapsuleShape>(r, h);
      }
      case ShapeType::ConvexHull:
      case ShapeType::TriangleMesh: {
        if (!d.mesh || d.mesh->vertices.size() < 3) {
          Log::Warning("physics: mesh collider without vertices; using a small sphere");
          return std::make_unique<btSphereShape>(0.05f);
        }
        bool asMesh = d.type == ShapeType::TriangleMesh && o.motion != Motion::Dynamic &&
                      d.mesh->indices.size() >= 3;
        if (d.type == ShapeType::TriangleMesh && o.motion == Motion::Dynamic)
          Log::Warning("physics: a moving body cannot carry a triangle mesh; using its hull");
        if (!asMesh) {
          auto hull = std::make_unique<btConvexHullShape>();
          for (const glm::vec3& v : d.mesh->vertices) hull->addPoint(ToBt(v * s), false);
          // Bullet grows a hull by its margin; keep that small so a rock sits on its faces.
          hull->setMargin(0.004f);
          hull->recalcLocalAabb();
          return hull;
        }
        auto mesh = std::make_unique<btTriangleMesh>(true, false);
        const auto& vs = d.mesh->vertices;
        const auto& is = d.mesh->indices;
        for (std::size_t i = 0; i + 2 < is.size(); i += 3) {
          if (is[i] >= vs.size() || is[i + 1] >= vs.size() || is[i + 2] >= vs.size()) {
            Log::Warning("physics: mesh collider index out of range; triangle skipped");
            continue;
          }
          mesh->addTriangle(ToBt(vs[is[i]] * s), ToBt(vs[is[i + 1]] * s), ToBt(vs[is[i + 2]] * s),
                            false);
        }
        if (mesh->getNumTriangles() == 0) return std::make_unique<btSphereShape>(0.05f);
        auto shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
        o.meshes.push_back(std::move(mesh));
        return shape;
      }
    }
    return std::make_unique<btSphereShape>(0.5f);
  }

  glm::vec3 AutoCenter(const Object& o) const {
    glm::vec3 sum(0.0f);
    float vol = 0.0f;
    for (const ShapeDef& d : o.defs) {
      float v = ShapeVolume(d);
      sum += d.position * v;
      vol += v;
    }
    return vol > 0.0f ? sum / vol : glm::vec3(0.0f);
  }

  // Builds the Bullet shape: one shape placed by the body frame when it can, else a compound
  // around the centre of mass.
  void BuildShapes(Object& o) {
    o.children.clear();
    o.meshes.clear();
    o.shape.reset();
    o.compound = false;
    bool moving = o.motion == Motion::Dynamic || o.motion == Motion::Kinematic;
    glm::vec3 com = moving ? (o.autoCom ? AutoCenter(o) : o.comLocal) : glm::vec3(0.0f);
    if (o.defs.size() == 1 && (!moving || glm::all(glm::lessThan(glm::abs(com - o.defs[0].position),
                                                                 glm::vec3(1e-6f))))) {
      o.frame = MakeTransform(o.defs[0].position, o.defs[0].rotation);
      o.frameInverse = o.frame.inverse();
      o.identityFrame = o.defs[0].position == glm::vec3(0.0f) &&
                        o.defs[0].rotation == glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
      o.shape = BuildShape(o, o.defs[0]);
      return;
    }
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(o.defs.size()));
    o.frame = btTransform(btQuaternion::getIdentity(), ToBt(com));
    o.frameInverse = o.frame.inverse();
    o.identityFrame = com == glm::vec3(0.0f);
    for (const ShapeDef& d : o.defs) {
      o.children.push_back(BuildShape(o, d));
      compound->addChildShape(MakeTransform(d.position - com, d.rotation), o.children.back().get());
    }
    if (o.defs.empty()) {
      // An object without shapes still needs something to carry its pose.
      o.children.push_back(std::make_unique<btSphereShape>(0.01f));
      compound->addChildShape(btTransform::getIdentity(), o.children.back().get());
    }
    o.compound = true;
    o.shape = std::move(compound);
  }

  btVector3 Inertia(const Object& o, float mass) const {
    if (!o.compound) {
      btVector3 inertia(0, 0, 0);
      o.shape->calculateLocalInertia(mass, inertia);
      return inertia;
    }
    // Sum the children with their share of the mass about the centre of mass; the
    // principal axes are taken as the body's own.
    auto* compound = static_cast<btCompoundShape*>(o.shape.get());
    float total = 0.0f;
    std::vector<float> vols;
    for (const ShapeDef& d : o.defs) {
      vols.push_back(ShapeVolume(d));
      total += vols.back();
    }
    btVector3 sum(0, 0, 0);
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
      float m = total > 0.0f && i < static_cast<int>(vols.size()) ? mass * vols[i] / total : mass;
      btVector3 local(0, 0, 0);
      compound->getChildShape(i)->calculateLocalInertia(m, local);
      const btTransform& t = compound->getChildTransform(i);
      btMatrix3x3 r = t.getBasis();
      btMatrix3x3 diag(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
      btMatrix3x3 rotated = r * diag * r.transpose();
      btVector3 dpos = t.getOrigin();
      float d2 = dpos.length2();
      for (int k = 0; k < 3; ++k) sum[k] += rotated[k][k] + m * (d2 - dpos[k] * dpos[k]);
    }
    return sum;
  }

  void ApplyMotion(Object& o) {
    btRigidBody* b = o.body();
    if (b == nullptr) return;
    if (o.motion == Motion::Kinematic) {
      b->setMassProps(0.0f, btVector3(0, 0, 0));
      b->setCollisionFlags((b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                           ~btCollisionObject::CF_STATIC_OBJECT);
      b->forceActivationState(DISABLE_DEACTIVATION);
      b->setLinearVelocity(btVector3(0, 0, 0));
      b->setAngularVelocity(btVector3(0, 0, 0));
    } else {
      float mass = std::max(o.mass, 1e-4f);
      b->setCollisionFlags(b->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                      btCollisionObject::CF_STATIC_OBJECT));
      b->setMassProps(mass, Inertia(o, mass));
      b->forceActivationState(ACTIVE_TAG);
      b->setDeactivationTime(0.0f);
      // Fast bodies sweep a sphere inside their smallest dimension so they cannot skip
      // through a thin piece in one step.
      btVector3 lo, hi;
      o.shape->getAabb(btTransform::getIdentity(), lo, hi);
      btVector3 ext = (hi - lo) * 0.5f;
      float smallest = std::max(0.01f, std::min({ext.x(), ext.y(), ext.z()}));
      b->setCcdMotionThreshold(smallest * 0.5f);
      b->setCcdSweptSphereRadius(smallest * 0.8f);
    }
    b->updateInertiaTensor();
    ApplyConstraints(o);
    ApplyGravity(o);
  }

  void ApplyConstraints(Object& o) {
    btRigidBody* b = o.body();
    if (b == nullptr) return;
    auto f = [&](std::uint32_t bit) { return (o.constraints & bit) ? 0.0f : 1.0f; };
    b->setLinearFactor(btVector3(f(kFreezePositionX), f(kFreezePositionY), f(kFreezePositionZ)));
    b->setAngularFactor(btVector3(f(kFreezeRotationX), f(kFreezeRotationY), f(kFreezeRotationZ)));
    b->updateInertiaTensor();
  }

  void ApplyGravity(Object& o) {
    btRigidBody* b = o.body();
    if (b == nullptr) return;
    if (o.useGravity && o.motion == Motion::Dynamic) {
      b->setFlags(b->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      b->setGravity(world.getGravity());
    } else {
      b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      b->setGravity(btVector3(0, 0, 0));
    }
  }

  void ApplyDamping(Object& o, float dt) {
    btRigidBody* b = o.body();
    if (b == nullptr || dt <= 0.0f) return;
    // Bullet damps by (1 - d)^dt; choose d so that one step scales by 1 / (1 + drag * dt).
    auto convert = [dt](float drag) {
      if (drag <= 0.0f) return 0.0f;
      return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
    };
    b->setDamping(convert(o.drag), convert(o.angularDrag));
  }

  void Add(Object& o) {
    if (o.inWorld) return;
    movingDirty = true;
    int group = 1 << std::clamp(o.layer, 0, 31);
    if (btRigidBody* b = o.body()) {
      world.addRigidBody(b, group, -1);
      ApplyGravity(o);
    } else {
      world.addCollisionObject(o.co.get(), group, -1);
    }
    o.inWorld = true;
  }

  void WakeTouching(const btCollisionObject* co) {
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const btCollisionObject* other = m->getBody0() == co   ? m->getBody1()
                                       : m->getBody1() == co ? m->getBody0()
                                                             : nullptr;
      if (other != nullptr && !other->isStaticOrKinematicObject())
        const_cast<btCollisionObject*>(other)->activate(true);
    }
  }

  // An object that leaves the world leaves its pairs without events. One that is only
  // rebuilt (a new kind or new shapes) keeps them: the next step finds it still touching,
  // or raises the exits, instead of entering again or never leaving.
  void Remove(Object& o, bool keepPairs = false) {
    if (!o.inWorld) return;
    movingDirty = true;
    WakeTouching(o.co.get());
    if (btRigidBody* b = o.body())
      world.removeRigidBody(b);
    else
      world.removeCollisionObject(o.co.get());
    o.inWorld = false;
    if (!keepPairs)
      std::erase_if(pairs, [&](const Pair& p) { return p.key.a == o.id || p.key.b == o.id; });
  }

  void Rebuild(Object& o, const btTransform& pose) {
    bool wasIn = o.inWorld;
    btVector3 v(0, 0, 0), w(0, 0, 0);
    if (btRigidBody* b = o.body()) {
      v = b->getLinearVelocity();
      w = b->getAngularVelocity();
    }
    if (wasIn) Remove(o, true);
    BuildShapes(o);
    if (o.motion == Motion::Kinematic || o.motion == Motion::Dynamic) {
      btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, o.shape.get());
      info.m_friction = o.defs.empty() ? 0.6f : o.defs[0].friction;
      info.m_restitution = o.defs.empty() ? 0.0f : o.defs[0].restitution;
      auto body = std::make_unique<btRigidBody>(info);
      body->setFlags(0);  // no gyroscopic term: spin stays as set
      body->setSleepingThresholds(0.1f, 0.1f);
      o.co = std::move(body);
    } else {
      o.co = std::make_unique<btCollisionObject>();
      o.co->setCollisionShape(o.shape.get());
      o.co->setFriction(o.defs.empty() ? 0.6f : o.defs[0].friction);
      o.co->setRestitution(o.defs.empty() ? 0.0f : o.defs[0].restitution);
      int flags = btCollisionObject::CF_STATIC_OBJECT;
      if (o.motion == Motion::Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
      o.co->setCollisionFlags(flags);
    }
    o.co->setUserPointer(&o);
    btTransform t = pose * o.frame;
    o.co->setWorldTransform(t);
    o.co->setInterpolationWorldTransform(t);
    ApplyMotion(o);
    if (btRigidBody* b = o.body(); b != nullptr && o.motion == Motion::Dynamic) {
      b->setLinearVelocity(v * b->getLinearFactor());
      b->setAngularVelocity(w * b->getAngularFactor());
    }
    dampingDt = -1.0f;
    if (o.enabled) Add(o);
  }

  btTransform Pose(const Object& o) const {
    if (o.identityFrame) return o.co->getWorldTransform();
    return o.co->getWorldTransform() * o.frameInverse;
  }

  struct Began {
    PairKey key;
    int reportA, reportB;
    const btPersistentManifold* manifold;
    bool swapped;
  };
  std::vector<Began> began;

  void CollectPairs() {
    scratch.clear();
    contacts.clear();
    events.clear();
    began.clear();
    auto byKey = [](const Pair& x, const Pair& y) { return x.key < y.key; };
    auto user = [&](BodyId id, int shape) -> void* {
      const Object& o = *objects[id];
      return shape >= 0 && shape < static_cast<int>(o.defs.size()) ? o.defs[shape].user : nullptr;
    };
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      int np = m->getNumContacts();
      if (np == 0) continue;
      auto* oa = static_cast<Object*>(m->getBody0()->getUserPointer());
      auto* ob = static_cast<Object*>(m->getBody1()->getUserPointer());
      if (oa == nullptr || ob == nullptr) continue;
      bool trigger = oa->motion == Motion::Trigger || ob->motion == Motion::Trigger;
      float closest = m->getContactPoint(0).getDistance();
      for (int k = 1; k < np; ++k) closest = std::min(closest, m->getContactPoint(k).getDistance());
      auto shapeIndex = [](const Object& o, int index) {
        if (!o.compound) return 0;
        return index >= 0 && index < static_cast<int>(o.defs.size()) ? index : 0;
      };
      PairKey key{oa->id, ob->id, shapeIndex(*oa, m->getContactPoint(0).m_index0),
                  shapeIndex(*ob, m->getContactPoint(0).m_index1)};
      bool swapped = key.a > key.b;
      if (swapped) key = PairKey{key.b, key.a, key.sb, key.sa};
      // Pairs are whole objects: a car of several colliders enters a zone, or lands, once.
      // The collider an event names is the lowest one touching when the pair began.
      int reportA = key.sa, reportB = key.sb;
      key.sa = key.sb = 0;
      bool known = std::binary_search(pairs.begin(), pairs.end(), Pair{key, trigger}, byKey);
      if (!known && closest >= (trigger ? kTriggerStart : kCollisionStart)) continue;
      scratch.push_back(Pair{key, trigger, reportA, reportB});
      if (!known && !trigger) began.push_back(Began{key, reportA, reportB, m, swapped});
    }
    // New collisions: one event per pair with the contacts of all its touching shapes.
    std::sort(began.begin(), began.end(), [](const Began& x, const Began& y) {
      return std::tie(x.key, x.reportA, x.reportB) < std::tie(y.key, y.reportA, y.reportB);
    });
    for (std::size_t i = 0; i < began.size();) {
      const Began& first = began[i];
      PairEvent e;
      e.kind = PairEventKind::CollisionEnter;
      e.a = first.key.a;
      e.b = first.key.b;
      e.shapeA = first.reportA;
      e.shapeB = first.reportB;
      e.userA = user(e.a, e.shapeA);
      e.userB = user(e.b, e.shapeB);
      e.relativeVelocity = ToGlm(objects[e.b]->preVelocity - objects[e.a]->preVelocity);
      e.firstContact = static_cast<int>(contacts.size());
      for (; i < began.size() && began[i].key == first.key; ++i) {
        const Began& g = began[i];
        for (int k = 0; k < g.manifold->getNumContacts(); ++k) {
          const btManifoldPoint& p = g.manifold->getContactPoint(k);
          ContactPointData c;
          c.point = ToGlm((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
          // Bullet's normal points from body 1 toward body 0.
          c.normal = ToGlm(g.swapped ? -p.m_normalWorldOnB : p.m_normalWorldOnB);
          c.separation = p.getDistance();
          c.userA = user(e.a, g.reportA);
          c.userB = user(e.b, g.reportB);
          contacts.push_back(c);
        }
      }
      e.contactCount = static_cast<int>(contacts.size()) - e.firstContact;
      events.push_back(e);
    }
    std::sort(scratch.begin(), scratch.end(), [](const Pair& x, const Pair& y) {
      return std::tie(x.key, x.reportA, x.reportB) < std::tie(y.key, y.reportA, y.reportB);
    });
    scratch.erase(std::unique(scratch.begin(), scratch.end(),
                              [](const Pair& x, const Pair& y) { return x.key == y.key; }),
                  scratch.end());
    auto triggerEvent = [&](PairEventKind kind, const Pair& p) {
      PairEvent e;
      e.kind = kind;
      e.a = p.key.a;
      e.b = p.key.b;
      e.shapeA = p.reportA;
      e.shapeB = p.reportB;
      e.userA = user(p.key.a, p.reportA);
      e.userB = user(p.key.b, p.reportB);
      e.firstContact = static_cast<int>(contacts.size());
      events.push_back(e);
    };
    // Trigger pairs that began enter; those that go on keep the collider they entered with.
    for (Pair& p : scratch) {
      if (!p.trigger) continue;
      auto old = std::lower_bound(pairs.begin(), pairs.end(), p, byKey);
      if (old != pairs.end() && old->key == p.key) {
        p.reportA = old->reportA;
        p.reportB = old->reportB;
      } else {
        triggerEvent(PairEventKind::TriggerEnter, p);
      }
    }
    // Trigger pairs that are gone leave.
    for (const Pair& p : pairs)
      if (p.trigger && !std::binary_search(scratch.begin(), scratch.end(), p, byKey))
        triggerEvent(PairEventKind::TriggerExit, p);
    // Enters and exits in key order, whatever order Bullet kept its manifolds in.
    std::stable_sort(events.begin(), events.end(), [](const PairEvent& x, const PairEvent& y) {
      return std::tie(x.a, x.shapeA, x.b, x.shapeB) < std::tie(y.a, y.shapeA, y.b, y.shapeB);
    });
    pairs.swap(scratch);
  }
};

}  // namespace eng
