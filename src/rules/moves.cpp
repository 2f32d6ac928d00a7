#include "rules/moves.h"

#include <cstddef>
#include <utility>

#include "rules/links.h"

namespace tarn::rules {
namespace {

Move Step(int from, const Link& link) {
  return {0, static_cast<std::uint8_t>(from), link.neighbour, link.neighbour, link.direction};
}

// A capture from `from` over the neighbour of `link`. In a local match the piece goes on
// capturing from each landing point, taking the first capture in direction order, until none is
// left; the jumped pieces are gone before the next link of the chain looks.
Move Capture(const Position& position, int from, const Link& link) {
  Move move{Bit(link.neighbour), static_cast<std::uint8_t>(from), link.beyond, link.beyond,
            link.direction};
  if (position.variant.captures == Captures::kEndTurn) return move;
  Bitboard enemy = position.pieces[Other(position.toMove)] ^ Bit(link.neighbour);
  Bitboard empty = position.Empty() ^ Bit(from) ^ Bit(link.neighbour) ^ Bit(link.beyond);
  for (bool chained = true; chained;) {
    chained = false;
    const PointLinks& next = kPointLinks[move.landing];
    for (int i = 0; i < next.count && !chained; ++i) {
      const Link& jump = next.links[i];
      if (!(enemy & Bit(jump.neighbour)) || !(empty & Bit(jump.beyond))) continue;
      move.captured |= Bit(jump.neighbour);
      enemy ^= Bit(jump.neighbour);
      empty ^= Bit(move.landing) ^ Bit(jump.neighbour) ^ Bit(jump.beyond);
      move.landing = jump.beyond;
      chained = true;
    }
  }
  return move;
}

// Steps counted a group of equally spaced links at a time, upward and downward.
template <std::size_t... I>
int StepsByGroup(Bitboard own, Bitboard empty, std::index_sequence<I...>) {
  return ((Count(own & kStepGroups[I].low & (empty >> kStepGroups[I].delta)) +
           Count(empty & kStepGroups[I].low & (own >> kStepGroups[I].delta))) +
          ...);
}

// Captures counted the same way: a line of three points low, middle, high with an enemy in the
// middle is a capture upward when the own piece is low and high is empty, downward the other way.
template <std::size_t... I>
int CapturesByGroup(Bitboard own, Bitboard enemy, Bitboard empty, std::index_sequence<I...>) {
  auto group = [&](const JumpGroup& g) {
    const Bitboard lows = g.low & (enemy >> g.first);
    const int far = g.first + g.second;
    return Count(lows & own & (empty >> far)) + Count(lows & empty & (own >> far));
  };
  return (group(kJumpGroups[I]) + ...);
}

}  // namespace

void GenerateMoves(const Position& position, MoveList& list) {
  list.size = 0;
  const Bitboard enemy = position.pieces[Other(position.toMove)];
  const Bitboard empty = position.Empty();
  const bool captures = CanCapture(position.variant, position.toMove);
  ForEachPoint(position.pieces[position.toMove], [&](int from) {
    const PointLinks& point = kPointLinks[from];
    for (int i = 0; i < point.count; ++i) {
      const Link& link = point.links[i];
      // Bit 0 (no point beyond) is never empty.
      if (empty & Bit(link.neighbour))
        list.moves[list.size++] = Step(from, link);
      else if (captures && (enemy & Bit(link.neighbour)) && (empty & Bit(link.beyond)))
        list.moves[list.size++] = Capture(position, from, link);
    }
  });
}

int CountMoves(const Position& position) {
  const Bitboard own = position.pieces[position.toMove];
  const Bitboard empty = position.Empty();
  int moves = CountSteps(own, empty);
  if (CanCapture(position.variant, position.toMove))
    moves += CountCaptures(own, position.pieces[Other(position.toMove)], empty);
  return moves;
}

int CountSteps(Bitboard own, Bitboard empty) {
  return StepsByGroup(own, empty, std::make_index_sequence<kStepGroups.size()>());
}

int CountCaptures(Bitboard own, Bitboard enemy, Bitboard empty) {
  return CapturesByGroup(own, enemy, empty, std::make_index_sequence<kJumpGroups.size()>());
}

std::optional<Move> MoveInDirection(const Position& position, int from, int direction) {
  if (from < 1 || from > kPointCount || direction < 0 || direction >= kDirectionCount)
    return std::nullopt;
  if (!(position.pieces[position.toMove] & Bit(from))) return std::nullopt;
  const PointLinks& point = kPointLinks[from];
  for (int i = 0; i < point.count; ++i) {
    const Link& link = point.links[i];
    if (link.direction != direction) continue;
    const Bitboard empty = position.Empty();
    if (empty & Bit(link.neighbour)) return Step(from, link);
    const bool captures = CanCapture(position.variant, position.toMove);
    if (captures && (position.pieces[Other(position.toMove)] & Bit(link.neighbour)) &&
        (empty & Bit(link.beyond)))
      return Capture(position, from, link);
  }
  return std::nullopt;
}

}  // namespace tarn::rules
