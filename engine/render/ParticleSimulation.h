#pragma once
// CPU particle simulation: emission by rate and bursts, lifetimes, gravity, colour and
// size over life. No GL: it runs the same in headless runs, so game logic can play,
// stop and query particle systems; the renderer only draws what it holds.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

struct ParticleBurst {
  float time = 0.0f;  // seconds into the cycle
  int count = 10;
};

struct ParticleSettings {
  float duration = 1.0f;  // one emission cycle
  bool looping = true;
  float lifetimeMin = 0.6f, lifetimeMax = 1.0f;
  float speedMin = 1.0f, speedMax = 3.0f;
  float sizeMin = 0.2f, sizeMax = 0.4f;
  float sizeEnd = 0.0f;  // multiplier of the start size at the end of life
  glm::vec4 colourStart{1.0f};
  glm::vec4 colourEnd{1.0f, 1.0f, 1.0f, 0.0f};
  bool randomHue = false;      // confetti: each particle's start colour gets a random hue
  float rateOverTime = 10.0f;  // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  float gravity = 0.0f;                   // multiple of 9.81 m/s² downwards
  float drag = 0.0f;                      // fraction of speed lost per second
  glm::vec3 direction{0.0f, 1.0f, 0.0f};  // world direction of the emission cone
  float coneAngle = 25.0f;                // degrees either side of `direction`
  float radius = 0.0f;                    // spawn sphere radius
  int maxParticles = 500;
  uint32_t seed = 12345;
  // A colour between start and end at `midPoint` of life when its alpha is not negative
  // (fire that turns to smoke).
  glm::vec4 colourMid{-1.0f};
  float midPoint = 0.3f;
  // Drawn stretched along the motion: this many seconds of travel (sparks, speed lines).
  float stretch = 0.0f;
  // This share of the particles are debris: small, dark, falling with full gravity.
  float debrisShare = 0.0f;
  glm::vec4 debrisColour{0.12f, 0.1f, 0.1f, 1.0f};
};

// Named settings the content uses: "blast", "confetti", "dust", "boost", and the vehicles'
// effects fed by code: "wheel_dust", "impact", "skid", "sparks", "flame", "speed_lines".
// Returns false for an unknown name (settings left at defaults).
bool ParticlePreset(const std::string& name, ParticleSettings& out);

struct Particle {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  glm::vec4 startColour{1.0f};
  float startSize = 1.0f;
  float age = 0.0f;
  float lifetime = 1.0f;
  bool debris = false;

  float lifeFraction() const { return lifetime > 0.0f ? age / lifetime : 1.0f; }
};

class ParticleSimulation {
 public:
  ParticleSimulation() = default;
  explicit ParticleSimulation(ParticleSettings settings) : settings_(std::move(settings)) {}

  ParticleSettings& settings() { return settings_; }
  const ParticleSettings& settings() const { return settings_; }

  // Starts a new emission cycle (restarts when already playing).
  void Play();
  // Stops emitting; live particles finish their lives unless `clear`.
  void Stop(bool clear = false);
  // Playing from Play() until Stop(), or for a non-looping system until its cycle has
  // ended and its last particle has died.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  void Emit(int count);
  // `count` particles from `at` (not the emitter), their velocities plus `carry`, their
  // start colour times `tint`; `scale` multiplies speed and size (bigger impacts).
  void EmitAt(glm::vec3 at, int count, glm::vec3 carry, glm::vec4 tint = glm::vec4(1.0f),
              float scale = 1.0f);

  // Emitter position in world space; particles already out stay where they are.
  void SetPosition(glm::vec3 p) { position_ = p; }
  glm::vec3 position() const { return position_; }

  void Simulate(float dt);

  const std::vector<Particle>& particles() const { return particles_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // Current colour and size of a particle (over-life curves applied).
  glm::vec4 ColourOf(const Particle& p) const;
  float SizeOf(const Particle& p) const;
  // The drawn streak of a particle (zero for a round one).
  glm::vec3 StretchOf(const Particle& p) const;

 private:
  float Random01();
  float RandomRange(float a, float b) { return a + (b - a) * Random01(); }
  void Spawn();

  ParticleSettings settings_;
  std::vector<Particle> particles_;
  glm::vec3 position_{0.0f};
  bool playing_ = false;
  bool emitting_ = false;
  float cycleTime_ = 0.0f;
  float rateCarry_ = 0.0f;
  size_t nextBurst_ = 0;
  uint32_t rng_ = 0;
};

}  // namespace eng
