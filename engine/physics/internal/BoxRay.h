#pragma once
// The exact ray test for boxes. Bullet's convex ray tests (sub-simplex and GJK alike) are
// off by centimetres to half a metre, or miss, on long boxes away from their centre: track
// pieces are long boxes and wheels stand on them. So a ray query hands every object made
// of boxes (one box, or a compound of boxes only) to this test instead of Bullet's, and
// takes the closer of the two answers at the end.

#include <btBulletDynamicsCommon.h>

namespace eng {

// Exact ray from..to against a box of half extents `half` placed by `t`. False when the
// ray misses or starts inside; else the fraction along the ray and the face's normal.
bool RayBox(const btVector3& from, const btVector3& to, const btTransform& t, const btVector3& half,
            float* fraction, btVector3* normal);

class ExactBoxRay {
 public:
  struct Hit {
    const btCollisionObject* object = nullptr;
    float fraction = 2.0f;  // along the ray, 0..1; above 1: nothing hit
    btVector3 normal{0, 0, 0};
    int shape = -1;  // child index in a compound, else 0
  };

  ExactBoxRay(const btVector3& from, const btVector3& to) : from_(from), to_(to) {}
  // Takes the object when its shape is boxes only: tests it here and keeps the closest hit.
  // False when it is anything else, which Bullet's own test must handle.
  bool TakeOver(const btCollisionObject* co);
  const Hit& closest() const { return closest_; }

 private:
  void Test(const btCollisionObject* co, const btTransform& t, const btBoxShape* box, int index);
  btVector3 from_, to_;
  Hit closest_;
};

}  // namespace eng
