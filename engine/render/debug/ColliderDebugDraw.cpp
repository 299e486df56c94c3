#include "engine/render/debug/ColliderDebugDraw.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/RenderSystem.h"

namespace eng {
namespace {

using Line = std::function<void(Vec3, Vec3, Vec4)>;

const Vec4 kSolid{0.2f, 1.0f, 0.3f, 1.0f};
const Vec4 kTrigger{1.0f, 0.9f, 0.1f, 1.0f};
const Vec4 kWheel{0.2f, 0.9f, 1.0f, 1.0f};

// The axes u and v must be perpendicular unit vectors, or the ring comes out skewed. It is made of
// 24 chords of 15 degrees each; the last step reaches the full turn and so closes the loop.
void Circle(const Line& line, Vec3 centre, Vec3 u, Vec3 v, float r, Vec4 colour) {
  constexpr int kSteps = 24;
  Vec3 prev = centre + u * r;
  for (int i = 1; i <= kSteps; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / kSteps;
    const Vec3 p = centre + (u * std::cos(a) + v * std::sin(a)) * r;
    line(prev, p, colour);
    prev = p;
  }
}

void Box(const Line& line, const Transform& t, Vec3 centre, Vec3 half, Vec4 colour) {
  Vec3 c[8];
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of the index choose the sign on x, y and z: corner 5 (binary 101) is +x, -y,
    // +z.
    const Vec3 s((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f);
    c[i] = t.TransformPoint(centre + s * half);
  }
  // Each edge joins two corners whose indices differ in a single bit: by 1 along x, by 2 along y,
  // by 4 along z. Renumbering the corners above would break this table.
  static const int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                    {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (const auto& e : kEdges) line(c[e[0]], c[e[1]], colour);
}

}  // namespace

void InstallColliderDebugDraw(Engine& engine) {
  engine.System<RenderSystem>().SetDebugDrawer([&engine](const Line& line) {
    for (Collider* col : engine.FindObjectsOfType<Collider>()) {
      if (!col->enabled()) continue;
      const Transform& t = col->transform();
      const Vec4 colour = col->isTrigger() ? kTrigger : kSolid;
      const Vec3 scale = t.lossyScale();
      const float maxScale = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
      if (auto* box = dynamic_cast<BoxCollider*>(col)) {
        Box(line, t, box->center(), box->size() * 0.5f, colour);
      } else if (auto* sphere = dynamic_cast<SphereCollider*>(col)) {
        const Vec3 c = t.TransformPoint(sphere->center());
        const float r = sphere->radius() * maxScale;
        Circle(line, c, t.right(), t.up(), r, colour);
        Circle(line, c, t.up(), t.forward(), r, colour);
        Circle(line, c, t.forward(), t.right(), r, colour);
      } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(col)) {
        const Vec3 axes[3] = {t.right(), t.up(), t.forward()};
        const int d = std::clamp(capsule->direction(), 0, 2);
        const Vec3 axis = axes[d], u = axes[(d + 1) % 3], v = axes[(d + 2) % 3];
        const float r = capsule->radius() * maxScale;
        const float half = std::max(0.0f, capsule->height() * maxScale * 0.5f - r);
        const Vec3 c = t.TransformPoint(capsule->center());
        Circle(line, c + axis * half, u, v, r, colour);
        Circle(line, c - axis * half, u, v, r, colour);
        for (const Vec3& side : {u, -u, v, -v})
          line(c + axis * half + side * r, c - axis * half + side * r, colour);
      } else {
        // Mesh colliders: their transform's axes, so that they are at least seen.
        const Vec3 p = t.position();
        line(p, p + t.right(), colour);
        line(p, p + t.up(), colour);
        line(p, p + t.forward(), colour);
      }
    }
    for (WheelCollider* w : engine.FindObjectsOfType<WheelCollider>()) {
      Vec3 pos;
      Quat rot;
      w->GetWorldPose(pos, rot);
      const Vec3 up = rot * Vec3(0, 1, 0), forward = rot * Vec3(0, 0, 1);
      Circle(line, pos, up, forward, w->settings.radius, kWheel);
      // The suspension's travel, from the mount straight down.
      const Vec3 mount = w->transform().position();
      line(mount, mount - w->transform().up() * w->settings.suspensionDistance, kWheel);
    }
  });
}

}  // namespace eng
