#include "game/vehicle/SuspensionLook.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Material.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"
#include "game/core/VehicleLooks.h"

namespace game {
namespace {

using eng::Mat4;
using eng::Vec3;

eng::MeshGeometry Coil() {
  // A square tube swept along a helix: few faces, it is small on screen.
  constexpr int kTurns = 5, kSteps = 12, kSides = 4;
  constexpr float kTube = 0.11f;
  eng::MeshGeometry m;
  const int rings = kTurns * kSteps + 1;
  for (int i = 0; i < rings; ++i) {
    const float t = float(i) / float(rings - 1);
    const float a = t * float(kTurns) * glm::two_pi<float>();
    const Vec3 centre(0.5f * std::cos(a), t - 0.5f, 0.5f * std::sin(a));
    const Vec3 out(std::cos(a), 0, std::sin(a));
    for (int k = 0; k < kSides; ++k) {
      const float b = float(k) / kSides * glm::two_pi<float>();
      const Vec3 n = out * std::cos(b) + Vec3(0, 1, 0) * std::sin(b);
      m.vertices.push_back({centre + n * kTube, n, {t, float(k) / kSides}, 1.0f});
    }
  }
  for (int i = 0; i + 1 < rings; ++i)
    for (int k = 0; k < kSides; ++k) {
      const auto a = uint32_t(i * kSides + k), b = uint32_t(i * kSides + (k + 1) % kSides);
      const auto c = a + kSides, d = b + kSides;
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
  return m;
}

}  // namespace

void RegisterSuspensionMeshes() {
  eng::RegisterMeshBuilder("vehicle/spring", [] {
    return std::vector<std::pair<eng::MeshGeometry, int>>{{Coil(), 0}};
  });
}

void SuspensionLook::StrutMatrices(Vec3 hub, Vec3 top, Mat4& damper, Mat4& spring) {
  const Vec3 axis = top - hub;
  const float length = std::max(glm::length(axis), 1e-3f);
  const glm::quat turn(Vec3(0, 1, 0), axis / length);
  const Mat4 base = glm::translate(Mat4(1.0f), (hub + top) * 0.5f) * glm::mat4_cast(turn);
  damper = base * glm::scale(Mat4(1.0f), Vec3(0.07f, length, 0.07f));
  // The spring sits on the damper's upper part and takes the travel.
  spring = base * glm::translate(Mat4(1.0f), Vec3(0, length * 0.1f, 0)) *
           glm::scale(Mat4(1.0f), Vec3(0.17f, length * 0.8f, 0.17f));
}

void SuspensionLook::Start() {
  State& s = *state_;
  // Looked up once: the wheels do not change while the vehicle lives.
  for (eng::WheelCollider* w : gameObject().GetComponentsInChildren<eng::WheelCollider>(true))
    s.wheels.push_back(w);
  if (s.wheels.empty()) return;
  s.batch = &gameObject().AddComponent<eng::MeshBatch>();
  eng::Material* chrome = CarChromeMaterial();
  eng::Material* coil =
      eng::RenderAssets::Instance().FindOrAddMaterial("Car_Spring", {0.95f, 0.62f, 0.1f, 1});
  eng::Material* arm = chrome;
  for (size_t i = 0; i < s.wheels.size(); ++i) {
    s.batch->Add({"cylinder", {chrome}, Mat4(1.0f), false});
    s.batch->Add({"vehicle/spring", {coil}, Mat4(1.0f), false});
    s.batch->Add({"box", {arm}, Mat4(1.0f), false});
  }
}

void SuspensionLook::LateUpdate() {
  State& s = *state_;
  if (!s.batch) return;
  const Mat4 toLocal = glm::inverse(transform().localToWorldMatrix());
  const Vec3 centre = transform().position();
  for (size_t i = 0; i < s.wheels.size(); ++i) {
    const eng::WheelCollider* w = s.wheels[i];
    Vec3 hub;
    eng::Quat turn;
    w->GetWorldPose(hub, turn);
    const Vec3 up = w->transform().rotation() * Vec3(0, 1, 0);
    Vec3 axle = w->transform().rotation() * Vec3(1, 0, 0);
    if (glm::dot(centre - hub, axle) < 0) axle = -axle;
    const Vec3 mount = w->transform().TransformPoint(w->settings.center);
    // Towards the middle of the vehicle along its length: the strut leans in and the arm
    // reaches in from the hub, both where a side view sees them between the wheels.
    Vec3 along = transform().rotation() * Vec3(0, 0, 1);
    if (glm::dot(centre - hub, along) < 0) along = -along;
    const float r = w->settings.radius;
    const Vec3 foot = hub + axle * inset;
    const Vec3 top = mount + axle * inset + up * (r * reach) + along * (r * 0.45f);
    Mat4 damper, spring;
    StrutMatrices(foot, top, damper, spring);
    // The arm: from the hub to a pivot on the body at the wheel's middle travel.
    const Vec3 pivot =
        mount + axle * inset - up * (w->settings.suspensionDistance * 0.5f) + along * (r * 1.5f);
    const Vec3 span = pivot - foot;
    const float armLength = std::max(glm::length(span), 1e-3f);
    const Mat4 armPose = glm::translate(Mat4(1.0f), (foot + pivot) * 0.5f) *
                         glm::mat4_cast(glm::quat(Vec3(0, 0, 1), span / armLength)) *
                         glm::scale(Mat4(1.0f), Vec3(0.07f, 0.07f, armLength));
    s.batch->SetLocal(3 * i, toLocal * damper);
    s.batch->SetLocal(3 * i + 1, toLocal * spring);
    s.batch->SetLocal(3 * i + 2, toLocal * armPose);
  }
}

void SuspensionLook::Reflect(eng::data::Visitor& v) {
  v.Field("inset", inset);
  v.Field("reach", reach);
}

}  // namespace game
