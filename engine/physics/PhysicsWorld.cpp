#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/internal/WorldImpl.h"

namespace eng {

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
PhysicsWorld::~PhysicsWorld() = default;

glm::vec3 PhysicsWorld::gravity() const {
  return ToGlm(impl_->world.getGravity());
}

void PhysicsWorld::SetGravity(const glm::vec3& g) {
  impl_->world.setGravity(ToBt(g));
  // Bullet keeps a gravity on each body, so the new value must reach every live object, including
  // those currently out of the world.
  for (auto& o : impl_->objects)
    if (o->alive) impl_->ApplyGravity(*o);
}

BodyId PhysicsWorld::Create(const BodyDef& def) {
  BodyId id;
  if (!impl_->freeIds.empty()) {
    // The lowest free id first, so that creation order stays the iteration order.
    std::pop_heap(impl_->freeIds.begin(), impl_->freeIds.end(), std::greater<>());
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
  o.settings = def.settings;
  o.layer = def.layer;
  o.owner = def.owner;
  o.user = def.user;
  o.enabled = true;
  impl_->Rebuild(o, MakeTransform(def.position, def.rotation));
  ++impl_->count;
  return id;
}

void PhysicsWorld::Destroy(BodyId id) {
  // A free or out-of-range id is ignored, so destroying twice does nothing unless the id has been
  // handed out again in between.
  if (!IsValid(id)) return;
  Impl::Object& o = impl_->Get(id);
  impl_->Remove(o);
  // Step looks up each queued id without checking it, so an id left here would lead to an emptied
  // or reused slot.
  if (o.movedStatic) std::erase(impl_->movedStatics, id);
  // Clears the alive flag and releases the Bullet object and its shape. The object must have left
  // the world first, since Bullet holds plain pointers to it.
  o = Impl::Object{};
  // A heap of free ids: tearing down a scene stays linear in its bodies.
  impl_->freeIds.push_back(id);
  std::push_heap(impl_->freeIds.begin(), impl_->freeIds.end(), std::greater<>());
  --impl_->count;
}

bool PhysicsWorld::IsValid(BodyId id) const {
  // The bounds test comes first, which also turns away kNoBody before the table is read.
  return id < impl_->objects.size() && impl_->objects[id]->alive;
}

void PhysicsWorld::SetEnabled(BodyId id, bool on) {
  Impl::Object& o = impl_->Get(id);
  // Keeps a repeated call from adding an object to the world twice or removing it twice.
  if (o.enabled == on) return;
  o.enabled = on;
  if (on) {
    impl_->Add(o);
    if (btRigidBody* b = o.body()) b->activate(true);
  } else {
    impl_->Remove(o);
  }
}

bool PhysicsWorld::enabled(BodyId id) const {
  return impl_->Get(id).enabled;
}

void PhysicsWorld::SetShapes(BodyId id, const std::vector<ShapeDef>& shapes) {
  Impl::Object& o = impl_->Get(id);
  // Read before the rebuild: Bullet stores the pose combined with the frame, and new shapes can
  // change that frame.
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
  if (btRigidBody* b = o.body())
    b->activate(true);
  else
    impl_->MarkStaticMoved(o);
}

void PhysicsWorld::SetLayer(BodyId id, int layer) {
  Impl::Object& o = impl_->Get(id);
  // Layers outside 0..31 are clamped, so 40 becomes 31. The group is a single bit: layer 5 gives
  // 32.
  o.layer = std::clamp(layer, 0, 31);
  // An object out of the world has no proxy; then only the slot holds the new layer.
  if (btBroadphaseProxy* p = o.co->getBroadphaseHandle()) p->m_collisionFilterGroup = 1 << o.layer;
}

int PhysicsWorld::layer(BodyId id) const {
  return impl_->Get(id).layer;
}

void PhysicsWorld::SetOwner(BodyId id, std::uint32_t owner) {
  impl_->Get(id).owner = owner;
}
void PhysicsWorld::SetUser(BodyId id, void* u) {
  impl_->Get(id).user = u;
}
void* PhysicsWorld::user(BodyId id) const {
  return impl_->Get(id).user;
}
Motion PhysicsWorld::motion(BodyId id) const {
  return impl_->Get(id).motion;
}

// Switches the motion by rebuilding the object in place, and keeps a disabled object disabled.
void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
  Impl::Object& o = impl_->Get(id);
  if (o.motion != Motion::Kinematic && o.motion != Motion::Dynamic) return;
  Motion want = kinematic ? Motion::Kinematic : Motion::Dynamic;
  if (o.motion == want) return;
  btTransform pose = impl_->Pose(o);
  bool wasIn = o.inWorld;
  if (wasIn) impl_->Remove(o, true);
  o.motion = want;
  // A target still waiting from the kinematic state must not move the body if it turns kinematic
  // again later.
  o.hasTarget = false;
  // The centre of mass of a kinematic body is not used, but the frame must match the shape.
  impl_->Rebuild(o, pose);
  // If the rebuild put an object into the world that was out of it before, it is taken out again.
  if (!wasIn && o.inWorld) impl_->Remove(o, true);
  if (want == Motion::Dynamic) {
    auto* b = o.body();
    // The sweep velocity of a kinematic body is not carried over; it starts from rest as a dynamic
    // one.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->activate(true);
  }
}

void PhysicsWorld::SetMass(BodyId id, float m) {
  Impl::Object& o = impl_->Get(id);
  o.settings.mass = std::max(m, 1e-4f);
  if (o.motion == Motion::Dynamic) impl_->ApplyMotion(o);
}

float PhysicsWorld::mass(BodyId id) const {
  return impl_->Get(id).settings.mass;
}

void PhysicsWorld::SetUseGravity(BodyId id, bool on) {
  Impl::Object& o = impl_->Get(id);
  o.settings.useGravity = on;
  impl_->ApplyGravity(o);
  if (btRigidBody* b = o.body(); b != nullptr && on) b->activate(true);
}

void PhysicsWorld::SetDrag(BodyId id, float drag, float angularDrag) {
  Impl::Object& o = impl_->Get(id);
  o.settings.drag = std::max(0.0f, drag);
  o.settings.angularDrag = std::max(0.0f, angularDrag);
  impl_->dampingDt = -1.0f;
}

void PhysicsWorld::SetCenterOfMass(BodyId id, bool automatic, const glm::vec3& local) {
  Impl::Object& o = impl_->Get(id);
  o.settings.automaticCenterOfMass = automatic;
  o.settings.centerOfMass = local;
  if (o.motion == Motion::Dynamic || o.motion == Motion::Kinematic)
    impl_->Rebuild(o, impl_->Pose(o));
}

glm::vec3 PhysicsWorld::centerOfMassWorld(BodyId id) const {
  // Bullet places a body's origin at its centre of mass, so the frame is not undone here as it is
  // in position().
  return ToGlm(impl_->Get(id).co->getWorldTransform().getOrigin());
}

void PhysicsWorld::SetConstraints(BodyId id, std::uint32_t bits) {
  Impl::Object& o = impl_->Get(id);
  o.settings.constraints = bits & kFreezeAll;
  impl_->ApplyConstraints(o);
  if (btRigidBody* b = o.body()) {
    b->setLinearVelocity(b->getLinearVelocity() * b->getLinearFactor());
    b->setAngularVelocity(b->getAngularVelocity() * b->getAngularFactor());
  }
}

std::uint32_t PhysicsWorld::constraints(BodyId id) const {
  return impl_->Get(id).settings.constraints;
}

void PhysicsWorld::SetPose(BodyId id, const glm::vec3& p, const glm::quat& r) {
  Impl::Object& o = impl_->Get(id);
  btTransform t = MakeTransform(p, r) * o.frame;
  o.co->setWorldTransform(t);
  o.co->setInterpolationWorldTransform(t);
  o.hasTarget = false;
  if (btRigidBody* b = o.body())
    b->activate(true);
  else
    impl_->MarkStaticMoved(o);
  if (o.inWorld) impl_->world.updateSingleAabb(o.co.get());
}

void PhysicsWorld::MoveKinematic(BodyId id, const glm::vec3& p, const glm::quat& r) {
  Impl::Object& o = impl_->Get(id);
  if (o.motion != Motion::Kinematic) {
    SetPose(id, p, r);
    return;
  }
  // Only stored until Step uses it, so of several calls before one step the last one counts and
  // position() still gives the old place.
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
  // Setting a zero velocity leaves a sleeping body asleep.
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
  // Gives v + w x r, with r measured from the centre of mass in world axes. At rest with w = (0,
  // 2, 0), a point 1 along x moves at (0, 0, -2).
  return ToGlm(b->getVelocityInLocalPoint(ToBt(p) - b->getCenterOfMassPosition()));
}

namespace {

// One force mode on a body's linear (angular = false) or angular motion.
void ApplyForceMode(PhysicsWorld::Impl::Object& o, btRigidBody& b, const btVector3& v,
                    ForceMode mode, bool angular) {
  switch (mode) {
    case ForceMode::Force:
      angular ? b.applyTorque(v) : b.applyCentralForce(v);
      break;
    case ForceMode::Acceleration:
      (angular ? o.angularAccel : o.linearAccel) += v;
      break;
    case ForceMode::Impulse:
      angular ? b.applyTorqueImpulse(v) : b.applyCentralImpulse(v);
      break;
    case ForceMode::VelocityChange:
      if (angular)
        b.setAngularVelocity(b.getAngularVelocity() + v * b.getAngularFactor());
      else
        b.setLinearVelocity(b.getLinearVelocity() + v * b.getLinearFactor());
      break;
  }
}

}  // namespace

void PhysicsWorld::AddForce(BodyId id, const glm::vec3& f, ForceMode mode) {
  Impl::Object& o = impl_->Get(id);
  btRigidBody* b = o.body();
  if (b == nullptr || o.motion != Motion::Dynamic) return;
  // A sleeping body is not simulated, so it has to be woken for the force to show.
  b->activate(true);
  ApplyForceMode(o, *b, ToBt(f), mode, false);
}

void PhysicsWorld::AddForceAtPosition(BodyId id, const glm::vec3& f, const glm::vec3& p,
                                      ForceMode mode) {
  Impl::Object& o = impl_->Get(id);
  btRigidBody* b = o.body();
  if (b == nullptr || o.motion != Motion::Dynamic) return;
  const btVector3 rel = ToBt(p) - b->getCenterOfMassPosition();
  // Acceleration and velocity change are a force and an impulse that ignore the mass.
  const bool massless = mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange;
  const btVector3 v = ToBt(massless ? f * o.settings.mass : f);
  b->activate(true);
  if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
    b->applyForce(v, rel);
  else
    b->applyImpulse(v, rel);
}

void PhysicsWorld::AddTorque(BodyId id, const glm::vec3& t, ForceMode mode) {
  Impl::Object& o = impl_->Get(id);
  btRigidBody* b = o.body();
  if (b == nullptr || o.motion != Motion::Dynamic) return;
  b->activate(true);
  ApplyForceMode(o, *b, ToBt(t), mode, true);
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
  const btRigidBody* b = impl_->Get(id).body();
  // A body that is merely about to fall asleep still counts as awake.
  return b != nullptr && b->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::Sleep(BodyId id) {
  Impl::Object& o = impl_->Get(id);
  btRigidBody* b = o.body();
  if (b == nullptr || o.motion != Motion::Dynamic) return;
  // Cleared so that the body does not resume its old motion when something wakes it.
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
  // Bodies resting on a static piece that moved must notice it; the piece stays awake for
  // this step so that what it now touches is tested.
  for (BodyId id : m.movedStatics) {
    Impl::Object& o = *m.objects[id];
    o.movedStatic = false;
    if (o.inWorld) m.WakeTouching(o.co.get());
  }
  m.awakeStatics.swap(m.movedStatics);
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
      if (o.settings.constraints & kFreezePosition)
        m.frozen.emplace_back(o.id, o.co->getWorldTransform().getOrigin());
    }
    o.preVelocity = b->getLinearVelocity();
  }
  m.world.stepSimulation(dt, 0, dt);
  for (BodyId id : m.awakeStatics) {
    Impl::Object& o = *m.objects[id];
    if (o.alive && o.body() == nullptr) o.co->forceActivationState(ISLAND_SLEEPING);
  }
  m.awakeStatics.clear();
  for (auto& [id, origin] : m.frozen) {
    Impl::Object& o = *m.objects[id];
    btTransform t = o.co->getWorldTransform();
    btVector3 p = t.getOrigin();
    if (o.settings.constraints & kFreezePositionX) p.setX(origin.x());
    if (o.settings.constraints & kFreezePositionY) p.setY(origin.y());
    if (o.settings.constraints & kFreezePositionZ) p.setZ(origin.z());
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

const std::vector<PairEvent>& PhysicsWorld::events() const {
  return impl_->events;
}
const std::vector<ContactPointData>& PhysicsWorld::contacts() const {
  return impl_->contacts;
}
// Refers to the list that Step clears and refills, so copy it to keep it beyond the next step.
const std::vector<BodyId>& PhysicsWorld::moved() const {
  return impl_->moved;
}
int PhysicsWorld::bodyCount() const {
  return impl_->count;
}
int PhysicsWorld::awakeCount() const {
  int n = 0;
  const btCollisionObjectArray& all = impl_->world.getCollisionObjectArray();
  // Covers statics and triggers in the world too; disabled objects are not in this array.
  for (int i = 0; i < all.size(); ++i) n += all[i]->isActive() ? 1 : 0;
  return n;
}

}  // namespace eng
