// Touching pairs after a step: Bullet's manifolds become whole-object pairs, new
// collisions raise one enter event with their contacts, trigger pairs enter and leave.

#include "engine/physics/internal/WorldImpl.h"

namespace eng {
namespace {

bool ByKey(const PhysicsWorld::Impl::Pair& x, const PhysicsWorld::Impl::Pair& y) {
  return x.key < y.key;
}

}  // namespace

void* PhysicsWorld::Impl::ShapeUser(BodyId id, int shape) const {
  const Object& o = *objects[id];
  return shape >= 0 && shape < static_cast<int>(o.defs.size()) ? o.defs[shape].user : nullptr;
}

void PhysicsWorld::Impl::CollectPairs() {
  scratch.clear();
  contacts.clear();
  events.clear();
  began.clear();
  FindTouching();
  RaiseCollisionEnters();
  RaiseTriggerEvents();
  // Enters and exits in key order, whatever order Bullet kept its manifolds in.
  std::stable_sort(events.begin(), events.end(), [](const PairEvent& x, const PairEvent& y) {
    return std::tie(x.a, x.shapeA, x.b, x.shapeB) < std::tie(y.a, y.shapeA, y.b, y.shapeB);
  });
  pairs.swap(scratch);
}

void PhysicsWorld::Impl::FindTouching() {
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int np = m->getNumContacts();
    if (np == 0) continue;
    auto* oa = static_cast<Object*>(m->getBody0()->getUserPointer());
    auto* ob = static_cast<Object*>(m->getBody1()->getUserPointer());
    if (oa == nullptr || ob == nullptr) continue;
    const bool trigger = oa->motion == Motion::Trigger || ob->motion == Motion::Trigger;
    float closest = m->getContactPoint(0).getDistance();
    for (int k = 1; k < np; ++k) closest = std::min(closest, m->getContactPoint(k).getDistance());
    auto shapeIndex = [](const Object& o, int index) {
      if (!o.compound) return 0;
      return index >= 0 && index < static_cast<int>(o.defs.size()) ? index : 0;
    };
    PairKey key{oa->id, ob->id, shapeIndex(*oa, m->getContactPoint(0).m_index0),
                shapeIndex(*ob, m->getContactPoint(0).m_index1)};
    const bool swapped = key.a > key.b;
    if (swapped) key = PairKey{key.b, key.a, key.sb, key.sa};
    // Pairs are whole objects: a car of several colliders enters a zone, or lands, once.
    // The collider an event names is the lowest one touching when the pair began.
    const int reportA = key.sa, reportB = key.sb;
    key.sa = key.sb = 0;
    const bool known = std::binary_search(pairs.begin(), pairs.end(), Pair{key, trigger}, ByKey);
    if (!known && closest >= (trigger ? kTriggerStart : kCollisionStart)) continue;
    scratch.push_back(Pair{key, trigger, reportA, reportB});
    if (!known && !trigger) began.push_back(Began{key, reportA, reportB, m, swapped});
  }
  std::sort(scratch.begin(), scratch.end(), [](const Pair& x, const Pair& y) {
    return std::tie(x.key, x.reportA, x.reportB) < std::tie(y.key, y.reportA, y.reportB);
  });
  scratch.erase(std::unique(scratch.begin(), scratch.end(),
                            [](const Pair& x, const Pair& y) { return x.key == y.key; }),
                scratch.end());
}

// New collisions: one event per pair with the contacts of all its touching shapes.
void PhysicsWorld::Impl::RaiseCollisionEnters() {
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
    e.userA = ShapeUser(e.a, e.shapeA);
    e.userB = ShapeUser(e.b, e.shapeB);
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
        c.userA = ShapeUser(e.a, g.reportA);
        c.userB = ShapeUser(e.b, g.reportB);
        contacts.push_back(c);
      }
    }
    e.contactCount = static_cast<int>(contacts.size()) - e.firstContact;
    events.push_back(e);
  }
}

// Trigger pairs that began enter, those that go on keep the collider they entered with,
// those that are gone leave.
void PhysicsWorld::Impl::RaiseTriggerEvents() {
  auto triggerEvent = [&](PairEventKind kind, const Pair& p) {
    PairEvent e;
    e.kind = kind;
    e.a = p.key.a;
    e.b = p.key.b;
    e.shapeA = p.reportA;
    e.shapeB = p.reportB;
    e.userA = ShapeUser(p.key.a, p.reportA);
    e.userB = ShapeUser(p.key.b, p.reportB);
    e.firstContact = static_cast<int>(contacts.size());
    events.push_back(e);
  };
  for (Pair& p : scratch) {
    if (!p.trigger) continue;
    auto old = std::lower_bound(pairs.begin(), pairs.end(), p, ByKey);
    if (old != pairs.end() && old->key == p.key) {
      p.reportA = old->reportA;
      p.reportB = old->reportB;
    } else {
      triggerEvent(PairEventKind::TriggerEnter, p);
    }
  }
  for (const Pair& p : pairs)
    if (p.trigger && !std::binary_search(scratch.begin(), scratch.end(), p, ByKey))
      triggerEvent(PairEventKind::TriggerExit, p);
}

}  // namespace eng
