// Random keys for hashing a position: one per side and point, one for the far side to move.
#pragma once

#include <array>
#include <cstdint>

#include "rules/board.h"

namespace tarn::rules {

struct ZobristKeys {
  std::array<std::array<std::uint64_t, kPointCount + 1>, 2> piece;
  std::uint64_t farToMove;
};

// splitmix64 from a fixed seed: the same keys in every build, so hashes can be stored.
constexpr ZobristKeys BuildZobristKeys() {
  std::uint64_t state = 0x7461726e2d72756cULL;
  auto next = [&state] {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  };
  ZobristKeys keys{};
  for (auto& side : keys.piece)
    for (int k = 1; k <= kPointCount; ++k) side[k] = next();
  keys.farToMove = next();
  return keys;
}
inline constexpr ZobristKeys kZobrist = BuildZobristKeys();

}  // namespace tarn::rules
