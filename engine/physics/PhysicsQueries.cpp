// Ray and line queries against the world.

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/WorldImpl.h"

namespace eng {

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
    bool RayBox(const btTransform& t, const btVector3& half, float* fraction, btVector3* n) const {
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
      normal = normalInWorld
                   ? r.m_hitNormalLocal
                   : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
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
