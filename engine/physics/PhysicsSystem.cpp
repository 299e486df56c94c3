#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace eng {
namespace {

// Starts at 1 because owner 0 means no owner: static solos carry 0, and a ray query with
// ignoreOwner 0 skips nobody.
std::uint32_t gNextOwner = 1;

// A kinematic body's transform move of a metre or more in one step (50 m/s), or a turn of
// 45 degrees or more, is a teleport (a reset, a parking place); anything less sweeps.
constexpr float kTeleportDistance = 1.0f;
// The dot product of two unit quaternions is the cosine of half the angle between them, so 45
// degrees gives cos(22.5), about 0.924. A larger absolute dot means a smaller turn.
const float kTeleportTurnCos = std::cos(0.5f * 45.0f * 0.0174532925f);  // of half the angle

// Keeps the order of first insertion, which is the order Flush works in. The search is linear in
// the list's length.
template <class T>
void PushOnce(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// Every enabled behaviour on the object, taken before any of them runs: a handler may add
// components or deactivate the object.
std::vector<Behaviour*> Receivers(GameObject& go) {
  std::vector<Behaviour*> out;
  if (!go.activeInHierarchy()) return out;
  for (auto& c : go.components())
    if (auto* b = dynamic_cast<Behaviour*>(c.get()); b != nullptr && b->enabled()) out.push_back(b);
  return out;
}

}  // namespace

// The world exists from construction on, so the other methods use world_ without a null check.
PhysicsSystem::PhysicsSystem() : world_(std::make_unique<PhysicsWorld>()) {}

PhysicsSystem::~PhysicsSystem() {
  // Components that outlive the system must not call back into it.
  for (Rigidbody* rb : bodies_) {
    rb->link_->system = nullptr;
    rb->link_->id = kNoBody;
  }
  for (Collider* c : solos_) {
    // The transform holds a pointer to the collider as its watcher, put there by UpdateSolo, and
    // it has to go together with the link.
    c->transform().RemoveWatcher(c);
    c->link_->system = nullptr;
    c->link_->moved = false;
  }
  for (WheelCollider* w : wheels_) w->run_->system = nullptr;
}

// Registers the body and queues it; the world object is made by the next Flush. The owner key is
// given once and kept when the body is removed and added again.
void PhysicsSystem::Add(Rigidbody& rb) {
  if (rb.link_->registered) return;
  rb.link_->registered = true;
  rb.link_->system = this;
  if (rb.link_->ownerKey == 0) rb.link_->ownerKey = gNextOwner++;
  bodies_.push_back(&rb);
  PushOnce(dirtyBodies_, &rb);
  // Colliders below now move with this body (or carry its owner, for triggers).
  for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>())
    if (c->link_->registered) PushOnce(dirtyColliders_, c);
}

// Takes the body out of the world but keeps its motion: the velocities are saved as pending, and
// RebuildBody applies them if the body is added again.
void PhysicsSystem::Remove(Rigidbody& rb) {
  if (!rb.link_->registered) return;
  if (rb.link_->id != kNoBody) {
    rb.link_->pendingVelocity = world_->velocity(rb.link_->id);
    rb.link_->pendingAngular = world_->angularVelocity(rb.link_->id);
    world_->Destroy(rb.link_->id);
    rb.link_->id = kNoBody;
  }
  // Must be cleared before the loop below, since attachedRigidbody skips unregistered bodies and
  // has to find the next one up, not this one.
  rb.link_->registered = false;
  std::erase(bodies_, &rb);
  std::erase(dirtyBodies_, &rb);
  // What stays active below becomes static (or moves with a body further up).
  for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>(true))
    if (c->link_->registered) {
      PushOnce(dirtyColliders_, c);
      if (Rigidbody* up = c->attachedRigidbody()) PushOnce(dirtyBodies_, up);
    }
}

// Queues the collider and the nearest registered body above it. If that body registers later, its
// own Add queues the colliders below it, so either order of activation ends in the same state.
void PhysicsSystem::Add(Collider& c) {
  if (c.link_->registered) return;
  c.link_->registered = true;
  c.link_->system = this;
  PushOnce(dirtyColliders_, &c);
  // The body may not be registered yet when its object activates after this collider.
  for (const Transform* t = &c.transform(); t != nullptr; t = t->parent())
    if (auto* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->link_->registered) {
      PushOnce(dirtyBodies_, rb);
      break;
    }
}

void PhysicsSystem::Remove(Collider& c) {
  if (!c.link_->registered) return;
  Rigidbody* rb = c.attachedRigidbody();
  c.link_->registered = false;
  // Destroys the solo object at once instead of waiting for Flush, which also takes the collider
  // out of the solo and moved lists.
  DropSolo(c);
  std::erase(dirtyColliders_, &c);
  // A trigger is not part of the compound, so only a solid collider makes its body rebuild.
  if (rb != nullptr && !c.isTrigger()) {
    rb->link_->shapesDirty = true;
    PushOnce(dirtyBodies_, rb);
  }
}

// Queues both sides, because a change of the trigger flag moves the collider from the compound to
// a solo object or back.
void PhysicsSystem::ShapeChanged(Collider& c) {
  PushOnce(dirtyColliders_, &c);
  if (Rigidbody* rb = c.attachedRigidbody()) {
    rb->link_->shapesDirty = true;
    PushOnce(dirtyBodies_, rb);
  }
}

void PhysicsSystem::MarkShapesDirty(Rigidbody& rb) {
  rb.link_->shapesDirty = true;
  PushOnce(dirtyBodies_, &rb);
}

// Called by the transform watcher, possibly many times between two steps. The moved flag keeps the
// collider in the list once; a collider without a solo object is ignored, as its body carries it.
void PhysicsSystem::SoloMoved(Collider& c) {
  if (c.link_->moved || c.link_->solo == kNoBody) return;
  c.link_->moved = true;
  movedSolos_.push_back(&c);
}

void PhysicsSystem::Add(WheelCollider& w) {
  w.run_->system = this;
  PushOnce(wheels_, &w);
}

void PhysicsSystem::Remove(WheelCollider& w) {
  std::erase(wheels_, &w);
  w.run_->state = WheelState{};
  w.run_->ground.Reset();
}

// Applies the queued changes. Each list is swapped out before it is walked, so entries added
// meanwhile land in a fresh list. Triggers queued by RebuildBody are handled in the same pass,
// because the collider list is swapped only after the bodies are done.
void PhysicsSystem::Flush() {
  // Bodies first: a collider's solo object depends on whether a body takes it.
  while (!dirtyBodies_.empty() || !dirtyColliders_.empty()) {
    std::vector<Rigidbody*> bodies;
    bodies.swap(dirtyBodies_);
    for (Rigidbody* rb : bodies) RebuildBody(*rb);
    std::vector<Collider*> colliders;
    colliders.swap(dirtyColliders_);
    for (Collider* c : colliders) UpdateSolo(*c);
  }
}

void PhysicsSystem::RebuildBody(Rigidbody& rb) {
  rb.link_->shapesDirty = false;
  if (!rb.link_->registered) return;
  Transform& t = rb.transform();
  Vec3 pos = t.position();
  Quat rot = t.rotation();
  Quat inv = glm::inverse(rot);
  std::vector<ShapeDef> shapes;
  rb.link_->parts.clear();
  for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>()) {
    if (!c->link_->registered || c->attachedRigidbody() != &rb) continue;
    if (c->isTrigger()) {
      PushOnce(dirtyColliders_, c);  // keeps its own object, with the body's owner
      continue;
    }
    if (c->link_->solo != kNoBody) DropSolo(*c);
    ShapeDef s = c->MakeShape();
    Transform& ct = c->transform();
    s.position = inv * (ct.TransformPoint(c->center()) - pos);
    s.rotation = glm::normalize(inv * ct.rotation());
    if (&c->gameObject() != &rb.gameObject())
      rb.link_->parts.push_back({int(shapes.size()), Ref<Collider>(c), s.position, s.rotation});
    shapes.push_back(s);
  }
  if (rb.link_->id == kNoBody) {
    BodyDef d;
    d.motion = rb.settings_.isKinematic ? Motion::Kinematic : Motion::Dynamic;
    d.shapes = std::move(shapes);
    d.position = pos;
    d.rotation = rot;
    d.settings = rb.settings_;
    d.layer = rb.gameObject().layer();
    rb.link_->layer = d.layer;
    d.owner = rb.link_->ownerKey;
    d.user = &rb;
    rb.link_->id = world_->Create(d);
    rb.link_->syncedPosition = pos;
    rb.link_->syncedRotation = rot;
    world_->SetVelocity(rb.link_->id, rb.link_->pendingVelocity);
    world_->SetAngularVelocity(rb.link_->id, rb.link_->pendingAngular);
    rb.link_->version = t.worldVersion();
  } else {
    // Shapes are laid out for the transform's pose; a move of the transform since the last
    // sync is still to be carried to the body, so the version stays for the sync to see.
    world_->SetShapes(rb.link_->id, shapes);
  }
}

// Undoes all that UpdateSolo set up: world object, list entry, watcher and any queued move.
// Without a solo object it does nothing.
void PhysicsSystem::DropSolo(Collider& c) {
  if (c.link_->solo == kNoBody) return;
  world_->Destroy(c.link_->solo);
  c.link_->solo = kNoBody;
  std::erase(solos_, &c);
  c.transform().RemoveWatcher(&c);
  if (c.link_->moved) {
    std::erase(movedSolos_, &c);
    c.link_->moved = false;
  }
}

// Brings the collider's own world object in line with its state: dropped when a body takes the
// collider, created when missing, updated in place otherwise.
void PhysicsSystem::UpdateSolo(Collider& c) {
  Rigidbody* rb = c.link_->registered ? c.attachedRigidbody() : nullptr;
  bool want = c.link_->registered && (c.isTrigger() || rb == nullptr);
  Motion motion = c.isTrigger() ? Motion::Trigger : Motion::Static;
  // A switch between static and trigger also drops the object, and the code below creates a new
  // one with the right motion.
  if (!want || (c.link_->solo != kNoBody && world_->motion(c.link_->solo) != motion)) DropSolo(c);
  if (!want) return;
  Transform& t = c.transform();
  ShapeDef shape = c.MakeShape();
  if (c.link_->solo == kNoBody) {
    BodyDef d;
    d.motion = motion;
    d.shapes = {shape};
    d.position = t.position();
    d.rotation = t.rotation();
    d.layer = c.gameObject().layer();
    // A trigger carries the owner key of the body above it, which ties the separate object to that
    // body; a static collider has no owner.
    d.owner = rb != nullptr ? rb->link_->ownerKey : 0;
    d.user = nullptr;
    c.link_->solo = world_->Create(d);
    solos_.push_back(&c);
    // Numbers only grow, so sorting by seq gives the order in which the solos were created.
    c.link_->seq = nextSoloSeq_++;
    c.transform().AddWatcher(&c);
  } else {
    world_->SetShapes(c.link_->solo, {shape});
    world_->SetOwner(c.link_->solo, rb != nullptr ? rb->link_->ownerKey : 0);
    world_->SetLayer(c.link_->solo, c.gameObject().layer());
    world_->SetPose(c.link_->solo, t.position(), t.rotation());
  }
  // SyncSolos compares against this scale and version to tell a rescaling, which needs new shapes,
  // from a plain move.
  c.link_->builtScale = shape.scale;
  c.link_->version = t.worldVersion();
  c.link_->layer = c.gameObject().layer();
}

void PhysicsSystem::SyncFromTransforms() {
  // Bodies are few: their layers and poses are compared every step.
  for (Rigidbody* rb : bodies_) {
    if (rb->link_->id == kNoBody) continue;
    if (int layer = rb->gameObject().layer(); layer != rb->link_->layer) {
      world_->SetLayer(rb->link_->id, layer);
      rb->link_->layer = layer;
    }
    Transform& t = rb->transform();
    if (rb->link_->hasMoveTarget) {
      if (rb->settings_.isKinematic)
        world_->MoveKinematic(rb->link_->id, rb->link_->movePosition, rb->link_->moveRotation);
      else
        world_->SetPose(rb->link_->id, rb->link_->movePosition, rb->link_->moveRotation);
      rb->link_->syncedPosition = rb->link_->movePosition;
      rb->link_->syncedRotation = rb->link_->moveRotation;
    } else if (t.worldVersion() != rb->link_->version) {
      Vec3 p = t.position();
      Quat q = t.rotation();
      // A kinematic body that a tween moves sweeps there and carries what rides on it; a
      // jump further than any piece moves in a step (a respawn, a parking place) teleports.
      if (rb->settings_.isKinematic &&
          glm::length(p - rb->link_->syncedPosition) < kTeleportDistance &&
          std::abs(glm::dot(q, rb->link_->syncedRotation)) > kTeleportTurnCos)
        world_->MoveKinematic(rb->link_->id, p, q);
      else
        world_->SetPose(rb->link_->id, p, q);
      rb->link_->version = t.worldVersion();
      rb->link_->syncedPosition = p;
      rb->link_->syncedRotation = q;
    }
  }
  // Parts animated on their body.
  for (Rigidbody* rb : bodies_) {
    if (rb->link_->id == kNoBody || rb->link_->parts.empty()) continue;
    Transform& t = rb->transform();
    Vec3 bp = t.position();
    Quat inv = glm::inverse(t.rotation());
    for (Rigidbody::Part& part : rb->link_->parts) {
      Collider* c = part.collider.get();
      if (c == nullptr) continue;
      Transform& ct = c->transform();
      Vec3 p = inv * (ct.TransformPoint(c->center()) - bp);
      Quat q = glm::normalize(inv * ct.rotation());
      if (glm::length(p - part.position) < 1e-5f &&
          std::abs(glm::dot(q, part.rotation)) > 1.0f - 1e-7f)
        continue;
      part.position = p;
      part.rotation = q;
      world_->SetShapePose(rb->link_->id, part.shape, p, q);
    }
  }
  SyncSolos();
}

void PhysicsSystem::SyncSolos() {
  // Only the solos whose transform moved are looked at, in the order they joined, as a walk
  // over all of them would meet them. A layer change anywhere takes the full walk once.
  std::vector<Collider*> moved;
  moved.swap(movedSolos_);
  // Cleared before the walk, so that a move made from here on is queued again for the next sync.
  for (Collider* c : moved) c->link_->moved = false;
  const bool layersChanged = GameObject::layerChanges() != layerChanges_;
  layerChanges_ = GameObject::layerChanges();
  if (layersChanged) {
    // No sort is needed here: solos_ is already in creation order, since new ones go to the end
    // and erasing keeps the order. It is copied because UpdateSolo can change solos_ during the
    // walk.
    moved = solos_;
  } else {
    std::sort(moved.begin(), moved.end(),
              [](const Collider* a, const Collider* b) { return a->link_->seq < b->link_->seq; });
  }
  for (Collider* c : moved) {
    GameObject& go = c->gameObject();
    if (go.layer() != c->link_->layer) {
      world_->SetLayer(c->link_->solo, go.layer());
      c->link_->layer = go.layer();
    }
    Transform& t = go.transform();
    if (t.worldVersion() == c->link_->version) continue;
    Vec3 p = t.position();
    Quat q = t.rotation();
    // SetPose carries only position and rotation, so a change of scale goes through UpdateSolo,
    // which builds the shape again and stores the new scale and version.
    if (glm::any(glm::greaterThan(glm::abs(t.lossyScale() - c->link_->builtScale), Vec3(1e-6f)))) {
      UpdateSolo(*c);
      continue;
    }
    world_->SetPose(c->link_->solo, p, q);
    c->link_->version = t.worldVersion();
  }
}

// Updates each wheel against its body before the world steps. A wheel without a dynamic body in
// the world is marked as not grounded and loses its ground reference.
void PhysicsSystem::RunWheels(float dt) {
  for (WheelCollider* w : wheels_) {
    Rigidbody* rb = w->attachedRigidbody();
    w->run_->sharedMass = 0.0f;
    if (rb == nullptr || rb->link_->id == kNoBody || rb->settings_.isKinematic) {
      w->run_->state.grounded = false;
      w->run_->ground.Reset();
      continue;
    }
    int count = 0;
    for (WheelCollider* o : wheels_)
      if (o->attachedRigidbody() == rb) ++count;
    // The body's mass is split evenly over its registered wheels: 1200 on four wheels gives 300
    // each.
    w->run_->sharedMass = rb->settings_.mass / float(std::max(count, 1));
    UpdateWheel(*world_, rb->link_->id, w->Mount(), w->Params(), w->Input(), dt, w->run_->state);
    const WheelState& st = w->run_->state;
    w->run_->ground.Reset(st.grounded ? static_cast<Collider*>(st.hitUser) : nullptr);
  }
}

// Copies the simulated poses to the transforms and stores the resulting versions; without that the
// next sync would take these writes for moves by game code and set the poses again.
void PhysicsSystem::WriteBack() {
  for (BodyId id : world_->moved()) {
    auto* rb = static_cast<Rigidbody*>(world_->user(id));
    // Solo objects are created with a null user, so only bodies are written back.
    if (rb == nullptr) continue;
    Transform& t = rb->transform();
    Vec3 p;
    Quat q;
    world_->GetPose(id, &p, &q);
    t.SetPositionAndRotation(p, q);
    (void)t.position();  // clean now, so that the next write by game code shows
    rb->link_->version = t.worldVersion();
    rb->link_->syncedPosition = p;
    rb->link_->syncedRotation = q;
  }
  // A move target lasts one step. For a kinematic body the transform is set to the target itself,
  // whether or not the world listed the body as moved.
  for (Rigidbody* rb : bodies_) {
    if (!rb->link_->hasMoveTarget) continue;
    rb->link_->hasMoveTarget = false;
    if (!rb->settings_.isKinematic) continue;
    Transform& t = rb->transform();
    t.SetPositionAndRotation(rb->link_->movePosition, rb->link_->moveRotation);
    (void)t.position();
    rb->link_->version = t.worldVersion();
  }
}

// Turns the world's pair events into handler calls. Events and contacts are copied first, because
// a handler may change the world, for instance by a ray query that flushes pending changes.
void PhysicsSystem::Dispatch() {
  const std::vector<PairEvent> events = world_->events();
  if (events.empty()) return;
  const std::vector<ContactPointData> contacts = world_->contacts();
  for (const PairEvent& e : events) {
    auto* ca = static_cast<Collider*>(e.userA);
    auto* cb = static_cast<Collider*>(e.userB);
    if (ca == nullptr || cb == nullptr) continue;
    // Each side hears about the other on its collider's object and on its body's object.
    auto sides = [&](Collider& self, Collider& other, auto&& call) {
      GameObject* first = &self.gameObject();
      for (Behaviour* b : Receivers(*first)) call(*b);
      Rigidbody* rb = self.attachedRigidbody();
      // A collider on the body's own object is reported once; one on a child is reported to the
      // child's behaviours first, then to the body's.
      if (rb != nullptr && &rb->gameObject() != first)
        for (Behaviour* b : Receivers(rb->gameObject())) call(*b);
      (void)other;
    };
    if (e.kind == PairEventKind::TriggerEnter || e.kind == PairEventKind::TriggerExit) {
      bool enter = e.kind == PairEventKind::TriggerEnter;
      sides(*ca, *cb, [&](Behaviour& b) { enter ? b.OnTriggerEnter(*cb) : b.OnTriggerExit(*cb); });
      sides(*cb, *ca, [&](Behaviour& b) { enter ? b.OnTriggerEnter(*ca) : b.OnTriggerExit(*ca); });
      continue;
    }
    // Builds the collision as one side sees it. The sign is +1 for a and -1 for b: it flips
    // velocity and normals and also picks which user of a contact point counts as its own. If b
    // moves at (0, -5, 0) relative to a, then b is told (0, 5, 0).
    auto make = [&](Collider& self, Collider& other, float sign) {
      Collision c;
      c.collider = &other;
      c.gameObject = &other.gameObject();
      c.transform = &other.transform();
      c.rigidbody = other.attachedRigidbody();
      c.relativeVelocity = e.relativeVelocity * sign;
      for (int i = 0; i < e.contactCount; ++i) {
        const ContactPointData& d = contacts[std::size_t(e.firstContact + i)];
        auto* mine = static_cast<Collider*>(sign > 0.0f ? d.userA : d.userB);
        auto* theirs = static_cast<Collider*>(sign > 0.0f ? d.userB : d.userA);
        c.contacts.push_back(ContactPoint{d.point, d.normal * sign, d.separation,
                                          mine != nullptr ? mine : &self,
                                          theirs != nullptr ? theirs : &other});
      }
      return c;
    };
    // The world reports b's velocity relative to a, and normals from b toward a.
    const Collision forA = make(*ca, *cb, 1.0f);
    // Both views are built before any handler runs, so what a's handlers do cannot alter the data
    // b receives.
    const Collision forB = make(*cb, *ca, -1.0f);
    sides(*ca, *cb, [&](Behaviour& b) { b.OnCollisionEnter(forA); });
    sides(*cb, *ca, [&](Behaviour& b) { b.OnCollisionEnter(forB); });
  }
}

// The order matters: shapes must exist before poses are synced, wheels act on the world before it
// steps, and handlers run last so that they see the transforms of the finished step.
void PhysicsSystem::FixedStep(float dt) {
  Flush();
  SyncFromTransforms();
  RunWheels(dt);
  world_->Step(dt);
  WriteBack();
  Dispatch();
}

bool PhysicsSystem::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                            std::uint32_t layerMask, bool hitTriggers, RaycastHit* hit) {
  // Makes colliders added or changed since the last step visible to the query. Plain transform
  // moves are not synced here; they reach the world in FixedStep.
  Flush();
  RayQuery q;
  q.layerMask = layerMask;
  q.hitTriggers = hitTriggers;
  RayHit h;
  // The end point of the ray has to be finite, so an unlimited query reaches 1e6 units.
  float reach = std::isfinite(maxDistance) ? maxDistance : 1e6f;
  if (!world_->Raycast(origin, direction, reach, q, &h)) return false;
  if (hit != nullptr) {
    // The shape's user is the collider that MakeShape stored, so a hit on a compound body names
    // the collider that was struck, not just the body.
    auto* c = static_cast<Collider*>(h.shapeUser);
    hit->point = h.point;
    hit->normal = h.normal;
    hit->distance = h.distance;
    hit->collider = c;
    hit->rigidbody = c != nullptr ? c->attachedRigidbody() : nullptr;
    hit->transform = c != nullptr ? &c->transform() : nullptr;
  }
  return true;
}

// ---- Physics: the static face over the current engine's world.

namespace {
PhysicsSystem* Current() {
  Engine* e = Engine::CurrentOrNull();
  return e != nullptr ? &e->System<PhysicsSystem>() : nullptr;
}
}  // namespace

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit, float maxDistance,
                      std::uint32_t layerMask, QueryTriggerInteraction triggers) {
  PhysicsSystem* s = Current();
  if (s == nullptr || !(maxDistance > 0.0f)) return false;
  return s->Raycast(origin, direction, maxDistance, layerMask,
                    triggers == QueryTriggerInteraction::Collide, hit);
}

bool Physics::Linecast(const Vec3& start, const Vec3& end, RaycastHit* hit, std::uint32_t layerMask,
                       QueryTriggerInteraction triggers) {
  Vec3 d = end - start;
  float len = glm::length(d);
  if (!(len > 0.0f)) return false;
  return Raycast(start, d / len, hit, len, layerMask, triggers);
}

// Without a current engine this returns the fixed default of 9.81 downward, and SetGravity has no
// effect.
Vec3 Physics::gravity() {
  PhysicsSystem* s = Current();
  return s != nullptr ? s->world().gravity() : Vec3(0, -9.81f, 0);
}

void Physics::SetGravity(const Vec3& g) {
  if (PhysicsSystem* s = Current()) s->world().SetGravity(g);
}

}  // namespace eng
