#include "engine/render/ParticleSimulation.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace eng {

namespace {

struct NamedPreset {
  const char* name;
  ParticleSettings settings;  // designated in ParticleSettings' order; the rest its defaults
};

const std::vector<NamedPreset>& Presets() {
  static const std::vector<NamedPreset> presets = {
      // White-hot, then fire, then rising smoke; a fifth of it burning debris.
      {"blast",
       {.duration = 0.6f,
        .looping = false,
        .lifetimeMin = 0.5f,
        .lifetimeMax = 1.4f,
        .speedMin = 4.0f,
        .speedMax = 10.0f,
        .sizeMin = 0.4f,
        .sizeMax = 0.9f,
        .sizeEnd = 2.6f,
        .colourStart = {1.0f, 0.95f, 0.7f, 1.0f},
        .colourEnd = {0.2f, 0.19f, 0.2f, 0.0f},
        .rateOverTime = 0.0f,
        .bursts = {{0.0f, 60}, {0.12f, 40}},
        .gravity = -0.12f,
        .drag = 1.5f,
        .coneAngle = 180.0f,
        .radius = 0.3f,
        .maxParticles = 200,
        .colourMid = {1.0f, 0.45f, 0.1f, 0.9f},
        .midPoint = 0.25f,
        .stretch = 0.04f,
        .debrisShare = 0.2f}},
      {"wheel_dust",
       {.looping = true,
        .lifetimeMin = 0.5f,
        .lifetimeMax = 1.0f,
        .speedMin = 0.3f,
        .speedMax = 1.2f,
        .sizeMin = 0.2f,
        .sizeMax = 0.4f,
        .sizeEnd = 3.0f,
        .colourStart = {1, 1, 1, 0.55f},
        .colourEnd = {1, 1, 1, 0.0f},
        .rateOverTime = 0.0f,
        .gravity = -0.03f,
        .drag = 2.5f,
        .coneAngle = 60.0f,
        .radius = 0.1f,
        .maxParticles = 120}},
      {"impact",
       {.looping = true,
        .lifetimeMin = 0.4f,
        .lifetimeMax = 0.9f,
        .speedMin = 2.0f,
        .speedMax = 5.0f,
        .sizeMin = 0.25f,
        .sizeMax = 0.5f,
        .sizeEnd = 2.5f,
        .colourStart = {1, 1, 1, 0.7f},
        .colourEnd = {1, 1, 1, 0.0f},
        .rateOverTime = 0.0f,
        .gravity = 0.4f,
        .drag = 3.0f,
        .direction = {0, 1, 0},
        .coneAngle = 80.0f,
        .maxParticles = 160}},
      {"skid",
       {.looping = true,
        .lifetimeMin = 2.5f,
        .lifetimeMax = 2.5f,
        .speedMin = 0.0f,
        .speedMax = 0.0f,
        .sizeMin = 0.32f,
        .sizeMax = 0.32f,
        .sizeEnd = 1.0f,
        .colourStart = {0.08f, 0.07f, 0.07f, 0.55f},
        .colourEnd = {0.08f, 0.07f, 0.07f, 0.0f},
        .rateOverTime = 0.0f,
        .maxParticles = 240}},
      {"sparks",
       {.looping = true,
        .lifetimeMin = 0.2f,
        .lifetimeMax = 0.5f,
        .speedMin = 3.0f,
        .speedMax = 8.0f,
        .sizeMin = 0.05f,
        .sizeMax = 0.09f,
        .sizeEnd = 0.5f,
        .colourStart = {1.0f, 0.95f, 0.6f, 1.0f},
        .colourEnd = {1.0f, 0.35f, 0.05f, 0.0f},
        .rateOverTime = 0.0f,
        .gravity = 1.0f,
        .coneAngle = 70.0f,
        .maxParticles = 80,
        .stretch = 0.05f}},
      {"flame",
       {.looping = true,
        .lifetimeMin = 0.12f,
        .lifetimeMax = 0.25f,
        .speedMin = 0.5f,
        .speedMax = 1.5f,
        .sizeMin = 0.16f,
        .sizeMax = 0.26f,
        .sizeEnd = 0.3f,
        .colourStart = {0.7f, 0.85f, 1.0f, 1.0f},
        .colourEnd = {0.9f, 0.2f, 0.05f, 0.0f},
        .rateOverTime = 0.0f,
        .coneAngle = 15.0f,
        .maxParticles = 60,
        .colourMid = {1.0f, 0.6f, 0.15f, 0.9f},
        .midPoint = 0.35f,
        .stretch = 0.03f}},
      {"speed_lines",
       {.looping = true,
        .lifetimeMin = 0.25f,
        .lifetimeMax = 0.4f,
        .speedMin = 0.0f,
        .speedMax = 0.0f,
        .sizeMin = 0.03f,
        .sizeMax = 0.05f,
        .sizeEnd = 1.0f,
        .colourStart = {1, 1, 1, 0.45f},
        .colourEnd = {1, 1, 1, 0.0f},
        .rateOverTime = 0.0f,
        .maxParticles = 40,
        .stretch = 0.06f}},
      {"confetti",
       {.duration = 1.5f,
        .looping = false,
        .lifetimeMin = 1.5f,
        .lifetimeMax = 2.5f,
        .speedMin = 5.0f,
        .speedMax = 9.0f,
        .sizeMin = 0.12f,
        .sizeMax = 0.22f,
        .sizeEnd = 1.0f,
        .colourStart = {1, 1, 1, 1},
        .colourEnd = {1, 1, 1, 0.0f},
        .randomHue = true,
        .rateOverTime = 0.0f,
        .bursts = {{0.0f, 80}, {0.3f, 40}},
        .gravity = 0.5f,
        .drag = 0.8f,
        .coneAngle = 35.0f}},
      {"dust",
       {.duration = 1.0f,
        .looping = true,
        .lifetimeMin = 0.5f,
        .lifetimeMax = 0.9f,
        .speedMin = 0.5f,
        .speedMax = 1.5f,
        .sizeMin = 0.25f,
        .sizeMax = 0.5f,
        .sizeEnd = 2.2f,
        .colourStart = {0.78f, 0.68f, 0.52f, 0.7f},
        .colourEnd = {0.78f, 0.7f, 0.58f, 0.0f},
        .rateOverTime = 25.0f,
        .gravity = -0.05f,
        .drag = 2.0f,
        .coneAngle = 40.0f,
        .radius = 0.15f}},
      {"boost",
       {.duration = 1.0f,
        .looping = true,
        .lifetimeMin = 0.25f,
        .lifetimeMax = 0.45f,
        .speedMin = 3.0f,
        .speedMax = 6.0f,
        .sizeMin = 0.2f,
        .sizeMax = 0.35f,
        .sizeEnd = 0.1f,
        .colourStart = {0.4f, 0.85f, 1.0f, 1.0f},
        .colourEnd = {1.0f, 0.4f, 0.9f, 0.0f},
        .rateOverTime = 60.0f,
        .direction = {0, 0, -1},
        .coneAngle = 12.0f}},
  };
  return presets;
}

}  // namespace

bool ParticlePreset(const std::string& name, ParticleSettings& s) {
  for (const NamedPreset& p : Presets())
    if (name == p.name) {
      s = p.settings;
      return true;
    }
  s = ParticleSettings{};
  return false;
}

void ParticleSimulation::Play() {
  // Zero marks an unseeded generator, and xorshift would stay at zero for good. Playing again
  // carries on the sequence instead of restarting it.
  if (rng_ == 0) rng_ = settings_.seed ? settings_.seed : 1u;
  // Simulate walks the bursts with one index and stops at the first that is not yet due, so they
  // must be in time order.
  std::sort(settings_.bursts.begin(), settings_.bursts.end(),
            [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
  playing_ = true;
  emitting_ = true;
  cycleTime_ = 0.0f;
  rateCarry_ = 0.0f;
  nextBurst_ = 0;
  // Bursts at time zero go out at once so that a Play() is visible on the same frame.
  Simulate(0.0f);
}

void ParticleSimulation::Stop(bool clear) {
  // Only emission ends here. Unless cleared, particles already out keep moving and ageing as long
  // as Simulate is called.
  emitting_ = false;
  playing_ = false;
  if (clear) particles_.clear();
}

void ParticleSimulation::Emit(int count) {
  if (rng_ == 0) rng_ = settings_.seed ? settings_.seed : 1u;
  for (int i = 0; i < count; ++i) Spawn();
}

float ParticleSimulation::Random01() {
  // xorshift32: cheap, deterministic for a seed, good enough for effects.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The low 24 bits fit a float exactly, so the result can be 0 but never reaches 1.
  return static_cast<float>(rng_ & 0xffffff) / static_cast<float>(0x1000000);
}

void ParticleSimulation::Spawn() {
  if (particleCount() >= settings_.maxParticles) return;
  Particle p;
  // A random direction inside the cone around `direction`.
  glm::vec3 axis = glm::length(settings_.direction) > 0.0f ? glm::normalize(settings_.direction)
                                                           : glm::vec3(0, 1, 0);
  const float maxAngle = glm::radians(std::clamp(settings_.coneAngle, 0.0f, 180.0f));
  const float cosA = 1.0f - Random01() * (1.0f - std::cos(maxAngle));
  const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
  const float phi = Random01() * glm::two_pi<float>();
  const glm::vec3 helper = std::abs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  const glm::vec3 t1 = glm::normalize(glm::cross(axis, helper));
  const glm::vec3 t2 = glm::cross(axis, t1);
  const glm::vec3 dir = axis * cosA + (t1 * std::cos(phi) + t2 * std::sin(phi)) * sinA;
  p.position = position_ + dir * settings_.radius * Random01();
  p.velocity = dir * RandomRange(settings_.speedMin, settings_.speedMax);
  p.lifetime = std::max(0.01f, RandomRange(settings_.lifetimeMin, settings_.lifetimeMax));
  p.startSize = RandomRange(settings_.sizeMin, settings_.sizeMax);
  p.startColour = settings_.colourStart;
  if (settings_.randomHue) {
    const float h = Random01() * 6.0f;
    const float x = 1.0f - std::abs(std::fmod(h, 2.0f) - 1.0f);
    const glm::vec3 hue = h < 1   ? glm::vec3(1, x, 0)
                          : h < 2 ? glm::vec3(x, 1, 0)
                          : h < 3 ? glm::vec3(0, 1, x)
                          : h < 4 ? glm::vec3(0, x, 1)
                          : h < 5 ? glm::vec3(x, 0, 1)
                                  : glm::vec3(1, 0, x);
    p.startColour = glm::vec4(hue * glm::vec3(settings_.colourStart), settings_.colourStart.a);
  }
  if (settings_.debrisShare > 0.0f && Random01() < settings_.debrisShare) {
    p.debris = true;
    p.startColour = settings_.debrisColour;
    p.startSize *= 0.35f;
    p.velocity *= 1.4f;
    p.lifetime *= 1.5f;
  }
  particles_.push_back(p);
}

void ParticleSimulation::EmitAt(glm::vec3 at, int count, glm::vec3 carry, glm::vec4 tint,
                                float scale) {
  if (rng_ == 0) rng_ = settings_.seed ? settings_.seed : 1u;
  const glm::vec3 keep = position_;
  position_ = at;
  for (int i = 0; i < count && particleCount() < settings_.maxParticles; ++i) {
    Spawn();
    Particle& p = particles_.back();
    p.velocity = p.velocity * scale + carry;
    p.startSize *= scale;
    p.startColour *= tint;
  }
  position_ = keep;
}

void ParticleSimulation::Simulate(float dt) {
  dt = std::max(dt, 0.0f);
  // Age and move what is out.
  const glm::vec3 g(0.0f, -9.81f * settings_.gravity, 0.0f);
  const float dragFactor = std::max(0.0f, 1.0f - settings_.drag * dt);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity =
        p.debris ? p.velocity + glm::vec3(0, -9.81f * dt, 0) : (p.velocity + g * dt) * dragFactor;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (emitting_) {
    const float before = cycleTime_;
    cycleTime_ += dt;
    // Bursts whose time has come in this cycle.
    while (nextBurst_ < settings_.bursts.size() &&
           settings_.bursts[nextBurst_].time <= cycleTime_ &&
           settings_.bursts[nextBurst_].time <= settings_.duration) {
      Emit(settings_.bursts[nextBurst_].count);
      ++nextBurst_;
    }
    const float emitSpan =
        std::min(cycleTime_, settings_.duration) - std::min(before, settings_.duration);
    rateCarry_ += settings_.rateOverTime * std::max(emitSpan, 0.0f);
    const int n = static_cast<int>(rateCarry_);
    rateCarry_ -= static_cast<float>(n);
    Emit(n);
    if (cycleTime_ >= settings_.duration) {
      if (settings_.looping) {
        // Carry the overshoot into the next cycle, bursts included.
        cycleTime_ = std::fmod(cycleTime_, std::max(settings_.duration, 1e-3f));
        nextBurst_ = 0;
        while (nextBurst_ < settings_.bursts.size() &&
               settings_.bursts[nextBurst_].time <= cycleTime_) {
          Emit(settings_.bursts[nextBurst_].count);
          ++nextBurst_;
        }
      } else {
        emitting_ = false;
      }
    }
  }
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

glm::vec4 ParticleSimulation::ColourOf(const Particle& p) const {
  const float t = std::clamp(p.lifeFraction(), 0.0f, 1.0f);
  const glm::vec4 endTint = settings_.colourEnd / glm::max(settings_.colourStart, glm::vec4(1e-3f));
  // Random-hue particles keep their hue and fade like the base curve.
  if (settings_.randomHue)
    return glm::mix(p.startColour, p.startColour * glm::min(endTint, glm::vec4(1.0f)), t);
  if (p.debris) return glm::vec4(glm::vec3(p.startColour), p.startColour.a * (1.0f - t * t));
  // Tinted particles (dust by its surface) keep their tint through the curve.
  const glm::vec4 tint = p.startColour / glm::max(settings_.colourStart, glm::vec4(1e-3f));
  if (settings_.colourMid.a >= 0.0f) {
    const float m = std::clamp(settings_.midPoint, 0.01f, 0.99f);
    return t < m ? glm::mix(p.startColour, settings_.colourMid * tint, t / m)
                 : glm::mix(settings_.colourMid * tint, settings_.colourEnd * tint,
                            (t - m) / (1.0f - m));
  }
  return glm::mix(p.startColour, settings_.colourEnd * tint, t);
}

glm::vec3 ParticleSimulation::StretchOf(const Particle& p) const {
  return settings_.stretch > 0.0f ? p.velocity * settings_.stretch : glm::vec3(0.0f);
}

float ParticleSimulation::SizeOf(const Particle& p) const {
  const float t = std::clamp(p.lifeFraction(), 0.0f, 1.0f);
  // `sizeEnd` is a multiplier, not a size: a start of 0.5 with sizeEnd 2.2 is 0.5 * 1.6 = 0.8 at
  // half life.
  return p.startSize * glm::mix(1.0f, settings_.sizeEnd, t);
}

}  // namespace eng
