// The end of a match as the match decides it, checked at the start of a turn.
#pragma once

#include <optional>

#include "rules/position.h"

namespace tarn::rules {

// The side that has lost, or nothing while the match goes on: a side with no piece left loses,
// and so does the side to move when it has no legal move.
std::optional<Side> Loser(const Position& position);

}  // namespace tarn::rules
