#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Mesh.h"

namespace eng {
namespace {

// Every triangle must face away from the solid's centre: the renderer culls back faces,
// so one wrongly wound triangle is a hole in the track.
void ExpectOutwardWinding(const MeshGeometry& m, glm::vec3 centre, const char* what) {
  ASSERT_EQ(m.indices.size() % 3, 0u) << what;
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    const glm::vec3 a = m.vertices[m.indices[i]].position;
    const glm::vec3 b = m.vertices[m.indices[i + 1]].position;
    const glm::vec3 c = m.vertices[m.indices[i + 2]].position;
    const glm::vec3 faceCentre = (a + b + c) / 3.0f;
    // Left-handed: cross(b - a, c - a) points inward for a front face.
    const glm::vec3 inward = glm::cross(b - a, c - a);
    EXPECT_LT(glm::dot(inward, faceCentre - centre), 0.0f) << what << " triangle " << i / 3;
    // Stored normals agree with the face.
    EXPECT_LT(glm::dot(inward, m.vertices[m.indices[i]].normal), 0.0f)
        << what << " normal " << i / 3;
  }
}

TEST(Mesh, PrimitivesAreClosedOutwardFacingAndSized) {
  struct Case {
    const char* name;
    MeshGeometry mesh;
    glm::vec3 centre;  // a point inside the solid
    glm::vec3 min, max;
  };
  const Case cases[] = {
      {"box", MakeBox({2, 1, 4}), {0, 0, 0}, {-1, -0.5f, -2}, {1, 0.5f, 2}},
      // The wedge's inside point sits low and toward the tall back.
      {"wedge", MakeWedge({2, 1, 4}), {0, -0.25f, 1.0f}, {-1, -0.5f, -2}, {1, 0.5f, 2}},
      {"cylinder", MakeCylinder(0.5f, 2.0f, 16), {0, 0, 0}, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"sphere", MakeSphere(1.0f, 8, 16), {0, 0, 0}, {-1, -1, -1}, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    ExpectOutwardWinding(c.mesh, c.centre, c.name);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(c.mesh.boundsMin()[k], c.min[k], 1e-3f) << c.name;
      EXPECT_NEAR(c.mesh.boundsMax()[k], c.max[k], 1e-3f) << c.name;
    }
  }
}

TEST(Mesh, PlaneFacesUpAndTilesItsTexture) {
  const MeshGeometry p = MakePlane({4, 2}, {3, 1});
  ASSERT_EQ(p.triangleCount(), 2u);
  ExpectOutwardWinding(p, {0, -1, 0}, "plane");
  float maxU = 0;
  for (const Vertex& v : p.vertices) maxU = std::max(maxU, v.uv.x);
  EXPECT_FLOAT_EQ(maxU, 3.0f);
}

TEST(Mesh, AppendTransformsAndKeepsWindingUnderMirroring) {
  MeshGeometry model;
  AppendMesh(model, MakeBox(), glm::translate(glm::mat4(1), {5, 0, 0}));
  // A mirrored part (negative scale) must still face outward.
  AppendMesh(model, MakeBox(), glm::scale(glm::translate(glm::mat4(1), {-5, 0, 0}), {-1, 1, 1}));
  ASSERT_EQ(model.triangleCount(), 24u);
  MeshGeometry right, left;
  right.vertices = model.vertices;
  right.indices.assign(model.indices.begin(), model.indices.begin() + 36);
  left.vertices = model.vertices;
  left.indices.assign(model.indices.begin() + 36, model.indices.end());
  ExpectOutwardWinding(right, {5, 0, 0}, "right part");
  ExpectOutwardWinding(left, {-5, 0, 0}, "mirrored part");
}

TEST(Mesh, PrimitiveByName) {
  MeshGeometry m;
  for (const char* name : {"box", "wedge", "cylinder", "sphere", "plane", "quad"}) {
    EXPECT_TRUE(MakePrimitive(name, m)) << name;
    EXPECT_GT(m.triangleCount(), 0u) << name;
  }
  EXPECT_FALSE(MakePrimitive("teapot", m));
  EXPECT_EQ(m.triangleCount(), 0u);
}

}  // namespace
}  // namespace eng
