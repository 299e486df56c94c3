#include <gtest/gtest.h>

#include "engine/render/ParticleSimulation.h"

namespace eng {
namespace {

// Takes fixed steps of `dt`; the small margin stops rounding in `t` from adding a step, so 0.3 s
// at 0.02 is 15 steps.
void Advance(ParticleSimulation& s, float seconds, float dt = 0.02f) {
  for (float t = 0; t < seconds - 1e-6f; t += dt) s.Simulate(dt);
}

TEST(ParticleSimulation, BurstIsVisibleAtOnceAndANonLoopingSystemEnds) {
  ParticleSimulation s;
  ASSERT_TRUE(ParticlePreset("blast", s.settings()));
  s.SetPosition({10, 2, 0});
  EXPECT_FALSE(s.isPlaying());
  s.Play();
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(s.particleCount(), 60);  // the time-zero burst, same frame
  for (const Particle& p : s.particles())
    EXPECT_LE(glm::distance(p.position, glm::vec3(10, 2, 0)), 0.31f);
  Advance(s, 0.3f);
  EXPECT_TRUE(s.isEmitting());  // a 0.6 s cycle
  Advance(s, 0.4f);
  EXPECT_FALSE(s.isEmitting());
  EXPECT_TRUE(s.isPlaying());  // until its last particle dies
  EXPECT_GT(s.particleCount(), 0);
  Advance(s, 1.5f);
  EXPECT_EQ(s.particleCount(), 0);
  EXPECT_FALSE(s.isPlaying());
}

TEST(ParticleSimulation, RateEmitsPerSecondAndLoops) {
  ParticleSettings set;
  set.rateOverTime = 50;
  set.lifetimeMin = set.lifetimeMax = 10;
  set.duration = 1;
  set.looping = true;
  ParticleSimulation s(set);
  s.Play();
  Advance(s, 2.0f);
  // 50 a second for 2 s, and none dies with a 10 s life. The duration is 1 s, so the second fifty
  // come only from looping.
  EXPECT_NEAR(s.particleCount(), 100, 2);
  EXPECT_TRUE(s.isEmitting());
  s.Stop();
  EXPECT_FALSE(s.isPlaying());
  const int left = s.particleCount();
  Advance(s, 0.5f);
  EXPECT_EQ(s.particleCount(), left);  // stopped: no more come, the live ones stay
  s.Stop(true);
  EXPECT_EQ(s.particleCount(), 0);
}

TEST(ParticleSimulation, OverLifeCurvesAndCap) {
  ParticleSettings set;
  set.rateOverTime = 0;
  set.maxParticles = 5;
  set.colourStart = {1, 0, 0, 1};
  set.colourEnd = {0, 0, 1, 0};
  set.sizeMin = set.sizeMax = 2;
  set.sizeEnd = 0.5f;
  set.lifetimeMin = set.lifetimeMax = 1;
  ParticleSimulation s(set);
  s.Emit(20);
  // The cap cuts the request for 20 down to 5.
  ASSERT_EQ(s.particleCount(), 5);
  Advance(s, 0.5f, 0.05f);
  const Particle& p = s.particles().front();
  EXPECT_NEAR(s.ColourOf(p).r, 0.5f, 0.06f);
  EXPECT_NEAR(s.ColourOf(p).a, 0.5f, 0.06f);
  // sizeEnd is a factor on the starting size: halfway it is 0.75, and 2 * 0.75 = 1.5.
  EXPECT_NEAR(s.SizeOf(p), 1.5f, 0.1f);
}

TEST(ParticleSimulation, GravityPullsDownAndPresetsExist) {
  ParticleSettings set;
  set.rateOverTime = 0;
  set.speedMin = set.speedMax = 0;
  set.gravity = 1;
  set.lifetimeMin = set.lifetimeMax = 5;
  ParticleSimulation s(set);
  s.Emit(1);
  Advance(s, 1.0f, 0.01f);
  // Half of 9.8 times 1 s squared is 4.9; the short step keeps the integration error inside the
  // tolerance.
  EXPECT_NEAR(s.particles()[0].position.y, -4.9f, 0.1f);
  for (const char* name : {"blast", "confetti", "dust", "boost"}) {
    ParticleSettings p;
    EXPECT_TRUE(ParticlePreset(name, p)) << name;
  }
  ParticleSettings none;
  EXPECT_FALSE(ParticlePreset("sparkles", none));
}

}  // namespace

// Effects fed by code: particles from a given point carrying a velocity and a surface's
// tint through their colour curve; fire that passes through its middle colour; debris that
// falls with full gravity while the rest rises; streaks along the motion.
TEST(ParticleSimulation, CodeFedEffectsTintScaleFallAndStreak) {
  ParticleSimulation dust;
  ASSERT_TRUE(ParticlePreset("wheel_dust", dust.settings()));
  dust.EmitAt({3, 0, 7}, 5, {0, 0, -4}, {1.0f, 0.5f, 0.25f, 1.0f}, 2.0f);
  ASSERT_EQ(dust.particleCount(), 5);
  for (const Particle& p : dust.particles()) {
    EXPECT_LE(glm::distance(p.position, glm::vec3(3, 0, 7)), 0.11f);
    EXPECT_LT(p.velocity.z, -1.5f);
    EXPECT_GE(p.startSize, 0.4f);  // twice the preset's smallest
    const glm::vec4 c = dust.ColourOf(p);
    EXPECT_NEAR(c.g / c.r, 0.5f, 1e-3f);
    EXPECT_NEAR(c.b / c.r, 0.25f, 1e-3f);
  }
  EXPECT_EQ(dust.StretchOf(dust.particles()[0]), glm::vec3(0));
  for (int i = 0; i < 500; ++i) dust.EmitAt({0, 0, 0}, 1, {0, 0, 0});
  EXPECT_EQ(dust.particleCount(), dust.settings().maxParticles);  // bounded

  ParticleSimulation blast;
  ASSERT_TRUE(ParticlePreset("blast", blast.settings()));
  blast.Play();
  int debris = 0;
  for (const Particle& p : blast.particles()) debris += p.debris;
  EXPECT_GT(debris, 3);
  EXPECT_LT(debris, 30);
  Advance(blast, 0.6f);
  float debrisY = 0, smokeY = 0;
  int smoke = 0;
  for (const Particle& p : blast.particles()) {
    if (p.debris)
      debrisY = std::min(debrisY, p.velocity.y);
    else if (p.lifeFraction() > 0.3f) {
      smokeY += p.velocity.y;
      ++smoke;
      // Past the middle of its life a flame has turned from orange towards grey smoke.
      const glm::vec4 c = blast.ColourOf(p);
      EXPECT_LT(c.r - c.b, 0.85f);
    }
    EXPECT_NE(blast.StretchOf(p), glm::vec3(0));
  }
  EXPECT_LT(debrisY, -3.0f);
  ASSERT_GT(smoke, 0);
  EXPECT_GT(smokeY / float(smoke), -1.0f);  // smoke drifts, it does not drop
  const Particle young = [] {
    Particle p;
    p.lifetime = 1;
    p.age = 0.25f * 1;
    return p;
  }();
  const glm::vec4 mid = blast.ColourOf(young);
  EXPECT_NEAR(mid.g, blast.settings().colourMid.g, 0.05f);  // fire's orange at the middle point
}

}  // namespace eng
