// The world's objects in Bullet: their kind of motion, mass, constraints, gravity and
// damping, adding to and taking out of the world, rebuilding, and the broadphase filter.

#include "engine/physics/internal/WorldImpl.h"

namespace eng {

bool PhysicsWorld::Impl::Filter::needBroadphaseCollision(btBroadphaseProxy* p0,
                                                         btBroadphaseProxy* p1) const {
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

PhysicsWorld::Impl::Impl() {
  world.setGravity(btVector3(0, -9.81f, 0));
  world.getPairCache()->setOverlapFilterCallback(&filter);
  // Only moving objects need their bounds refreshed; static moves refresh their own.
  world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
  for (auto& o : objects)
    if (o->alive && o->inWorld) Remove(*o);
}

void PhysicsWorld::Impl::ApplyMotion(Object& o) {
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
    float mass = std::max(o.settings.mass, 1e-4f);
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

void PhysicsWorld::Impl::ApplyConstraints(Object& o) {
  btRigidBody* b = o.body();
  if (b == nullptr) return;
  auto f = [&](std::uint32_t bit) { return (o.settings.constraints & bit) ? 0.0f : 1.0f; };
  b->setLinearFactor(btVector3(f(kFreezePositionX), f(kFreezePositionY), f(kFreezePositionZ)));
  b->setAngularFactor(btVector3(f(kFreezeRotationX), f(kFreezeRotationY), f(kFreezeRotationZ)));
  b->updateInertiaTensor();
}

void PhysicsWorld::Impl::ApplyGravity(Object& o) {
  btRigidBody* b = o.body();
  if (b == nullptr) return;
  if (o.settings.useGravity && o.motion == Motion::Dynamic) {
    b->setFlags(b->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    b->setGravity(world.getGravity());
  } else {
    b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b->setGravity(btVector3(0, 0, 0));
  }
}

void PhysicsWorld::Impl::ApplyDamping(Object& o, float dt) {
  btRigidBody* b = o.body();
  if (b == nullptr || dt <= 0.0f) return;
  // Bullet damps by (1 - d)^dt; choose d so that one step scales by 1 / (1 + drag * dt).
  auto convert = [dt](float drag) {
    if (drag <= 0.0f) return 0.0f;
    return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
  };
  b->setDamping(convert(o.settings.drag), convert(o.settings.angularDrag));
}

void PhysicsWorld::Impl::Add(Object& o) {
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

void PhysicsWorld::Impl::WakeTouching(const btCollisionObject* co) {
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
void PhysicsWorld::Impl::Remove(Object& o, bool keepPairs) {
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

void PhysicsWorld::Impl::Rebuild(Object& o, const btTransform& pose) {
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
    // Bullet refreshes the bounds of every awake object each step: a piece that does not
    // move sleeps (what touches it is still tested while that is awake). It is awake for
    // its first step, and for one after each move.
    MarkStaticMoved(o);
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

void PhysicsWorld::Impl::MarkStaticMoved(Object& o) {
  o.co->forceActivationState(ACTIVE_TAG);
  if (o.movedStatic) return;
  o.movedStatic = true;
  movedStatics.push_back(o.id);
}

}  // namespace eng
