// Ray and line queries against the world.

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/BoxRay.h"
#include "engine/physics/internal/WorldImpl.h"

namespace eng {
namespace {

using Object = PhysicsWorld::Impl::Object;

// The query's own filter: layers, the ignored body and owner, triggers.
const btCollisionObject* Passes(const RayQuery& q, btBroadphaseProxy* proxy) {
  if ((proxy->m_collisionFilterGroup & static_cast<int>(q.layerMask)) == 0) return nullptr;
  auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  auto* o = static_cast<const Object*>(co->getUserPointer());
  if (o == nullptr || o->id == q.ignore) return nullptr;
  if (q.ignoreOwner != 0 && o->owner == q.ignoreOwner) return nullptr;
  if (!q.hitTriggers && o->motion == Motion::Trigger) return nullptr;
  return co;
}

// Bullet's closest hit among the objects that are not boxes. Bullet walks the broadphase
// and asks needsCollision of each object before its own narrow test; that question is the
// only place between the two, so the box objects are taken over there by the exact test.
struct RayCallback : btCollisionWorld::RayResultCallback {
  const RayQuery& query;
  mutable ExactBoxRay boxes;  // filled while Bullet walks, read after
  btVector3 normal{0, 0, 0};
  int shape = -1;

  RayCallback(const RayQuery& q, const btVector3& from, const btVector3& to)
      : query(q), boxes(from, to) {
    m_collisionFilterGroup = -1;
    m_collisionFilterMask = static_cast<int>(q.layerMask);
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const btCollisionObject* co = Passes(query, proxy);
    if (co == nullptr) return false;
    const bool tookOver = boxes.TakeOver(co);  // exact test, done now, result kept
    return !tookOver;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    normal = normalInWorld ? r.m_hitNormalLocal
                           : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    auto* o = static_cast<const Object*>(m_collisionObject->getUserPointer());
    shape = 0;
    if (o->compound && r.m_localShapeInfo != nullptr) {
      const int i = r.m_localShapeInfo->m_triangleIndex;
      shape = i >= 0 && i < static_cast<int>(o->defs.size()) ? i : 0;
    }
    return r.m_hitFraction;
  }
};

}  // namespace

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           const RayQuery& query, RayHit* hit) const {
  const float len = glm::length(direction);
  if (!(len > 1e-9f) || !(maxDistance > 0.0f) || !std::isfinite(maxDistance)) {
    if (!(maxDistance > 0.0f) || len <= 1e-9f) return false;
    maxDistance = 1e6f;
  }
  const glm::vec3 dir = direction / len;
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
  RayCallback cb(query, from, to);
  impl_->world.rayTest(from, to, cb);

  // The closer of Bullet's answer and the exact box test's.
  const ExactBoxRay::Hit& box = cb.boxes.closest();
  const btCollisionObject* object = cb.m_collisionObject;
  float fraction = cb.m_closestHitFraction;
  btVector3 normal = cb.normal;
  int shape = cb.shape;
  if (box.object != nullptr && (!cb.hasHit() || box.fraction <= fraction)) {
    object = box.object;
    fraction = box.fraction;
    normal = box.normal;
    shape = box.shape;
  }
  if (object == nullptr) return false;
  if (hit != nullptr) {
    auto* o = static_cast<const Object*>(object->getUserPointer());
    hit->body = o->id;
    hit->shape = shape;
    hit->shapeUser = shape < static_cast<int>(o->defs.size()) ? o->defs[shape].user : nullptr;
    hit->distance = fraction * maxDistance;
    hit->point = origin + dir * hit->distance;
    hit->normal = glm::normalize(ToGlm(normal));
  }
  return true;
}

}  // namespace eng
