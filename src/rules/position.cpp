#include "rules/position.h"

#include <cassert>

#include "rules/zobrist.h"

namespace tarn::rules {
namespace {

std::uint64_t PieceKeys(Side side, Bitboard points) {
  std::uint64_t keys = 0;
  ForEachPoint(points, [&](int k) { keys ^= kZobrist.piece[side][k]; });
  return keys;
}

// A move and its taking back are the same exchange of bits, with the turn passed either way.
void Exchange(Position& position, Side mover, const Move& move) {
  const Side enemy = Other(mover);
  position.pieces[mover] ^= Bit(move.from) ^ Bit(move.landing);
  position.pieces[enemy] ^= move.captured;
  position.hash ^=
      kZobrist.piece[mover][move.from] ^ kZobrist.piece[mover][move.landing] ^ kZobrist.farToMove;
  if (move.captured) position.hash ^= PieceKeys(enemy, move.captured);
  position.toMove = Other(position.toMove);
}

}  // namespace

std::uint64_t HashOf(const Position& position) {
  return PieceKeys(kNear, position.pieces[kNear]) ^ PieceKeys(kFar, position.pieces[kFar]) ^
         (position.toMove == kFar ? kZobrist.farToMove : 0);
}

void Rehash(Position& position) {
  position.hash = HashOf(position);
}

Position StartPosition(const Variant& variant) {
  assert(variant.layout >= 0 && variant.layout < kLayoutCount);
  const int m = variant.layout;
  Position position;
  position.variant = variant;
  position.pieces[kNear] = kNearStart[m];
  position.pieces[kFar] = kFarStart[m];
  if (variant.rules == RuleSet::kTigerGoat) {
    // The tiger side has one tiger on its tiger start point; the goats fill their side's start.
    if (variant.tiger == kNear)
      position.pieces[kNear] = kNearTigerStart[m];
    else
      position.pieces[kFar] = kFarTigerStart[m];
  }
  Rehash(position);
  return position;
}

int StartPieces(int layout) {
  return Count(kNearStart[layout]);
}

void MakeMove(Position& position, const Move& move) {
  assert(position.pieces[position.toMove] & Bit(move.from));
  Exchange(position, position.toMove, move);
}

void UnmakeMove(Position& position, const Move& move) {
  Exchange(position, Other(position.toMove), move);
  assert(position.pieces[position.toMove] & Bit(move.from));
}

}  // namespace tarn::rules
