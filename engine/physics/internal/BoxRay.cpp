#include "engine/physics/internal/BoxRay.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace eng {

bool RayBox(const btVector3& from, const btVector3& to, const btTransform& t, const btVector3& half,
            float* fraction, btVector3* normal) {
  const btVector3 o = t.invXform(from);
  // A direction needs only the rotation undone. It keeps its full length, so crossings come out as
  // fractions from 0 at from to 1 at to.
  const btVector3 d = t.getBasis().transpose() * (to - from);
  float enter = -1e30f, exit = 1e30f;
  int axis = -1;
  float sign = 0.0f;
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(d[k]) < 1e-12f) {
      // A ray parallel to this pair of faces misses if it starts outside them; otherwise they set
      // no limit.
      if (std::fabs(o[k]) > half[k]) return false;
      continue;
    }
    // With half 1, o -5 and d 10, the crossings are 0.4 and 0.6: the ray enters at 0.4 through the
    // negative face.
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
  // A ray starting inside the box has a negative entry and counts as a miss, as does one of zero
  // length, which leaves axis at -1.
  if (axis < 0 || enter > exit || enter < 0.0f || enter > 1.0f) return false;
  btVector3 local(0, 0, 0);
  local[axis] = sign;
  *fraction = enter;
  *normal = t.getBasis() * local;
  return true;
}

void ExactBoxRay::Test(const btCollisionObject* co, const btTransform& t, const btBoxShape* box,
                       int index) {
  float f;
  btVector3 n;
  if (RayBox(from_, to_, t, box->getHalfExtentsWithMargin(), &f, &n) && f < closest_.fraction)
    closest_ = Hit{co, f, n, index};
}

bool ExactBoxRay::TakeOver(const btCollisionObject* co) {
  const btCollisionShape* s = co->getCollisionShape();
  const btTransform& t = co->getWorldTransform();
  if (s->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    Test(co, t, static_cast<const btBoxShape*>(s), 0);
    return true;
  }
  if (s->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
  auto* c = static_cast<const btCompoundShape*>(s);
  // All children are checked before any is tested, so a mixed compound leaves no partial result in
  // closest_.
  for (int i = 0; i < c->getNumChildShapes(); ++i)
    if (c->getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
  for (int i = 0; i < c->getNumChildShapes(); ++i)
    Test(co, t * c->getChildTransform(i), static_cast<const btBoxShape*>(c->getChildShape(i)), i);
  return true;
}

}  // namespace eng
