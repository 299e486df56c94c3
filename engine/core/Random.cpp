#include "engine/core/Random.h"

#include <random>

namespace eng {
namespace {

std::mt19937& Source() {
  static std::mt19937 source(12345u);
  return source;
}

}  // namespace

void Random::InitState(std::uint32_t seed) {
  Source().seed(seed);
}

float Random::value() {
  // 24 random bits give every float step of [0, 1] with both ends reachable.
  const std::uint32_t bits = Source()() >> 8;
  return float(bits) / float((1u << 24) - 1);
}

float Random::Range(float min, float max) {
  return min + (max - min) * value();
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  const std::uint64_t span = std::uint64_t(std::int64_t(max) - std::int64_t(min));
  return int(std::int64_t(min) + std::int64_t(Source()() % span));
}

}  // namespace eng
