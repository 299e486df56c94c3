#pragma once
// eng::Random: one process-wide random source that a run can seed (--seed) so that
// headless runs repeat exactly.

#include <cstdint>

namespace eng {

class Random {
 public:
  static void InitState(std::uint32_t seed);
  // Float in [min, max] (both ends included).
  static float Range(float min, float max);
  // Int in [min, max) — max excluded; returns min when max <= min.
  static int Range(int min, int max);
  static float value();  // [0, 1]
};

}  // namespace eng
