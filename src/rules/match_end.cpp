/*
 * Tests for a side without pieces first, near before far, and only then counts the mover's moves.
 */
#include "rules/match_end.h"

#include "rules/moves.h"

namespace tarn::rules {

std::optional<Side> Loser(const Position& position) {
  if (!position.pieces[kNear]) return kNear;
  if (!position.pieces[kFar]) return kFar;
  if (CountMoves(position) == 0) return position.toMove;
  return std::nullopt;
}

}  // namespace tarn::rules
