// Whole matches played out on the rules engine, as the arena plays them: the side to move loses
// when it has no move or no piece left; a position on the board for the third time, or the
// 500th turn, ends the match drawn.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "rules/position.h"

namespace tarn::rules {

inline constexpr int kMaxTurns = 500;
inline constexpr int kRepeatsForDraw = 3;

enum class MatchEnd : std::uint8_t { kDecided, kRepetition, kTurnLimit };

struct MatchRecord {
  std::optional<Side> winner;
  MatchEnd end = MatchEnd::kDecided;
  int turns = 0;
};

// The move of the side to move, given the hashes of the match's earlier positions, oldest
// first; nothing when it has none.
using ChooseMove = std::function<std::optional<Move>(const Position& position,
                                                     std::span<const std::uint64_t> history)>;

// Plays from `start` until the match ends, asking players[side] for each of that side's moves.
// A player that gives no move where it has one forfeits the match.
MatchRecord PlayMatch(Position start, const std::array<ChooseMove, 2>& players);

}  // namespace tarn::rules
