#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <tuple>

#include "engine/core/Log.h"

// This file is built against the single-precision Bullet (libbullet-dev's default libraries).
static_assert(sizeof(btScalar) == sizeof(float), "link the float build of Bullet");

namespace eng {
namespace {

btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
btTransform MakeTransform(const glm::vec3& p, const glm::quat& r) {
  return btTransform(ToBt(r), ToBt(p));
}

// Distances below which a contact starts a pair; a pair then lasts while its manifold holds
// points, so a resting contact does not flicker between touching and not.
constexpr float kCollisionStart = 0.005f;
constexpr float kTriggerStart = 0.0f;
constexpr float kMinSize = 0.001f;

float MaxAbs(const glm::vec3& s) {
  return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

float ShapeVolume(const ShapeDef& d) {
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

}  // namespace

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
          mesh->addTriangle(ToBt(vs[is[i]] * s), ToBt(vs[is[i + 1]] * s),
                            ToBt(vs[is[i + 2]] * s), false);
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
    if (o.defs.size() == 1 &&
        (!moving || glm::all(glm::lessThan(glm::abs(com - o.defs[0].position),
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
      compound->addChildShape(MakeTransform(d.position - com, d.rotation),
                              o.children.back().get());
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
      b->setCollisionFlags(b->getCollisionFlags() &
                           ~(btCollisionObject::CF_KINEMATIC_OBJECT |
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

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

glm::vec3 PhysicsWorld::gravity() const { return ToGlm(impl_->world.getGravity()); }

void PhysicsWorld::SetGravity(const glm::vec3& g) {
  impl_->world.setGravity(ToBt(g));
  for (auto& o : impl_->objects)
    if (o->alive) impl_->ApplyGravity(*o);
}

BodyId PhysicsWorld::Create(const BodyDef& def) {
  BodyId id;
  if (!impl_->freeIds.empty()) {
    id = impl_->freeIds.back();
    impl_->freeIds.pop_back();
  } else {
    id = static_cast<BodyId>(impl_->objects.size());
    impl_->objects.push_back(std::make_unique<Impl::Object>());
  }
  Impl::Object& o = *impl_->objects[id];
  o = Impl::Object{};
  o.id = id;
  o.alive = true;
  o.motion = def.motion;
  o.defs = def.shapes;
  if (o.motion == Motion::Trigger && o.defs.size() > 1) {
    Log::Warning("physics: a trigger object takes one shape; extra shapes ignored");
    o.defs.resize(1);
  }
  o.mass = def.mass;
  o.useGravity = def.useGravity;
  o.drag = def.drag;
  o.angularDrag = def.angularDrag;
  o.autoCom = def.autoCenterOfMass;
  o.comLocal = def.centerOfMass;
  o.constraints = def.constraints;
  o.layer = def.layer;
  o.owner = def.owner;
  o.user = def.user;
  o.enabled = true;
  impl_->Rebuild(o, MakeTransform(def.position, def.rotation));
  ++impl_->count;
  return id;
}

void PhysicsWorld::Destroy(BodyId id) {
  if (!IsValid(id)) return;
  Impl::Object& o = impl_->Get(id);
  impl_->Remove(o);
  std::erase(impl_->movedStatics, id);
  o = Impl::Object{};
  impl_->freeIds.push_back(id);
  // Reuse the lowest ids first so that creation order stays the iteration order.
  std::sort(impl_->freeIds.begin(), impl_->freeIds.end(), std::greater<>());
  --impl_->count;
}

bool PhysicsWorld::IsValid(BodyId id) const {
  return id < impl_->objects.size() && impl_->objects[id]->alive;
}

void PhysicsWorld::SetEnabled(BodyId id, bool on) {
  Impl::Object& o = impl_->Get(id);
  if (o.enabled == on) return;
  o.enabled = on;
  if (on) {
    impl_->Add(o);
    if (btRigidBody* b = o.body()) b->activate(true);
  } else {
    impl_->Remove(o);
  }
}

bool PhysicsWorld::enabled(BodyId id) const { return impl_->Get(id).enabled; }

void PhysicsWorld::SetShapes(BodyId id, const std::vector<ShapeDef>& shapes) {
  Impl::Object& o = impl_->Get(id);
  btTransform pose = impl_->Pose(o);
  o.defs = shapes;
  if (o.motion == Motion::Trigger && o.defs.size() > 1) o.defs.resize(1);
  impl_->Rebuild(o, pose);
}

void PhysicsWorld::SetShapePose(BodyId id, int index, const glm::vec3& p, const glm::quat& r) {
  Impl::Object& o = impl_->Get(id);
  if (index < 0 || index >= static_cast<int>(o.defs.size())) return;
  o.defs[std::size_t(index)].position = p;
  o.defs[std::size_t(index)].rotation = r;
  if (o.compound) {
    // The body stays in the world with its pairs; only the child moves.
    auto* compound = static_cast<btCompoundShape*>(o.shape.get());
    compound->updateChildTransform(index, MakeTransform(p - ToGlm(o.frame.getOrigin()), r), true);
  } else {
    btTransform pose = impl_->Pose(o);
    o.frame = MakeTransform(p, r);
    o.frameInverse = o.frame.inverse();
    o.identityFrame = p == glm::vec3(0.0f) && r == glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    o.co->setWorldTransform(pose * o.frame);
    o.co->setInterpolationWorldTransform(pose * o.frame);
  }
  if (o.inWorld) impl_->world.updateSingleAabb(o.co.get());
  if (btRigidBody* b = o.body()) b->activate(true);
}

void PhysicsWorld::SetLayer(BodyId id, int layer) {
  Impl::Object& o = impl_->Get(id);
  o.layer = std::clamp(layer, 0, 31);
  if (btBroadphaseProxy* p = o.co->getBroadphaseHandle()) p->m_collisionFilterGroup = 1 << o.layer;
}

int PhysicsWorld::layer(BodyId id) const { return impl_->Get(id).layer; }

void PhysicsWorld::SetOwner(BodyId id, std::uint32_t owner) { impl_->Get(id).owner = owner; }
void PhysicsWorld::SetUser(BodyId id, void* u) { impl_->Get(id).user = u; }
void* PhysicsWorld::user(BodyId id) const { return impl_->Get(id).user; }
Motion PhysicsWorld::motion(BodyId id) const { return impl_->Get(id).motion; }

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
  Impl::Object& o = impl_->Get(id);
  if (o.motion != Motion::Kinematic && o.motion != Motion::Dynamic) return;
  Motion want = kinematic ? Motion::Kinematic : Motion::Dynamic;
  if (o.motion == want) return;
  btTransform pose = impl_->Pose(o);
  bool wasIn = o.inWorld;
  if (wasIn) impl_->Remove(o, true);
  o.motion = want;
  o.hasTarget = false;
  // The centre of mass of a kinematic body is not used, but the frame must match the shape.
  impl_->Rebuild(o, pose);
  if (!wasIn && o.inWorld) impl_->Remove(o, true);
  if (want == Motion::Dynamic) {
    auto* b = o.body();
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->activate(true);
  }
}

void PhysicsWorld::SetMass(BodyId id, float m) {
  Impl::Object& o = impl_->Get(id);
  o.mass = std::max(m, 1e-4f);
  if (o.motion == Motion::Dynamic) impl_->ApplyMotion(o);
}

float PhysicsWorld::mass(BodyId id) const { return impl_->Get(id).mass; }

void PhysicsWorld::SetUseGravity(BodyId id, bool on) {
  Impl::Object& o = impl_->Get(id);
  o.useGravity = on;
  impl_->ApplyGravity(o);
  if (btRigidBody* b = o.body(); b != nullptr && on) b->activate(true);
}

void PhysicsWorld::SetDrag(BodyId id, float drag, float angularDrag) {
  Impl::Object& o = impl_->Get(id);
  o.drag = std::max(0.0f, drag);
  o.angularDrag = std::max(0.0f, angularDrag);
  impl_->dampingDt = -1.0f;
}

void PhysicsWorld::SetCenterOfMass(BodyId id, bool automatic, const glm::vec3& local) {
  Impl::Object& o = impl_->Get(id);
  o.autoCom = automatic;
  o.comLocal = local;
  if (o.motion == Motion::Dynamic || o.motion == Motion::Kinematic)
    impl_->Rebuild(o, impl_->Pose(o));
}

glm::vec3 PhysicsWorld::centerOfMassWorld(BodyId id) const {
  return ToGlm(impl_->Get(id).co->getWorldTransform().getOrigin());
}

void PhysicsWorld::SetConstraints(BodyId id, std::uint32_t bits) {
  Impl::Object& o = impl_->Get(id);
  o.constraints = bits & kFreezeAll;
  impl_->ApplyConstraints(o);
  if (btRigidBody* b = o.body()) {
    b->setLinearVelocity(b->getLinearVelocity() * b->getLinearFactor());
    b->setAngularVelocity(b->getAngularVelocity() * b->getAngularFactor());
  }
}

std::uint32_t PhysicsWorld::constraints(BodyId id) const { return impl_->Get(id).constraints; }

void PhysicsWorld::SetPose(BodyId id, const glm::vec3& p, const glm::quat& r) {
  Impl::Object& o = impl_->Get(id);
  btTransform t = MakeTransform(p, r) * o.frame;
  o.co->setWorldTransform(t);
  o.co->setInterpolationWorldTransform(t);
  o.hasTarget = false;
  if (btRigidBody* b = o.body()) {
    b->activate(true);
  } else if (!o.movedStatic) {
    o.movedStatic = true;
    impl_->movedStatics.push_back(id);
  }
  if (o.inWorld) impl_->world.updateSingleAabb(o.co.get());
}

void PhysicsWorld::MoveKinematic(BodyId id, const glm::vec3& p, const glm::quat& r) {
  Impl::Object& o = impl_->Get(id);
  if (o.motion != Motion::Kinematic) {
    SetPose(id, p, r);
    return;
  }
  o.target = MakeTransform(p, r) * o.frame;
  o.hasTarget = true;
}

void PhysicsWorld::GetPose(BodyId id, glm::vec3* position, glm::quat* rotation) const {
  btTransform t = impl_->Pose(impl_->Get(id));
  if (position != nullptr) *position = ToGlm(t.getOrigin());
  if (rotation != nullptr) *rotation = ToGlm(t.getRotation());
}

glm::vec3 PhysicsWorld::position(BodyId id) const {
  return ToGlm(impl_->Pose(impl_->Get(id)).getOrigin());
}

glm::quat PhysicsWorld::rotation(BodyId id) const {
  return ToGlm(impl_->Pose(impl_->Get(id)).getRotation());
}

glm::vec3 PhysicsWorld::velocity(BodyId id) const {
  const btRigidBody* b = impl_->Get(id).body();
  return b ? ToGlm(b->getLinearVelocity()) : glm::vec3(0.0f);
}

glm::vec3 PhysicsWorld::angularVelocity(BodyId id) const {
  const btRigidBody* b = impl_->Get(id).body();
  return b ? ToGlm(b->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetVelocity(BodyId id, const glm::vec3& v) {
  btRigidBody* b = impl_->Get(id).body();
  if (b == nullptr || impl_->Get(id).motion != Motion::Dynamic) return;
  b->setLinearVelocity(ToBt(v) * b->getLinearFactor());
  if (v != glm::vec3(0.0f)) b->activate(true);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, const glm::vec3& w) {
  btRigidBody* b = impl_->Get(id).body();
  if (b == nullptr || impl_->Get(id).motion != Motion::Dynamic) return;
  b->setAngularVelocity(ToBt(w) * b->getAngularFactor());
  if (w != glm::vec3(0.0f)) b->activate(true);
}

glm::vec3 PhysicsWorld::PointVelocity(BodyId id, const glm::vec3& p) const {
  const btRigidBody* b = impl_->Get(id).body();
  if (b == nullptr) return glm::vec3(0.0f);
  return ToGlm(b->getVelocityInLocalPoint(ToBt(p) - b->getCenterOfMassPosition()));
}

void PhysicsWorld::AddForce(BodyId id, const glm::vec3& f, ForceMode mode) {
  Impl::Object& o = impl_->Get(id);
  btRigidBody* b = o.body();
  if (b == nullptr || o.motion != Motion::Dynamic) return;
  b->activate(true);
  switch (mode) {
    case ForceMode::Force:
      b->applyCentralForce(ToBt(f));
      break;
    case ForceMode::Acceleration:
      o.linearAccel += ToBt(f);
      break;
    case ForceMode::Impulse:
      b->applyCentralImpulse(ToBt(f));
      break;
    case ForceMode::VelocityChange:
      b->setLinearVelocity(b->getLinearVelocity() + ToBt(f) * b->getLinearFactor());
      break;
  }
}

void PhysicsWorld::AddForceAtPosition(BodyId id, const glm::vec3& f, const glm::vec3& p,
                                      ForceMode mode) {
  Impl::Object& o = impl_->Get(id);
  btRigidBody* b = o.body();
  if (b == nullptr || o.motion != Motion::Dynamic) return;
  btVector3 rel = ToBt(p) - b->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force:
      b->activate(true);
      b->applyForce(ToBt(f), rel);
      break;
    case ForceMode::Impulse:
      b->activate(true);
      b->applyImpulse(ToBt(f), rel);
      break;
    case ForceMode::Acceleration:
      AddForceAtPosition(id, f * o.mass, p, ForceMode::Force);
      break;
    case ForceMode::VelocityChange:
      AddForceAtPosition(id, f * o.mass, p, ForceMode::Impulse);
      break;
  }
}

void PhysicsWorld::AddTorque(BodyId id, const glm::vec3& t, ForceMode mode) {
  Impl::Object& o = impl_->Get(id);
  btRigidBody* b = o.body();
  if (b == nullptr || o.motion != Motion::Dynamic) return;
  b->activate(true);
  switch (mode) {
    case ForceMode::Force:
      b->applyTorque(ToBt(t));
      break;
    case ForceMode::Acceleration:
      o.angularAccel += ToBt(t);
      break;
    case ForceMode::Impulse:
      b->applyTorqueImpulse(ToBt(t));
      break;
    case ForceMode::VelocityChange:
      b->setAngularVelocity(b->getAngularVelocity() + ToBt(t) * b->getAngularFactor());
      break;
  }
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
  const btRigidBody* b = impl_->Get(id).body();
  return b != nullptr && b->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::Sleep(BodyId id) {
  Impl::Object& o = impl_->Get(id);
  btRigidBody* b = o.body();
  if (b == nullptr || o.motion != Motion::Dynamic) return;
  b->setLinearVelocity(btVector3(0, 0, 0));
  b->setAngularVelocity(btVector3(0, 0, 0));
  b->setActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::WakeUp(BodyId id) {
  if (btRigidBody* b = impl_->Get(id).body()) b->activate(true);
}

void PhysicsWorld::Step(float dt) {
  Impl& m = *impl_;
  if (dt <= 0.0f) return;
  if (dt != m.dampingDt) {
    for (auto& o : m.objects)
      if (o->alive) m.ApplyDamping(*o, dt);
    m.dampingDt = dt;
  }
  // Bodies resting on a static piece that moved must notice it.
  for (BodyId id : m.movedStatics) {
    Impl::Object& o = *m.objects[id];
    o.movedStatic = false;
    if (o.inWorld) m.WakeTouching(o.co.get());
  }
  m.movedStatics.clear();
  if (m.movingDirty) {
    // Bodies that move, in id order: the statics need no visit in the step.
    m.moving.clear();
    for (auto& o : m.objects)
      if (o->alive && o->inWorld && o->body() != nullptr) m.moving.push_back(o.get());
    m.movingDirty = false;
  }
  m.frozen.clear();
  for (Impl::Object* op : m.moving) {
    Impl::Object& o = *op;
    btRigidBody* b = o.body();
    if (o.motion == Motion::Kinematic) {
      if (o.hasTarget) {
        b->setWorldTransform(o.target);
        o.hasTarget = false;
      }
    } else {
      if (!o.angularAccel.isZero() || !o.linearAccel.isZero()) {
        b->setAngularVelocity(b->getAngularVelocity() +
                              o.angularAccel * dt * b->getAngularFactor());
        b->setLinearVelocity(b->getLinearVelocity() + o.linearAccel * dt * b->getLinearFactor());
        o.angularAccel.setZero();
        o.linearAccel.setZero();
      }
      // Remember frozen coordinates: the solver's position correction may nudge them.
      if (o.constraints & kFreezePosition)
        m.frozen.emplace_back(o.id, o.co->getWorldTransform().getOrigin());
    }
    o.preVelocity = b->getLinearVelocity();
  }
  m.world.stepSimulation(dt, 0, dt);
  for (auto& [id, origin] : m.frozen) {
    Impl::Object& o = *m.objects[id];
    btTransform t = o.co->getWorldTransform();
    btVector3 p = t.getOrigin();
    if (o.constraints & kFreezePositionX) p.setX(origin.x());
    if (o.constraints & kFreezePositionY) p.setY(origin.y());
    if (o.constraints & kFreezePositionZ) p.setZ(origin.z());
    t.setOrigin(p);
    o.co->setWorldTransform(t);
  }
  m.moved.clear();
  for (Impl::Object* o : m.moving) {
    // A kinematic body's sweep velocity counts as its velocity for the next step's events.
    if (o->motion == Motion::Kinematic) o->preVelocity = o->body()->getLinearVelocity();
    if (o->motion == Motion::Dynamic && o->co->isActive()) m.moved.push_back(o->id);
  }
  m.CollectPairs();
}

const std::vector<PairEvent>& PhysicsWorld::events() const { return impl_->events; }
const std::vector<ContactPointData>& PhysicsWorld::contacts() const { return impl_->contacts; }
const std::vector<BodyId>& PhysicsWorld::moved() const { return impl_->moved; }
int PhysicsWorld::bodyCount() const { return impl_->count; }

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           const RayQuery& query, RayHit* hit) const {
  float len = glm::length(direction);
  if (!(len > 1e-9f) || !(maxDistance > 0.0f) || !std::isfinite(maxDistance)) {
    if (!(maxDistance > 0.0f) || len <= 1e-9f) return false;
    maxDistance = 1e6f;
  }
  glm::vec3 dir = direction / len;
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);

  struct Callback : btCollisionWorld::RayResultCallback {
    const RayQuery& q;
    btVector3 from, to;
    btVector3 normal{0, 0, 0};
    int shape = -1;
    // The closest box found by the exact test (see BoxesOnly).
    mutable float boxFraction = 2.0f;
    mutable btVector3 boxNormal{0, 0, 0};
    mutable int boxShape = -1;
    mutable const btCollisionObject* boxObject = nullptr;
    Callback(const RayQuery& query, const btVector3& a, const btVector3& b)
        : q(query), from(a), to(b) {}

    // Exact ray against a box; false when the ray misses or starts inside.
    bool RayBox(const btTransform& t, const btVector3& half, float* fraction,
                btVector3* n) const {
      btVector3 o = t.invXform(from);
      btVector3 d = t.getBasis().transpose() * (to - from);
      float enter = -1e30f, exit = 1e30f;
      int axis = -1;
      float sign = 0.0f;
      for (int k = 0; k < 3; ++k) {
        if (std::fabs(d[k]) < 1e-12f) {
          if (std::fabs(o[k]) > half[k]) return false;
          continue;
        }
        float t1 = (-half[k] - o[k]) / d[k], t2 = (half[k] - o[k]) / d[k];
        float s = -1.0f;
        if (t1 > t2) {
          std::swap(t1, t2);
          s = 1.0f;
        }
        if (t1 > enter) {
          enter = t1;
          axis = k;
          sign = s;
        }
        exit = std::min(exit, t2);
      }
      if (axis < 0 || enter > exit || enter < 0.0f || enter > 1.0f) return false;
      btVector3 local(0, 0, 0);
      local[axis] = sign;
      *fraction = enter;
      *n = t.getBasis() * local;
      return true;
    }

    // Bullet's convex ray tests (sub-simplex and GJK alike) are off by centimetres to half a
    // metre, or miss, on long boxes away from their centre: track pieces are long boxes and
    // wheels stand on them. Boxes, alone or in a compound of boxes, are tested exactly here.
    bool BoxesOnly(const btCollisionObject* co) const {
      const btCollisionShape* s = co->getCollisionShape();
      const btTransform& t = co->getWorldTransform();
      auto test = [&](const btTransform& bt, const btBoxShape* box, int index) {
        float f;
        btVector3 n;
        if (RayBox(bt, box->getHalfExtentsWithMargin(), &f, &n) && f < boxFraction) {
          boxFraction = f;
          boxNormal = n;
          boxShape = index;
          boxObject = co;
        }
      };
      if (s->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        test(t, static_cast<const btBoxShape*>(s), 0);
        return true;
      }
      if (s->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
      auto* c = static_cast<const btCompoundShape*>(s);
      for (int i = 0; i < c->getNumChildShapes(); ++i)
        if (c->getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
      for (int i = 0; i < c->getNumChildShapes(); ++i)
        test(t * c->getChildTransform(i), static_cast<const btBoxShape*>(c->getChildShape(i)), i);
      return true;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
      if ((proxy->m_collisionFilterGroup & static_cast<int>(q.layerMask)) == 0) return false;
      auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
      auto* o = static_cast<const Impl::Object*>(co->getUserPointer());
      if (o == nullptr) return false;
      if (o->id == q.ignore) return false;
      if (q.ignoreOwner != 0 && o->owner == q.ignoreOwner) return false;
      if (!q.hitTriggers && o->motion == Motion::Trigger) return false;
      return !BoxesOnly(co);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      normal = normalInWorld ? r.m_hitNormalLocal
                             : m_collisionObject->getWorldTransform().getBasis() *
                                   r.m_hitNormalLocal;
      auto* o = static_cast<const Impl::Object*>(m_collisionObject->getUserPointer());
      shape = 0;
      if (o->compound && r.m_localShapeInfo != nullptr) {
        int i = r.m_localShapeInfo->m_triangleIndex;
        shape = i >= 0 && i < static_cast<int>(o->defs.size()) ? i : 0;
      }
      return r.m_hitFraction;
    }
  } cb(query, from, to);
  cb.m_collisionFilterGroup = -1;
  cb.m_collisionFilterMask = static_cast<int>(query.layerMask);
  impl_->world.rayTest(from, to, cb);
  if (cb.boxObject != nullptr && (!cb.hasHit() || cb.boxFraction <= cb.m_closestHitFraction)) {
    cb.m_collisionObject = cb.boxObject;
    cb.m_closestHitFraction = cb.boxFraction;
    cb.normal = cb.boxNormal;
    cb.shape = cb.boxShape;
  }
  if (cb.m_collisionObject == nullptr) return false;
  if (hit != nullptr) {
    auto* o = static_cast<const Impl::Object*>(cb.m_collisionObject->getUserPointer());
    hit->body = o->id;
    hit->shape = cb.shape;
    hit->shapeUser = cb.shape < static_cast<int>(o->defs.size()) ? o->defs[cb.shape].user : nullptr;
    hit->distance = cb.m_closestHitFraction * maxDistance;
    hit->point = origin + dir * hit->distance;
    hit->normal = glm::normalize(ToGlm(cb.normal));
  }
  return true;
}

}  // namespace eng
