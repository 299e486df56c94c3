#include "game/vehicle/VehicleEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Material.h"
#include "engine/render/RenderComponents.h"
#include "vehiclekit/CarController.h"

namespace game {

using eng::Vec3;
using eng::Vec4;

void VehicleEffects::Reflect(eng::data::Visitor& v) {
  v.Field("dustPerMetre", dustPerMetre, {0, 20});
  v.Field("speedLinesFrom", speedLinesFrom, {0, 500});
  v.Field("sparksFrom", sparksFrom, {0, 500});
}

float VehicleEffects::Random() {
  uint32_t& r = state_->rng;
  r ^= r << 13;
  r ^= r >> 17;
  r ^= r << 5;
  return float(r & 0xffffff) / float(0x1000000);
}

void VehicleEffects::Start() {
  State& s = *state_;
  // Looked up once: the wheels and body do not change while the vehicle lives.
  for (eng::WheelCollider* w : gameObject().GetComponentsInChildren<eng::WheelCollider>(true))
    s.wheels.push_back({w});
  s.body = gameObject().GetComponent<eng::Rigidbody>();
  s.car = gameObject().GetComponent<vkit::CarController>();
  auto system = [&](const char* preset) {
    auto& ps = gameObject().AddComponent<eng::ParticleSystem>();
    ps.settings.preset = preset;
    ps.settings.playOnAwake = false;
    return &ps;
  };
  s.dust = system("wheel_dust");
  s.impact = system("impact");
  s.skid = system("skid");
  s.sparks = system("sparks");
  s.flame = system("flame");
  s.lines = system("speed_lines");
  s.ready = s.body != nullptr;
}

Vec4 VehicleEffects::SurfaceTint(eng::Collider* surface) {
  State& s = *state_;
  if (surface == s.lastSurface) return s.lastTint;
  s.lastSurface = surface;
  Vec4 tint(0.8f, 0.75f, 0.68f, 1);
  if (surface) {
    const eng::MeshRenderer* r = surface->gameObject().GetComponentInChildren<eng::MeshRenderer>();
    if (const eng::Material* m = r ? r->MaterialAt(0) : nullptr) {
      Vec3 c(m->color.r, m->color.g, m->color.b);
      if (m->mainTexture) c *= Vec3(m->mainTexture->mean());
      tint = Vec4(glm::mix(c, Vec3(0.9f), 0.35f), 1);
    }
  }
  s.lastTint = tint;
  return tint;
}

void VehicleEffects::LateUpdate() {
  State& s = *state_;
  if (!s.ready) return;
  const float dt = eng::Time::deltaTime();
  if (dt <= 0) return;
  const eng::Transform& t = transform();
  const Vec3 v = s.body->velocity();
  const float speed = glm::length(v);
  const Vec3 forward = t.forward();
  int grounded = 0;
  for (Wheel& w : s.wheels) {
    eng::WheelHit hit;
    if (!w.collider->isGrounded() || !w.collider->GetGroundHit(hit)) continue;
    ++grounded;
    const Vec4 tint = SurfaceTint(hit.collider);
    // Dust by the distance driven, thrown up and back.
    w.dustCarry += speed * dt * dustPerMetre * std::min(1.0f, speed / 8.0f);
    const int puffs = int(w.dustCarry);
    w.dustCarry -= float(puffs);
    if (puffs > 0)
      s.dust->EmitAt(hit.point + Vec3(0, 0.1f, 0), puffs,
                     -forward * (speed * 0.12f) + Vec3(0, 0.6f, 0), tint);
    // Skid marks where the tyre brakes hard or slides, every 20 cm, lying on the surface.
    const bool braking = s.car && s.car->brake() > 0.5f && speed > 5.0f;
    const bool sliding = std::abs(hit.forwardSlip) > 0.6f && speed > 3.0f;
    if (braking || sliding) {
      w.skidCarry += speed * dt / 0.2f;
      const int marks = int(w.skidCarry);
      w.skidCarry -= float(marks);
      if (marks > 0) s.skid->EmitAt(hit.point + hit.normal * 0.03f, std::min(marks, 4), Vec3(0));
    }
  }
  // A landing: as hard as the fall was fast.
  if (grounded == 0) {
    s.airborne += dt;
    s.fallSpeed = std::max(0.0f, -v.y);
  } else {
    if (s.airborne > 0.25f && s.fallSpeed > 2.0f) {
      const float hard = std::clamp(s.fallSpeed / 10.0f, 0.3f, 1.6f);
      for (Wheel& w : s.wheels) {
        eng::WheelHit hit;
        if (w.collider->GetGroundHit(hit))
          s.impact->EmitAt(hit.point + Vec3(0, 0.1f, 0), int(6 + 14 * hard), Vec3(0),
                           SurfaceTint(hit.collider), hard);
      }
    }
    s.airborne = 0;
    s.fallSpeed = 0;
  }
  // Exhaust flame at full speed (boosts push past the top speed).
  if (s.car && s.car->throttle() > 0.5f && speed > s.car->settings.maxSpeed * 0.9f) {
    for (float side : {-1.0f, 1.0f}) {
      const Vec3 at = t.TransformPoint(Vec3(side * 0.5f, 0.5f, -2.2f));
      s.flame->EmitAt(at, 1, -forward * 4.0f + v);
    }
  }
  // Speed lines stream past the vehicle's near side.
  if (speed > speedLinesFrom &&
      Random() < std::min(1.0f, (speed - speedLinesFrom) / 10.0f + 0.3f)) {
    // One draw a statement: in one expression their order is the compiler's, and the web
    // build would place the lines elsewhere.
    const float out = 1.5f + Random() * 3.0f;
    const float up = -0.5f + Random() * 4.0f;
    const float ahead = 4.0f + Random() * 10.0f;
    const Vec3 at = t.position() + forward * ahead + Vec3(0, up, 0) + Vec3(out, 0, 0);
    s.lines->EmitAt(at, 1, -forward * (speed * 0.9f));
  }
}

void VehicleEffects::OnCollisionEnter(const eng::Collision& c) {
  State& s = *state_;
  if (!s.ready || c.contacts.empty()) return;
  const float hit = glm::length(c.relativeVelocity);
  if (hit < sparksFrom) return;
  const eng::ContactPoint& p = c.contacts.front();
  s.sparks->EmitAt(p.point, int(std::clamp(hit * 1.5f, 6.0f, 24.0f)), s.body->velocity() * 0.5f);
}

}  // namespace game
