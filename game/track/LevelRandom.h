#pragma once
// LevelRandom: the level generator's own random source. Every draw of a generated level
// comes from it (no library distributions), so a recipe gives the same bytes on every
// machine and build.

#include <cstdint>
#include <vector>

namespace game {

// The Mersenne Twister (32-bit, 624 words), seeded from the seed's 32-bit words; the draws
// are the ones the levels were first composed with, so the shipped levels keep their bytes.
class LevelRandom {
 public:
  explicit LevelRandom(std::uint64_t seed);
  std::uint32_t Next32();
  double Uniform();  // [0, 1) with 53 bits
  int Below(int n);  // [0, n) with no bias: the top bits of a draw, drawn again when too big
  template <class T>
  const T& Pick(const std::vector<T>& from) {
    return from[std::size_t(Below(int(from.size())))];
  }

 private:
  std::uint32_t state_[624];
  int next_ = 624;
};

}  // namespace game
