#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/constants.hpp>

namespace eng {
namespace {

// One flat quad; u = cross(n, v) is "right" when looking at the face from outside.
void AddQuad(MeshGeometry& m, glm::vec3 c, glm::vec3 n, glm::vec3 v, float hu, float hv,
             glm::vec2 tiles = glm::vec2(1.0f)) {
  // With n and v of unit length and at right angles, cross(u, v) is -n, so the index order below
  // winds inwards as Mesh.h asks. For n = -Z and v = Y, u is +X. `hu` and `hv` are half sizes.
  const glm::vec3 u = glm::cross(n, v);
  const auto base = static_cast<uint32_t>(m.vertices.size());
  m.vertices.push_back({c - u * hu - v * hv, n, {0.0f, 0.0f}});
  m.vertices.push_back({c + u * hu - v * hv, n, {tiles.x, 0.0f}});
  m.vertices.push_back({c + u * hu + v * hv, n, {tiles.x, tiles.y}});
  m.vertices.push_back({c - u * hu + v * hv, n, {0.0f, tiles.y}});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// A triangle given in any order: reordered so that it faces along `outward`.
void AddTriangle(MeshGeometry& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward,
                 glm::vec2 ua, glm::vec2 ub, glm::vec2 uc) {
  const glm::vec3 n = glm::normalize(outward);
  // A positive dot means the given order winds the wrong way. Swapping two corners turns it round,
  // and their texture coordinates must move with them. `outward` must not be zero, as it is
  // normalised.
  if (glm::dot(glm::cross(b - a, c - a), n) > 0.0f) {
    std::swap(b, c);
    std::swap(ub, uc);
  }
  const auto base = static_cast<uint32_t>(m.vertices.size());
  m.vertices.push_back({a, n, ua});
  m.vertices.push_back({b, n, ub});
  m.vertices.push_back({c, n, uc});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
}

}  // namespace

glm::vec3 MeshGeometry::boundsMin() const {
  if (vertices.empty()) return glm::vec3(0.0f);
  glm::vec3 r(std::numeric_limits<float>::max());
  for (const Vertex& v : vertices) r = glm::min(r, v.position);
  return r;
}

glm::vec3 MeshGeometry::boundsMax() const {
  if (vertices.empty()) return glm::vec3(0.0f);
  // lowest() is the most negative float; min() would be the smallest positive normal one and give
  // a wrong maximum for vertices below zero.
  glm::vec3 r(std::numeric_limits<float>::lowest());
  for (const Vertex& v : vertices) r = glm::max(r, v.position);
  return r;
}

MeshGeometry MakeBox(glm::vec3 size) {
  MeshGeometry m;
  const glm::vec3 h = size * 0.5f;
  const glm::vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
  // The faces share no vertices, 24 in all, so the normals stay flat right up to the edges.
  AddQuad(m, {0, 0, -h.z}, -Z, Y, h.x, h.y);
  AddQuad(m, {0, 0, h.z}, Z, Y, h.x, h.y);
  AddQuad(m, {-h.x, 0, 0}, -X, Y, h.z, h.y);
  AddQuad(m, {h.x, 0, 0}, X, Y, h.z, h.y);
  AddQuad(m, {0, h.y, 0}, Y, Z, h.x, h.z);
  AddQuad(m, {0, -h.y, 0}, -Y, -Z, h.x, h.z);
  return m;
}

MeshGeometry MakeWedge(glm::vec3 size) {
  MeshGeometry m;
  const glm::vec3 h = size * 0.5f;
  const glm::vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
  AddQuad(m, {0, -h.y, 0}, -Y, -Z, h.x, h.z);  // bottom
  AddQuad(m, {0, 0, h.z}, Z, Y, h.x, h.y);     // upright back
  // Slope from (y=-h, z=-h) to (y=+h, z=+h).
  const glm::vec3 slopeUp = glm::normalize(glm::vec3(0, size.y, size.z));
  const glm::vec3 slopeN = glm::normalize(glm::vec3(0, size.z, -size.y));
  AddQuad(m, {0, 0, 0}, slopeN, slopeUp, h.x, 0.5f * glm::length(glm::vec2(size.y, size.z)));
  for (float sx : {-1.0f, 1.0f}) {
    const float x = sx * h.x;
    AddTriangle(m, {x, -h.y, -h.z}, {x, -h.y, h.z}, {x, h.y, h.z}, X * sx, {0, 0}, {1, 0}, {1, 1});
  }
  return m;
}

MeshGeometry MakeCylinder(float radius, float height, int segments) {
  MeshGeometry m;
  segments = std::max(segments, 3);
  const float hh = height * 0.5f;
  const float step = glm::two_pi<float>() / static_cast<float>(segments);
  // Side: smooth normals, a seam column duplicated for the texture.
  const auto base = static_cast<uint32_t>(m.vertices.size());
  // One column more than there are segments: the last lies on the first but carries u = 1. Without
  // it the closing strip would squeeze the texture backwards from nearly 1 to 0.
  for (int i = 0; i <= segments; ++i) {
    const float a = step * static_cast<float>(i);
    const glm::vec3 n(std::cos(a), 0.0f, std::sin(a));
    const float u = static_cast<float>(i) / static_cast<float>(segments);
    m.vertices.push_back({n * radius + glm::vec3(0, -hh, 0), n, {u, 0.0f}});
    m.vertices.push_back({n * radius + glm::vec3(0, hh, 0), n, {u, 1.0f}});
  }
  for (int i = 0; i < segments; ++i) {
    const uint32_t a = base + static_cast<uint32_t>(2 * i);
    m.indices.insert(m.indices.end(), {a, a + 2, a + 1, a + 2, a + 3, a + 1});
  }
  for (float s : {-1.0f, 1.0f}) {
    const glm::vec3 n(0, s, 0);
    const glm::vec3 c(0, s * hh, 0);
    for (int i = 0; i < segments; ++i) {
      const float a0 = step * static_cast<float>(i), a1 = step * static_cast<float>(i + 1);
      const glm::vec3 p0(std::cos(a0) * radius, s * hh, std::sin(a0) * radius);
      const glm::vec3 p1(std::cos(a1) * radius, s * hh, std::sin(a1) * radius);
      // Caps get vertices of their own because their normals differ from the side's. The same
      // corner order serves both ends, as AddTriangle turns whichever one is wrong.
      AddTriangle(m, c, p0, p1, n, {0.5f, 0.5f},
                  {0.5f + 0.5f * std::cos(a0), 0.5f + 0.5f * std::sin(a0)},
                  {0.5f + 0.5f * std::cos(a1), 0.5f + 0.5f * std::sin(a1)});
    }
  }
  return m;
}

MeshGeometry MakeSphere(float radius, int rings, int segments) {
  MeshGeometry m;
  rings = std::max(rings, 2);
  segments = std::max(segments, 3);
  for (int r = 0; r <= rings; ++r) {
    const float v = static_cast<float>(r) / static_cast<float>(rings);
    const float phi = glm::pi<float>() * v;  // 0 at the bottom pole
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / static_cast<float>(segments);
      const float theta = glm::two_pi<float>() * u;
      const glm::vec3 n(std::sin(phi) * std::cos(theta), -std::cos(phi),
                        std::sin(phi) * std::sin(theta));
      m.vertices.push_back({n * radius, n, {u, v}});
    }
  }
  const auto row = static_cast<uint32_t>(segments + 1);
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const uint32_t a = static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s);
      const uint32_t b = a + row;
      // A pole row is a single point, so one triangle of each cell touching it would have no area
      // and is left out. With 12 rings and 24 segments that leaves 2 * 24 * 11 = 528 triangles.
      if (r != 0) m.indices.insert(m.indices.end(), {a, a + 1, b});
      if (r != rings - 1) m.indices.insert(m.indices.end(), {a + 1, b + 1, b});
    }
  }
  return m;
}

MeshGeometry MakePlane(glm::vec2 size, glm::vec2 tiles) {
  MeshGeometry m;
  AddQuad(m, glm::vec3(0.0f), {0, 1, 0}, {0, 0, 1}, size.x * 0.5f, size.y * 0.5f, tiles);
  return m;
}

void AppendMesh(MeshGeometry& into, const MeshGeometry& part, const glm::mat4& transform) {
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
  const bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
  const auto base = static_cast<uint32_t>(into.vertices.size());
  for (const Vertex& v : part.vertices) {
    into.vertices.push_back({glm::vec3(transform * glm::vec4(v.position, 1.0f)),
                             glm::normalize(normalMatrix * v.normal), v.uv, v.ao});
  }
  for (size_t i = 0; i + 2 < part.indices.size(); i += 3) {
    // A mirroring transform flips the winding; restore it.
    const uint32_t a = part.indices[i], b = part.indices[i + 1], c = part.indices[i + 2];
    if (mirrored) {
      into.indices.insert(into.indices.end(), {base + a, base + c, base + b});
    } else {
      into.indices.insert(into.indices.end(), {base + a, base + b, base + c});
    }
  }
}

bool MakePrimitive(const std::string& name, MeshGeometry& out) {
  out = MeshGeometry{};
  if (name == "box")
    out = MakeBox();
  else if (name == "wedge")
    out = MakeWedge();
  else if (name == "cylinder")
    out = MakeCylinder();
  else if (name == "sphere")
    out = MakeSphere();
  else if (name == "plane")
    out = MakePlane();
  else if (name == "quad")
    out = MakePlane(glm::vec2(1.0f));
  else
    return false;
  return true;
}

}  // namespace eng
