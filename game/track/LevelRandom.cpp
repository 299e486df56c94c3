#include "game/track/LevelRandom.h"

namespace game {

LevelRandom::LevelRandom(std::uint64_t seed) {
  auto init = [this](std::uint32_t s) {
    state_[0] = s;
    for (std::uint32_t i = 1; i < 624; ++i)
      state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + i;
  };
  // The seed's 32-bit words, low first (one word of 0 for 0), mixed in as an array key.
  std::vector<std::uint32_t> key;
  for (std::uint64_t s = seed; s; s >>= 32) key.push_back(std::uint32_t(s));
  if (key.empty()) key.push_back(0);
  init(19650218u);
  std::uint32_t i = 1, j = 0;
  const std::uint32_t n = std::uint32_t(key.size());
  for (std::uint32_t k = 624 > n ? 624 : n; k; --k) {
    state_[i] = (state_[i] ^ ((state_[i - 1] ^ (state_[i - 1] >> 30)) * 1664525u)) + key[j] + j;
    ++i;
    ++j;
    if (i >= 624) {
      state_[0] = state_[623];
      i = 1;
    }
    if (j >= n) j = 0;
  }
  for (std::uint32_t k = 623; k; --k) {
    state_[i] = (state_[i] ^ ((state_[i - 1] ^ (state_[i - 1] >> 30)) * 1566083941u)) - i;
    ++i;
    if (i >= 624) {
      state_[0] = state_[623];
      i = 1;
    }
  }
  state_[0] = 0x80000000u;
}

std::uint32_t LevelRandom::Next32() {
  if (next_ >= 624) {
    for (int k = 0; k < 624; ++k) {
      const std::uint32_t y = (state_[k] & 0x80000000u) | (state_[(k + 1) % 624] & 0x7fffffffu);
      state_[k] = state_[(k + 397) % 624] ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
    }
    next_ = 0;
  }
  std::uint32_t y = state_[next_++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  return y;
}

double LevelRandom::Uniform() {
  const std::uint32_t a = Next32() >> 5, b = Next32() >> 6;
  return (double(a) * 67108864.0 + double(b)) * (1.0 / 9007199254740992.0);
}

int LevelRandom::Below(int n) {
  if (n <= 1) return 0;
  int bits = 0;
  while ((std::uint32_t(n) >> bits) != 0) ++bits;
  for (;;) {
    const std::uint32_t r = Next32() >> (32 - bits);
    if (r < std::uint32_t(n)) return int(r);
  }
}

}  // namespace game
