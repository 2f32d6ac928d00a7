// The game-theoretic result of a position for the side to move, with the turns to the end under
// best play (the winner hurrying, the loser holding out), and its one-byte form in a table.
#pragma once

#include <cstdint>

namespace tarn::rules {

enum class Result : std::uint8_t { kLoss, kDraw, kWin };

struct Outcome {
  Result result = Result::kDraw;
  int turns = 0;  // to the end; 0 for a draw

  bool operator==(const Outcome&) const = default;
};

// A win comes after an odd number of turns, a loss after an even one, so one byte holds both:
// 0 a draw, 1 + turns otherwise.
inline constexpr int kMaxTurnsToEnd = 254;

constexpr std::uint8_t Encode(Outcome outcome) {
  return outcome.result == Result::kDraw ? 0 : static_cast<std::uint8_t>(1 + outcome.turns);
}

constexpr Outcome Decode(std::uint8_t code) {
  if (code == 0) return {};
  const int turns = code - 1;
  return {turns % 2 ? Result::kWin : Result::kLoss, turns};
}

// The outcome of the position before a move from the outcome after it, for the other side.
constexpr Outcome Before(Outcome after) {
  if (after.result == Result::kDraw) return {};
  return {after.result == Result::kLoss ? Result::kWin : Result::kLoss, after.turns + 1};
}

}  // namespace tarn::rules
