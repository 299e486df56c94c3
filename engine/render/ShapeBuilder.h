#pragma once
// Building meshes in code for scenery and vehicle bodies: turned shapes (a profile swept
// around Y), convex side outlines pushed out to a width with chamfered edges, bevelled
// boxes and loose triangles, each face with its own normal (a faceted, low-poly look) and a
// baked openness to the sky (ambient occlusion) that darkens the lower parts.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Mesh.h"

namespace eng {

class ShapeBuilder {
 public:
  // A triangle facing along `outward` (reordered if need be), one normal for its corners.
  void Triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward, float aoA = 1,
                float aoB = 1, float aoC = 1);
  // Both sides (leaves, fins): two triangles back to back.
  void TwoSided(glm::vec3 a, glm::vec3 b, glm::vec3 c, float ao = 1);

  struct LatheOptions {
    int segments = 10;
    float jitter = 0.0f;  // of each ring point's radius, as a share (rocks, peaks)
    uint32_t seed = 1;
    float aoBottom = 0.55f;  // openness at the profile's lowest point, rising to 1 at the top
    bool capTop = true, capBottom = false;
    glm::vec3 centre{0.0f};
    glm::vec3 squash{1.0f};  // x, y, z scale after turning
    float lean = 0.0f;       // rings move +Z by lean * height^2 (bent trunks)
  };
  // `profile` runs bottom to top as (radius, height) pairs.
  void Lathe(const std::vector<glm::vec2>& profile, const LatheOptions& o);

  // A convex side outline in the (z, y) plane, given counter-clockwise seen from +X, pushed
  // out to +-halfWidth along X; `bevel` cuts the outline's edges on both sides.
  void Extrude(const std::vector<glm::vec2>& outline, float halfWidth, float bevel,
               glm::vec3 offset = glm::vec3(0), float aoBottom = 0.7f);
  // A box with its edges cut by `bevel`.
  void BevelBox(glm::vec3 centre, glm::vec3 size, float bevel, float aoBottom = 0.75f);
  // Appends a finished mesh moved by `transform`.
  void Append(const MeshGeometry& part, const glm::mat4& transform);

  MeshGeometry mesh;
  // Heights between which the baked openness runs from aoBottom to 1, for the next shapes
  // (default: each shape's own bottom and top).
  float aoFloor = 0.0f, aoCeiling = 0.0f;

 private:
  float OpenAt(float y, float bottom, float top, float aoBottom) const;
};

}  // namespace eng
