// Legal moves as the match makes them: plain steps along a line to the empty neighbour, captures
// over an enemy neighbour to the empty point beyond, and in a local match the chain of further
// captures that follows by itself. A move is the player's whole turn.
#pragma once

#include <array>
#include <optional>

#include "rules/move.h"
#include "rules/position.h"

namespace tarn::rules {

// Each move leaves its point along one of the point's links, and a link offers one move at most.
inline constexpr int kMaxMoves = 2 * kLineCount;

struct MoveList {
  std::array<Move, kMaxMoves> moves;
  int size = 0;

  const Move* begin() const { return moves.data(); }
  const Move* end() const { return moves.data() + size; }
  bool empty() const { return size == 0; }
};

// The point a capture's first jump goes over.
constexpr int FirstJumped(const Move& move) {
  return kNeighbours[move.from][move.direction];
}

// The moves of the side to move: piece by piece from the lowest point, each piece's in direction
// order t, tr, r, rb, b, bl, l, lt, as a tapped piece's selection finds them.
void GenerateMoves(const Position& position, MoveList& list);

// The number of moves GenerateMoves finds, counted for all pieces at once.
int CountMoves(const Position& position);

// The steps of the pieces `own` to `empty` points, and their captures over `enemy` pieces, as if
// they were to move: what the evaluation of a position weighs for either side.
int CountSteps(Bitboard own, Bitboard empty);
int CountCaptures(Bitboard own, Bitboard enemy, Bitboard empty);

// The one move of the piece on `from` in direction d, if it has one: how a move received from the
// other device is replayed.
std::optional<Move> MoveInDirection(const Position& position, int from, int direction);

}  // namespace tarn::rules
