// Shapes of the world's objects: Bullet shapes from shape definitions, the body frame and
// centre of mass, and the inertia of compounds.

#include "engine/physics/internal/WorldImpl.h"

namespace eng {

// Volume serves as a relative weight: AutoCenter and Inertia treat every shape as equally dense,
// so only the ratios between an object's shapes matter.
float ShapeVolume(const ShapeDef& d) {
  glm::vec3 s = glm::abs(d.scale);
  switch (d.type) {
    case ShapeType::Box:
      return 8.0f * d.halfExtents.x * d.halfExtents.y * d.halfExtents.z * s.x * s.y * s.z;
    case ShapeType::Sphere: {
      // Bullet's sphere stays round, so the largest scale axis sets the radius, as in BuildShape:
      // radius 0.5 with scale (1, 2, 1) gives 1.
      float r = d.radius * MaxAbs(s);
      return 4.18879f * r * r * r;
    }
    case ShapeType::Capsule: {
      float r = d.radius, h = std::max(0.0f, d.height - 2.0f * d.radius);
      return 3.14159f * r * r * h + 4.18879f * r * r * r;
    }
    default: {
      // Hulls and meshes count as the box around their vertices; without vertices they weigh
      // nothing.
      if (!d.mesh || d.mesh->vertices.empty()) return 0.0f;
      glm::vec3 lo = d.mesh->vertices[0], hi = lo;
      for (const glm::vec3& v : d.mesh->vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
      }
      glm::vec3 e = (hi - lo) * s;
      // The floor keeps a flat mesh, whose box has one zero side, from dropping out of the
      // weighting.
      return std::max(e.x * e.y * e.z, 1e-6f);
    }
  }
}

std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::BuildShape(Object& o, const ShapeDef& d) {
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
      // The two axes other than `axis`, wrapping round: for axis 2 they are 0 and 1. The larger
      // scale wins because the cross section is a circle.
      float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
      float r = std::max(std::fabs(d.radius) * across, kMinSize);
      // Bullet wants the length between the cap centres, while `height` runs tip to tip: height 2
      // and radius 0.5 give 1. When the caps use up the whole height, it is 0 and the capsule
      // becomes a sphere.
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
      // A static, trigger or kinematic object keeps its triangles; a dynamic one, or a mesh with
      // fewer than three indices, becomes the hull of its vertices.
      bool asMesh = d.type == ShapeType::TriangleMesh && o.motion != Motion::Dynamic &&
                    d.mesh->indices.size() >= 3;
      if (d.type == ShapeType::TriangleMesh && o.motion == Motion::Dynamic)
        Log::Warning("physics: a moving body cannot carry a triangle mesh; using its hull");
      if (!asMesh) {
        auto hull = std::make_unique<btConvexHullShape>();
        // `false` puts off the bounds update for each point; recalcLocalAabb does it once, after
        // the margin is set, since the bounds include it.
        for (const glm::vec3& v : d.mesh->vertices) hull->addPoint(ToBt(v * s), false);
        // Bullet grows a hull by its margin; keep that small so a rock sits on its faces.
        hull->setMargin(0.004f);
        hull->recalcLocalAabb();
        return hull;
      }
      auto mesh = std::make_unique<btTriangleMesh>(true, false);
      const auto& vs = d.mesh->vertices;
      const auto& is = d.mesh->indices;
      // One or two indices left over at the end are ignored: 7 indices make two triangles.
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
      // The Bullet shape keeps a bare pointer to the triangles, so the object must own them as
      // long as the shape lives. Moving the unique_ptr leaves their address unchanged.
      o.meshes.push_back(std::move(mesh));
      return shape;
    }
  }
  return std::make_unique<btSphereShape>(0.5f);
}

// Average of the shape positions weighted by volume: volumes 1 and 3 at x = 0 and x = 4 give 12 /
// 4 = 3. With no volume at all it falls back to the object's origin.
glm::vec3 PhysicsWorld::Impl::AutoCenter(const Object& o) const {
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
void PhysicsWorld::Impl::BuildShapes(Object& o) {
  o.children.clear();
  o.meshes.clear();
  o.shape.reset();
  o.compound = false;
  bool moving = o.motion == Motion::Dynamic || o.motion == Motion::Kinematic;
  glm::vec3 com = moving
                      ? (o.settings.automaticCenterOfMass ? AutoCenter(o) : o.settings.centerOfMass)
                      : glm::vec3(0.0f);
  if (o.defs.size() == 1 &&
      (!moving || glm::all(glm::lessThan(glm::abs(com - o.defs[0].position), glm::vec3(1e-6f))))) {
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

// Reads the shape and the compound flag, so BuildShapes must have run for the current definitions.
btVector3 PhysicsWorld::Impl::Inertia(const Object& o, float mass) const {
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
    // Children were added in the order of `defs`, so index i finds its volume: volumes 1 and 3
    // share a mass of 8 as 2 and 6. The placeholder of an object without shapes has no volume and
    // takes the full mass.
    float m = total > 0.0f && i < static_cast<int>(vols.size()) ? mass * vols[i] / total : mass;
    btVector3 local(0, 0, 0);
    compound->getChildShape(i)->calculateLocalInertia(m, local);
    const btTransform& t = compound->getChildTransform(i);
    btMatrix3x3 r = t.getBasis();
    btMatrix3x3 diag(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
    // Turns the child's inertia into the body's axes; a quarter turn about z swaps its x and y
    // values.
    btMatrix3x3 rotated = r * diag * r.transpose();
    btVector3 dpos = t.getOrigin();
    float d2 = dpos.length2();
    // Parallel axis theorem: a mass of 2 at (3, 0, 0) adds nothing about x and 2 * 9 = 18 about y
    // and z.
    for (int k = 0; k < 3; ++k) sum[k] += rotated[k][k] + m * (d2 - dpos[k] * dpos[k]);
  }
  return sum;
}

}  // namespace eng
