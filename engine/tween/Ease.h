#pragma once
// Ease curves of the tween module, looked up by their usual names ("linear", "spring",
// "easeOutBack", ...). A curve maps progress t in [0, 1] to a blend factor that is 0 at
// t = 0 and 1 at t = 1; back, elastic and spring overshoot in between.

#include <optional>
#include <string_view>

namespace eng::tween {

enum class Ease {
  Linear,
  Spring,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InSine,
  OutSine,
  InOutSine,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
  InElastic,
  OutElastic,
  InOutElastic,
};

// Used when a tween names no ease, and (with a warning) when it names an unknown one.
inline constexpr Ease kDefaultEase = Ease::OutExpo;

// Case-insensitive: "easeOutBack", "easeoutback" and "EASEOUTBACK" are the same curve.
std::optional<Ease> ParseEase(std::string_view name);
// The canonical name ("easeInOutQuad").
std::string_view EaseName(Ease ease);
// t is clamped to [0, 1]; the end points give exactly 0 and 1.
float Evaluate(Ease ease, float t);

}  // namespace eng::tween
