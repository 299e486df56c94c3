#include "engine/render/ShapeBuilder.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace eng {
namespace {

float Hash01(uint32_t a, uint32_t b) {
  uint32_t h = a * 374761393u + b * 668265263u + 0x9e3779b9u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}

}  // namespace

float ShapeBuilder::OpenAt(float y, float bottom, float top, float aoBottom) const {
  if (aoCeiling > aoFloor) {
    bottom = aoFloor;
    top = aoCeiling;
  }
  const float t = top > bottom ? std::clamp((y - bottom) / (top - bottom), 0.0f, 1.0f) : 1.0f;
  return aoBottom + (1.0f - aoBottom) * std::sqrt(t);
}

void ShapeBuilder::Triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward, float aoA,
                            float aoB, float aoC) {
  glm::vec3 inward = glm::cross(b - a, c - a);
  if (glm::dot(inward, outward) > 0.0f) {
    std::swap(b, c);
    std::swap(aoB, aoC);
    inward = -inward;
  }
  const float len = glm::length(inward);
  if (len < 1e-9f) return;
  const glm::vec3 n = -inward / len;
  const auto base = static_cast<uint32_t>(mesh.vertices.size());
  // Texture coordinates from the face's main plane, so a texture looks right without an unwrap.
  auto uv = [&](glm::vec3 p) {
    const glm::vec3 an = glm::abs(n);
    return an.x >= std::max(an.y, an.z)
               ? glm::vec2(p.z, p.y)
               : (an.y >= an.z ? glm::vec2(p.x, p.z) : glm::vec2(p.x, p.y));
  };
  mesh.vertices.push_back({a, n, uv(a), aoA});
  mesh.vertices.push_back({b, n, uv(b), aoB});
  mesh.vertices.push_back({c, n, uv(c), aoC});
  mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2});
}

void ShapeBuilder::TwoSided(glm::vec3 a, glm::vec3 b, glm::vec3 c, float ao) {
  const glm::vec3 n = glm::cross(b - a, c - a);
  Triangle(a, b, c, n, ao, ao, ao);
  Triangle(a, b, c, -n, ao, ao, ao);
}

void ShapeBuilder::Lathe(const std::vector<glm::vec2>& profile, const LatheOptions& o) {
  if (profile.size() < 2) return;
  const int seg = std::max(3, o.segments);
  float bottom = profile.front().y, top = profile.front().y;
  for (const glm::vec2& p : profile) {
    bottom = std::min(bottom, p.y);
    top = std::max(top, p.y);
  }
  const float height = std::max(top - bottom, 1e-3f);
  auto point = [&](size_t ring, int s) {
    const float angle = glm::two_pi<float>() * float(s % seg) / float(seg);
    float r = profile[ring].x;
    // Keyed by the ring's height, so two profiles meeting at a ring join without a gap.
    const auto key = static_cast<uint32_t>(std::lround(profile[ring].y * 1000.0f) + 100000);
    if (o.jitter > 0.0f && r > 0.0f)
      r *= 1.0f + o.jitter * (Hash01(o.seed + key * 977u, uint32_t(s % seg)) * 2.0f - 1.0f);
    const float y = profile[ring].y;
    const float h = (y - bottom) / height;
    glm::vec3 p(std::cos(angle) * r, y, std::sin(angle) * r);
    p.z += o.lean * h * h * height;
    return o.centre + p * o.squash;
  };
  auto open = [&](glm::vec3 p) {
    return OpenAt(p.y, o.centre.y + bottom * o.squash.y, o.centre.y + top * o.squash.y, o.aoBottom);
  };
  for (size_t ring = 0; ring + 1 < profile.size(); ++ring) {
    const glm::vec2 d = profile[ring + 1] - profile[ring];
    for (int s = 0; s < seg; ++s) {
      const glm::vec3 a = point(ring, s), b = point(ring, s + 1), c = point(ring + 1, s + 1),
                      e = point(ring + 1, s);
      const float mid = glm::two_pi<float>() * (float(s) + 0.5f) / float(seg);
      const glm::vec3 radial(std::cos(mid) * o.squash.x, 0, std::sin(mid) * o.squash.z);
      const glm::vec3 outward = radial * d.y + glm::vec3(0, -d.x, 0);
      Triangle(a, b, c, outward, open(a), open(b), open(c));
      Triangle(a, c, e, outward, open(a), open(c), open(e));
    }
  }
  auto cap = [&](size_t ring, float sign) {
    if (profile[ring].x <= 0.0f) return;
    const glm::vec3 centre = o.centre + glm::vec3(0, profile[ring].y, 0) * o.squash +
                             glm::vec3(0, 0,
                                       o.lean * ((profile[ring].y - bottom) / height) *
                                           ((profile[ring].y - bottom) / height) * height) *
                                 o.squash;
    for (int s = 0; s < seg; ++s) {
      const glm::vec3 a = point(ring, s), b = point(ring, s + 1);
      Triangle(centre, a, b, glm::vec3(0, sign, 0), open(centre), open(a), open(b));
    }
  };
  if (o.capTop) cap(profile.size() - 1, 1.0f);
  if (o.capBottom) cap(0, -1.0f);
}

void ShapeBuilder::Extrude(const std::vector<glm::vec2>& outline, float halfWidth, float bevel,
                           glm::vec3 offset, float aoBottom) {
  const size_t n = outline.size();
  if (n < 3) return;
  float bottom = outline[0].y, top = outline[0].y;
  glm::vec2 centre(0.0f);
  for (const glm::vec2& p : outline) {
    bottom = std::min(bottom, p.y);
    top = std::max(top, p.y);
    centre += p / float(n);
  }
  bottom += offset.y;
  top += offset.y;
  // The outline shrunk towards its centre by `bevel` (near enough for the rounded shapes here).
  std::vector<glm::vec2> inner(n);
  for (size_t i = 0; i < n; ++i) {
    const glm::vec2 d = outline[i] - centre;
    const float len = glm::length(d);
    inner[i] = len > bevel ? outline[i] - d / len * bevel : outline[i];
  }
  auto at = [&](const glm::vec2& p, float x) { return offset + glm::vec3(x, p.y, p.x); };
  auto open = [&](glm::vec3 p) { return OpenAt(p.y, bottom, top, aoBottom); };
  const float wi = halfWidth, wo = std::max(halfWidth - bevel, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    const glm::vec2 edge = outline[j] - outline[i];
    const glm::vec3 out2 =
        glm::vec3(0, -edge.x, edge.y);  // outward in (y, z) for a counter-clockwise outline
    // The middle band at full outline, then the chamfers down to the inner outline on each side.
    const glm::vec3 a = at(outline[i], -wo), b = at(outline[j], -wo), c = at(outline[j], wo),
                    d = at(outline[i], wo);
    Triangle(a, b, c, out2, open(a), open(b), open(c));
    Triangle(a, c, d, out2, open(a), open(c), open(d));
    for (float side : {-1.0f, 1.0f}) {
      const glm::vec3 p = at(outline[i], side * wo), q = at(outline[j], side * wo);
      const glm::vec3 r = at(inner[j], side * wi), s = at(inner[i], side * wi);
      const glm::vec3 out = glm::normalize(out2) + glm::vec3(side, 0, 0);
      Triangle(p, q, r, out, open(p), open(q), open(r));
      Triangle(p, r, s, out, open(p), open(r), open(s));
    }
  }
  for (float side : {-1.0f, 1.0f}) {
    const glm::vec3 c0 = at(inner[0], side * wi);
    for (size_t i = 1; i + 1 < n; ++i) {
      const glm::vec3 b = at(inner[i], side * wi), c = at(inner[i + 1], side * wi);
      Triangle(c0, b, c, glm::vec3(side, 0, 0), open(c0), open(b), open(c));
    }
  }
}

void ShapeBuilder::BevelBox(glm::vec3 centre, glm::vec3 size, float bevel, float aoBottom) {
  const glm::vec3 h = size * 0.5f;
  bevel = std::min({bevel, h.y * 0.9f, h.z * 0.9f, h.x * 0.9f});
  const std::vector<glm::vec2> outline = {
      {-h.z + bevel, -h.y}, {h.z - bevel, -h.y}, {h.z, -h.y + bevel}, {h.z, h.y - bevel},
      {h.z - bevel, h.y},   {-h.z + bevel, h.y}, {-h.z, h.y - bevel}, {-h.z, -h.y + bevel}};
  Extrude(outline, h.x, bevel, centre, aoBottom);
}

void ShapeBuilder::Append(const MeshGeometry& part, const glm::mat4& transform) {
  AppendMesh(mesh, part, transform);
}

}  // namespace eng
