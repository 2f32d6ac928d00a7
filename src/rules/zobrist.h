// Random keys for hashing a position: one per side and point, one for the far side to move.
#pragma once

#include <array>
#include <cstdint>

#include "rules/board.h"
#include "rules/random.h"

namespace tarn::rules {

struct ZobristKeys {
  std::array<std::array<std::uint64_t, kPointCount + 1>, 2> piece;
  std::uint64_t farToMove;
};

// From a fixed seed: the same keys in every build, so hashes can be stored.
constexpr ZobristKeys BuildZobristKeys() {
  Random random(0x7461726e2d72756cULL);
  ZobristKeys keys{};
  for (auto& side : keys.piece)
    for (int k = 1; k <= kPointCount; ++k) side[k] = random.Next();
  keys.farToMove = random.Next();
  return keys;
}
inline constexpr ZobristKeys kZobrist = BuildZobristKeys();

}  // namespace tarn::rules
