// A small seedable generator, for the hashing keys and the computer levels' draws: the same
// numbers from the same seed on every platform, which the standard distributions do not promise.
#pragma once

#include <cstdint>

namespace tarn::rules {

class Random {
 public:
  explicit constexpr Random(std::uint64_t seed) : state_(seed) {}

  // splitmix64: one multiply-xorshift step per draw, good enough for picking moves.
  constexpr std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

  // A uniform draw from [0, n), n > 0; the multiply keeps the bias below 2^-32 for small n.
  constexpr int Below(int n) {
    return static_cast<int>(((Next() >> 32) * static_cast<std::uint64_t>(n)) >> 32);
  }

  // A uniform draw from [0, 1).
  constexpr double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

 private:
  std::uint64_t state_;
};

}  // namespace tarn::rules
