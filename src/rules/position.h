// A position: both sides' pieces as sets of points, the side to move, and the variant in play
// (rule set, which side has the tiger, layout, and whether captures chain).
#pragma once

#include <array>
#include <cstdint>

#include "rules/bitboard.h"
#include "rules/board.h"
#include "rules/move.h"

namespace tarn::rules {

// The near side starts on the low point numbers, the far side on the high ones.
enum Side : std::uint8_t { kNear = 0, kFar = 1 };

constexpr Side Other(Side side) {
  return static_cast<Side>(side ^ 1);
}

enum class RuleSet : std::uint8_t { kSixteen, kTigerGoat };

// A local match chains captures; online a capture ends the turn.
enum class Captures : std::uint8_t { kChain, kEndTurn };

struct Variant {
  RuleSet rules = RuleSet::kSixteen;
  int layout = 0;
  Side tiger = kNear;  // the tiger-and-goat game: the side with the tiger
  Captures captures = Captures::kChain;

  bool operator==(const Variant&) const = default;
};

// Every piece of the sixteen-pieces game captures; in the tiger-and-goat game only the tiger.
constexpr bool CanCapture(const Variant& variant, Side side) {
  return variant.rules == RuleSet::kSixteen || variant.tiger == side;
}

struct Position {
  std::array<Bitboard, 2> pieces{};
  Side toMove = kNear;
  Variant variant;
  // Of the pieces and the side to move; the variant is left out, as one table serves one variant.
  std::uint64_t hash = 0;

  Bitboard Empty() const { return kInPlay[variant.layout] & ~(pieces[kNear] | pieces[kFar]); }
  bool operator==(const Position&) const = default;
};

std::uint64_t HashOf(const Position& position);
// Sets the hash from the pieces and the side to move.
void Rehash(Position& position);

// The position a match of the variant starts from, with the near side to move.
Position StartPosition(const Variant& variant);

// The pieces a side starts with on the layout; in tiger and goat the goats, who fill the same
// points.
int StartPieces(int layout);

// Plays a legal move of the side to move, and takes it back.
void MakeMove(Position& position, const Move& move);
void UnmakeMove(Position& position, const Move& move);

}  // namespace tarn::rules
