// One move: a player's whole turn, a chain of captures included.
#pragma once

#include <cstdint>

#include "rules/bitboard.h"

namespace tarn::rules {

struct Move {
  Bitboard captured = 0;       // every piece the turn jumps; empty for a plain step
  std::uint8_t from = 0;       // the moving piece's point
  std::uint8_t to = 0;         // the destination the player chose (a step, or the first landing)
  std::uint8_t landing = 0;    // where the piece ends the turn: to, unless a chain carried it on
  std::uint8_t direction = 0;  // from toward to; for a capture, the direction of the jump

  bool IsCapture() const { return captured != 0; }
  bool operator==(const Move&) const = default;
};

}  // namespace tarn::rules
