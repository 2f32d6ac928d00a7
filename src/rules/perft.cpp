/*
 * Walks the tree on one shared position, so each move must be taken back before the next one is
 * made; a position without moves adds no leaves.
 */
#include "rules/perft.h"

#include "rules/moves.h"

namespace tarn::rules {

std::uint64_t Perft(Position& position, int depth) {
  if (depth <= 0) return 1;
  // The last turn is counted, not played.
  if (depth == 1) return static_cast<std::uint64_t>(CountMoves(position));
  MoveList moves;
  GenerateMoves(position, moves);
  std::uint64_t leaves = 0;
  for (const Move& move : moves) {
    MakeMove(position, move);
    leaves += Perft(position, depth - 1);
    UnmakeMove(position, move);
  }
  return leaves;
}

}  // namespace tarn::rules
