#pragma once
// Mesh data on the CPU: primitive builders (box, wedge, cylinder, sphere, plane) and
// composition of small models from parts. No GL here; the renderer uploads MeshGeometry.
// Winding: seen from outside, triangles run counter-clockwise on screen in our
// left-handed space, so cross(b - a, c - a) points into the solid.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

struct Vertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  glm::vec2 uv{0.0f};
  float ao = 1.0f;  // how open the corner is to the sky (1: fully), baked by mesh builders
};

struct MeshGeometry {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;

  size_t triangleCount() const { return indices.size() / 3; }
  // Axis-aligned bounds of the vertices (zero box when empty).
  glm::vec3 boundsMin() const;
  glm::vec3 boundsMax() const;
};

// Unit-free builders centred on the origin.
MeshGeometry MakeBox(glm::vec3 size = glm::vec3(1.0f));
// A ramp: full bottom, slope rising from -Z (height 0) to +Z (full height), upright back face.
MeshGeometry MakeWedge(glm::vec3 size = glm::vec3(1.0f));
// Upright along Y.
MeshGeometry MakeCylinder(float radius = 0.5f, float height = 1.0f, int segments = 24);
MeshGeometry MakeSphere(float radius = 0.5f, int rings = 12, int segments = 24);
// In the XZ plane, facing +Y; `tiles` repeats the texture.
MeshGeometry MakePlane(glm::vec2 size = glm::vec2(10.0f), glm::vec2 tiles = glm::vec2(1.0f));

// Appends `part` transformed by `transform` (normals by its inverse transpose).
void AppendMesh(MeshGeometry& into, const MeshGeometry& part, const glm::mat4& transform);

// Builds a primitive by name ("box", "wedge", "cylinder", "sphere", "plane", "quad");
// returns false for an unknown name and leaves `out` empty.
bool MakePrimitive(const std::string& name, MeshGeometry& out);

}  // namespace eng
