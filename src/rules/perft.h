// Counting the move tree: the number of positions after `depth` whole turns, the chains of a
// local match included. The check of a move generator against known counts.
#pragma once

#include <cstdint>

#include "rules/position.h"

namespace tarn::rules {

// The position is used as scratch space and left as it was.
std::uint64_t Perft(Position& position, int depth);

}  // namespace tarn::rules
