/*
 * Draws wireframes of the scene's active box, sphere and capsule colliders and its wheels through
 * a line callback handed over by the renderer. Installing it registers a drawer with the render
 * system and adds a small system that flips the debug-draw flag on a key press. Each call of the
 * drawer walks the scene afresh, so no list of shapes has to be kept in step with it. Shapes are
 * built in local space and each point goes through the object's matrix.
 */
#include "app/ColliderDebugDraw.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/RenderSystem.h"

namespace app {
namespace {

using Line = std::function<void(eng::Vec3, eng::Vec3, eng::Vec4)>;

constexpr eng::Vec4 kSolid{1.0f, 0.55f, 0.1f, 1.0f};
constexpr eng::Vec4 kTrigger{0.2f, 1.0f, 0.35f, 1.0f};

// Bits 0, 1 and 2 of a corner's index choose the positive side of x, y and z: corner 5 (binary
// 101) is +x, -y, +z.
void Box(const eng::Mat4& m, eng::Vec3 c, eng::Vec3 half, eng::Vec4 col, const Line& line) {
  eng::Vec3 p[8];
  for (int i = 0; i < 8; ++i) {
    const eng::Vec3 corner(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y,
                           i & 4 ? half.z : -half.z);
    p[i] = eng::Vec3(m * eng::Vec4(c + corner, 1));
  }
  // Edges join corners that differ in exactly one axis bit.
  for (int a = 0; a < 8; ++a)
    for (int bit : {1, 2, 4})
      if (!(a & bit)) line(p[a], p[a | bit], col);
}

// The ring lies across `axis`, in the plane of the other two: axis 1 puts the cosine on z and the
// sine on x.
void Circle(const eng::Mat4& m, eng::Vec3 c, float r, int axis, eng::Vec4 col, const Line& line) {
  constexpr int kSegments = 24;
  auto point = [&](int i) {
    const float t = 6.2831853f * float(i) / kSegments;
    eng::Vec3 local(0);
    local[(axis + 1) % 3] = r * std::cos(t);
    local[(axis + 2) % 3] = r * std::sin(t);
    return eng::Vec3(m * eng::Vec4(c + local, 1));
  };
  // The last segment ends at point 24, a full turn, which closes the ring without wrapping the
  // index.
  for (int i = 0; i < kSegments; ++i) line(point(i), point(i + 1), col);
}

void DrawColliders(eng::Engine& engine, const Line& line) {
  for (eng::Collider* col : engine.FindObjectsOfType<eng::Collider>()) {
    if (!col->isActiveAndEnabled()) continue;
    const eng::Mat4& m = col->transform().localToWorldMatrix();
    const eng::Vec4 colour = col->isTrigger() ? kTrigger : kSolid;
    const eng::Vec3 c = col->center();
    if (auto* box = dynamic_cast<eng::BoxCollider*>(col)) {
      Box(m, c, box->size() * 0.5f, colour, line);
    } else if (auto* sphere = dynamic_cast<eng::SphereCollider*>(col)) {
      for (int axis = 0; axis < 3; ++axis) Circle(m, c, sphere->radius(), axis, colour, line);
    } else if (auto* cap = dynamic_cast<eng::CapsuleCollider*>(col)) {
      const int axis = cap->direction();
      // The height counts both round ends: height 2 and radius 0.5 put the rings 0.5 either side
      // of the centre. A height below twice the radius gives 0, and the rings coincide.
      const float half = std::max(0.0f, cap->height() * 0.5f - cap->radius());
      eng::Vec3 offset(0);
      offset[axis] = half;
      Circle(m, c + offset, cap->radius(), axis, colour, line);
      Circle(m, c - offset, cap->radius(), axis, colour, line);
      // k / 2 picks one of the two cross axes and k % 2 the sign; for axis 1 the sides are +z, -z,
      // +x, -x.
      for (int k = 0; k < 4; ++k) {
        eng::Vec3 side(0);
        side[(axis + 1 + k / 2) % 3] = (k % 2 ? -1.0f : 1.0f) * cap->radius();
        line(eng::Vec3(m * eng::Vec4(c + offset + side, 1)),
             eng::Vec3(m * eng::Vec4(c - offset + side, 1)), colour);
      }
    }
  }
  // Wheels are ray-cast suspensions, not colliders: draw the tyre in its plane.
  for (eng::WheelCollider* wheel : engine.FindObjectsOfType<eng::WheelCollider>()) {
    if (!wheel->isActiveAndEnabled()) continue;
    Circle(wheel->transform().localToWorldMatrix(), eng::Vec3(0), wheel->radius, 0, kSolid, line);
  }
}

// Watches the toggle key; the drawer reads the scene when the renderer asks.
struct DebugToggle : eng::EngineSystem {
  int order() const override { return eng::InputSystem::kOrder + 1; }
  void PollInput() override {
    auto* input = engine()->FindSystem<eng::InputSystem>();
    if (input && input->GetKeyDown("f3")) {
      auto& render = engine()->System<eng::RenderSystem>();
      render.SetDebugDraw(!render.debugDraw());
    }
  }
};

}  // namespace

void InstallColliderDebugDraw(eng::Engine& engine, bool startOn) {
  auto& render = engine.System<eng::RenderSystem>();
  // The drawer keeps a reference to the engine, so it must not be called once the engine is gone.
  render.SetDebugDrawer([&engine](const Line& line) { DrawColliders(engine, line); });
  render.SetDebugDraw(startOn);
  engine.System<DebugToggle>();
}

}  // namespace app
