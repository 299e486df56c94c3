#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/Ease.h"

namespace eng::tween {
namespace {

struct Point {
  Ease ease;
  float t;
  float expected;
};

TEST(Ease, KnownValues) {
  const Point points[] = {
      {Ease::Linear, 0.5f, 0.5f},
      {Ease::Linear, 0.25f, 0.25f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},  // 2t^2 on the first half
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::InOutQuart, 0.25f, 0.03125f},  // 8t^4
      {Ease::OutQuart, 0.5f, 0.9375f},
      {Ease::InQuint, 0.5f, 0.03125f},
      {Ease::OutQuint, 0.5f, 0.96875f},
      {Ease::InOutQuint, 0.25f, 0.015625f},  // 16t^5
      {Ease::InSine, 0.5f, 0.29289322f},     // 1 - cos(pi / 4)
      {Ease::OutSine, 0.5f, 0.70710678f},
      {Ease::InOutSine, 0.25f, 0.14644661f},
      {Ease::InExpo, 0.5f, 0.03125f},  // 2^-5
      {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InOutExpo, 0.25f, 0.015625f},  // 2^-5 / 2
      {Ease::InCirc, 0.5f, 0.13397460f},    // 1 - sqrt(3) / 2
      {Ease::OutCirc, 0.5f, 0.86602540f},
      {Ease::InOutCirc, 0.25f, 0.06698730f},
      {Ease::InBack, 0.5f, -0.0876975f},      // dips below 0 before it leaves
      {Ease::OutBack, 0.5f, 1.0876975f},      // overshoots 1 before it settles
      {Ease::InOutBack, 0.25f, -0.0996818f},  // the in-out overshoot is 1.525 times wider
      {Ease::InOutBack, 0.75f, 1.0996818f},
      {Ease::OutBounce, 0.25f, 0.47265625f},  // first arc: 7.5625 t^2
      {Ease::OutBounce, 0.5f, 0.765625f},     // second arc
      {Ease::OutBounce, 0.9f, 0.988125f},     // third arc
      {Ease::InBounce, 0.5f, 0.234375f},
      {Ease::InOutBounce, 0.25f, 0.1171875f},
      {Ease::InOutBounce, 0.5f, 0.5f},
      {Ease::OutElastic, 0.5f, 1.015625f},  // 1 + 2^-5 sin(5 pi / 6)
      {Ease::InElastic, 0.5f, -0.015625f},
      {Ease::InOutElastic, 0.25f, 0.0119694f},  // period 0.45 on each half
      {Ease::Spring, 0.25f, 0.6633367f},
      {Ease::Spring, 0.5f, 1.0510158f},   // overshoot
      {Ease::Spring, 0.75f, 0.9863451f},  // back under
      {Ease::Spring, 0.9f, 1.0042181f},   // settling
  };
  for (const Point& p : points)
    EXPECT_NEAR(Evaluate(p.ease, p.t), p.expected, 2e-6) << EaseName(p.ease) << " at " << p.t;
}

constexpr Ease kAll[] = {
    Ease::Linear,     Ease::Spring,       Ease::InQuad,     Ease::OutQuad,     Ease::InOutQuad,
    Ease::InCubic,    Ease::OutCubic,     Ease::InOutCubic, Ease::InQuart,     Ease::OutQuart,
    Ease::InOutQuart, Ease::InQuint,      Ease::OutQuint,   Ease::InOutQuint,  Ease::InSine,
    Ease::OutSine,    Ease::InOutSine,    Ease::InExpo,     Ease::OutExpo,     Ease::InOutExpo,
    Ease::InCirc,     Ease::OutCirc,      Ease::InOutCirc,  Ease::InBack,      Ease::OutBack,
    Ease::InOutBack,  Ease::InBounce,     Ease::OutBounce,  Ease::InOutBounce, Ease::InElastic,
    Ease::OutElastic, Ease::InOutElastic,
};

// Every curve starts at exactly 0, ends at exactly 1, clamps outside [0, 1] and has no
// jumps (a wrong constant in a piecewise curve shows up as a step).
TEST(Ease, EndsExactAndContinuous) {
  for (Ease e : kAll) {
    // Compared exactly, because a bare formula can miss its end: 2^(10(t - 1)) gives about 0.001
    // at t = 0, not 0.
    EXPECT_EQ(Evaluate(e, 0), 0.0f) << EaseName(e);
    EXPECT_EQ(Evaluate(e, 1), 1.0f) << EaseName(e);
    EXPECT_EQ(Evaluate(e, -0.5f), 0.0f) << EaseName(e);
    EXPECT_EQ(Evaluate(e, 2), 1.0f) << EaseName(e);
    // Matches the start value checked above, so the first step is tested for a jump as well.
    float prev = 0;
    for (int i = 1; i <= 1000; ++i) {
      const float v = Evaluate(e, i / 1000.0f);
      // The limit has to let the steepest honest step through. InCirc climbs by sqrt(1 - 0.999^2),
      // about 0.0447, in its last thousandth, so a much tighter limit would reject a correct
      // curve. A failure here ends the whole test, leaving later curves unchecked.
      ASSERT_LT(std::abs(v - prev), 0.05f) << EaseName(e) << " jumps at " << i / 1000.0f;
      prev = v;
    }
  }
}

// Out curves mirror in curves, and in-out curves are symmetric about (0.5, 0.5).
TEST(Ease, FamiliesMirror) {
  // Column order matters: the checks read f[0] as in, f[1] as out and f[2] as in-out. Linear and
  // Spring have no such forms and are left out.
  const Ease families[][3] = {
      {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
      {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
      {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
      {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},
      {Ease::InSine, Ease::OutSine, Ease::InOutSine},
      {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
      {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},
      {Ease::InBack, Ease::OutBack, Ease::InOutBack},
      {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
      {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic},
  };
  for (auto& f : families)
    for (float t : {0.1f, 0.3f, 0.45f, 0.7f}) {
      // For example, OutQuad(0.1) must equal 1 - InQuad(0.9) = 1 - 0.81 = 0.19.
      EXPECT_NEAR(Evaluate(f[1], t), 1 - Evaluate(f[0], 1 - t), 1e-5) << EaseName(f[1]);
      // For example, InOutQuad(0.1) = 2 * 0.01 = 0.02, so InOutQuad(0.9) must be 0.98.
      EXPECT_NEAR(Evaluate(f[2], t), 1 - Evaluate(f[2], 1 - t), 1e-5) << EaseName(f[2]);
    }
}

TEST(Ease, Names) {
  for (Ease e : kAll) EXPECT_EQ(ParseEase(EaseName(e)), e) << EaseName(e);
  EXPECT_EQ(ParseEase("easeOutBack"), Ease::OutBack);
  EXPECT_EQ(ParseEase("EASEINOUTELASTIC"), Ease::InOutElastic);
  EXPECT_EQ(ParseEase("Linear"), Ease::Linear);
  // An unknown or empty name yields no curve rather than a default, so the caller has to choose
  // the fallback.
  EXPECT_FALSE(ParseEase("easeOutWobble"));
  EXPECT_FALSE(ParseEase(""));
  EXPECT_EQ(kDefaultEase, Ease::OutExpo);
}

}  // namespace
}  // namespace eng::tween
