#pragma once
// Tag names that scene objects carry; comparisons are exact and case-sensitive.

#include <string_view>

namespace game {

struct Tags {
  static constexpr std::string_view playerTag = "Player";
  static constexpr std::string_view spiralEnterTag = "SpiralEnter";
  static constexpr std::string_view spiralExitTag = "SpiralExit";
  static constexpr std::string_view boostTag = "Boost";
  static constexpr std::string_view exitTriggerTag = "ExitTrigger";
  static constexpr std::string_view finishPointTag = "Finish";
  static constexpr std::string_view deadZoneTag = "DeadZone";
  static constexpr std::string_view confettiTag = "Confetti";
  static constexpr std::string_view flipHurdleTag = "FlipHurdle";
  static constexpr std::string_view hurdleTag = "Hurdle";
  static constexpr std::string_view checkPointTag = "CheckPoint";
};

}  // namespace game
