#include "engine/tween/Ease.h"

#include "engine/tween/Args.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace eng::tween {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;       // the classic 10 % overshoot of the back curves
constexpr float kElasticPeriod = 0.3f;  // period of the elastic wobble, in units of t

struct Named {
  Ease ease;
  std::string_view name;
};

constexpr std::array<Named, 32> kNames{{
    {Ease::Linear, "linear"},
    {Ease::Spring, "spring"},
    {Ease::InQuad, "easeInQuad"},
    {Ease::OutQuad, "easeOutQuad"},
    {Ease::InOutQuad, "easeInOutQuad"},
    {Ease::InCubic, "easeInCubic"},
    {Ease::OutCubic, "easeOutCubic"},
    {Ease::InOutCubic, "easeInOutCubic"},
    {Ease::InQuart, "easeInQuart"},
    {Ease::OutQuart, "easeOutQuart"},
    {Ease::InOutQuart, "easeInOutQuart"},
    {Ease::InQuint, "easeInQuint"},
    {Ease::OutQuint, "easeOutQuint"},
    {Ease::InOutQuint, "easeInOutQuint"},
    {Ease::InSine, "easeInSine"},
    {Ease::OutSine, "easeOutSine"},
    {Ease::InOutSine, "easeInOutSine"},
    {Ease::InExpo, "easeInExpo"},
    {Ease::OutExpo, "easeOutExpo"},
    {Ease::InOutExpo, "easeInOutExpo"},
    {Ease::InCirc, "easeInCirc"},
    {Ease::OutCirc, "easeOutCirc"},
    {Ease::InOutCirc, "easeInOutCirc"},
    {Ease::InBack, "easeInBack"},
    {Ease::OutBack, "easeOutBack"},
    {Ease::InOutBack, "easeInOutBack"},
    {Ease::InBounce, "easeInBounce"},
    {Ease::OutBounce, "easeOutBounce"},
    {Ease::InOutBounce, "easeInOutBounce"},
    {Ease::InElastic, "easeInElastic"},
    {Ease::OutElastic, "easeOutElastic"},
    {Ease::InOutElastic, "easeInOutElastic"},
}};

// In-curves of the power family; the out and in-out forms are built from them below.
float Power(float t, int n) {
  float r = 1;
  for (int i = 0; i < n; ++i) r *= t;
  return r;
}

// Four parabolas that meet at 1, because k is d squared: the first ends at k / (d * d) = 1, and
// the second at 0.25 + 0.75 = 1. Changing one constant alone opens a jump between the arcs.
float OutBounce(float t) {
  constexpr float k = 7.5625f, d = 2.75f;
  if (t < 1 / d) return k * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return k * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return k * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return k * t * t + 0.984375f;
}

float InBack(float t, float s) {
  return t * t * ((s + 1) * t - s);
}

// The quarter-period shift puts the sine at -1 when t = 1, so the curve ends on 1 for whatever
// period is passed.
float InElastic(float t, float period) {
  const float u = t - 1;
  return -std::exp2(10 * u) * std::sin((u - period / 4) * 2 * kPi / period);
}

// Mirrors an in-curve into the out-curve and the in-out curve.
template <class In>
float Out(In in, float t) {
  return 1 - in(1 - t);
}
template <class In>
float InOut(In in, float t) {
  // Both halves meet at 0.5 because in(1) is 1. With Quad, 0.25 gives 0.5 * 0.5 / 2 = 0.125 and
  // 0.75 gives 1 - 0.125 = 0.875.
  return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}

float Quad(float t) {
  return Power(t, 2);
}
float Cubic(float t) {
  return Power(t, 3);
}
float Quart(float t) {
  return Power(t, 4);
}
float Quint(float t) {
  return Power(t, 5);
}
float Sine(float t) {
  return 1 - std::cos(t * kPi / 2);
}
float Expo(float t) {
  return t <= 0 ? 0 : std::exp2(10 * (t - 1));
}
float Circ(float t) {
  return 1 - std::sqrt(std::max(0.0f, 1 - t * t));
}
float Bounce(float t) {
  return 1 - OutBounce(1 - t);
}

// Overshoots early, then settles onto 1 with a shrinking wobble.
float Spring(float t) {
  // Needs t no greater than 1: pow of a negative base with exponent 2.2 is NaN. Evaluate's clamp
  // ensures that.
  return (std::sin(t * kPi * (0.2f + 2.5f * t * t * t)) * std::pow(1 - t, 2.2f) + t) *
         (1 + 1.2f * (1 - t));
}

}  // namespace

std::optional<Ease> ParseEase(std::string_view name) {
  for (const Named& n : kNames)
    if (SameName(n.name, name)) return n.ease;
  return std::nullopt;
}

std::string_view EaseName(Ease ease) {
  for (const Named& n : kNames)
    if (n.ease == ease) return n.name;
  return "linear";
}

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  if (t == 0) return 0;
  if (t == 1) return 1;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::Spring:
      return Spring(t);
    case Ease::InQuad:
      return Quad(t);
    case Ease::OutQuad:
      return Out(Quad, t);
    case Ease::InOutQuad:
      return InOut(Quad, t);
    case Ease::InCubic:
      return Cubic(t);
    case Ease::OutCubic:
      return Out(Cubic, t);
    case Ease::InOutCubic:
      return InOut(Cubic, t);
    case Ease::InQuart:
      return Quart(t);
    case Ease::OutQuart:
      return Out(Quart, t);
    case Ease::InOutQuart:
      return InOut(Quart, t);
    case Ease::InQuint:
      return Quint(t);
    case Ease::OutQuint:
      return Out(Quint, t);
    case Ease::InOutQuint:
      return InOut(Quint, t);
    case Ease::InSine:
      return Sine(t);
    case Ease::OutSine:
      return Out(Sine, t);
    case Ease::InOutSine:
      return InOut(Sine, t);
    case Ease::InExpo:
      return Expo(t);
    case Ease::OutExpo:
      return Out(Expo, t);
    case Ease::InOutExpo:
      return InOut(Expo, t);
    case Ease::InCirc:
      return Circ(t);
    case Ease::OutCirc:
      return Out(Circ, t);
    case Ease::InOutCirc:
      return InOut(Circ, t);
    case Ease::InBack:
      return InBack(t, kBack);
    case Ease::OutBack:
      return 1 - InBack(1 - t, kBack);
    // The in-out forms of back and elastic use a wider overshoot and period.
    case Ease::InOutBack:
      return InOut([](float u) { return InBack(u, kBack * 1.525f); }, t);
    case Ease::InBounce:
      return Bounce(t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      return InOut(Bounce, t);
    case Ease::InElastic:
      return InElastic(t, kElasticPeriod);
    case Ease::OutElastic:
      return 1 - InElastic(1 - t, kElasticPeriod);
    case Ease::InOutElastic:
      return InOut([](float u) { return InElastic(u, kElasticPeriod * 1.5f); }, t);
  }
  return t;
}

}  // namespace eng::tween
