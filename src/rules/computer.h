// The computer levels. Easy plays as the match scene's own computer always has: a random legal
// move, a random capture whenever it can capture. Medium weighs the near-best moves of a shallow
// search and draws one, so that it slips as a person does. Hard searches within a budget.
// Perfect plays from a solved table where it has one, and otherwise searches as Hard with more.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "rules/random.h"
#include "rules/search.h"
#include "rules/solved_table.h"

namespace tarn::rules {

enum class Level : std::uint8_t { kEasy, kMedium, kHard, kPerfect };

// Medium looks two turns ahead and draws among the moves within a piece and a half of the best,
// each weighted by how close it comes: a good move most of the time, a slip now and then, never
// an arbitrary one.
inline constexpr int kMediumDepth = 2;
inline constexpr int kMediumMargin = 150;

std::string_view LevelName(Level level);  // "easy", "medium", "hard", "perfect"
std::optional<Level> LevelNamed(std::string_view name);

// What the game gives a level per move: Hard a second, Perfect off its table three.
SearchLimits LevelLimits(Level level, const std::atomic<bool>* cancel = nullptr);

// Easy's move, or nothing when the side to move has none: a uniform draw among the captures when
// the side can capture, else among all moves. The match scene draws a piece with one entry per
// move and then one of its moves, captures first, which comes to the same odds.
std::optional<Move> EasyMove(const Position& position, Random& random);
// The same with the caller's generator, as the game draws with its engine's: below(n) is a draw
// from [0, n).
std::optional<Move> EasyMove(const Position& position, const std::function<int(int)>& below);

// One computer side of a match. Keep it for the whole match (its search remembers positions);
// it may run on any one thread at a time.
class Computer {
 public:
  Computer(Level level, std::uint64_t seed, int tableBits = 20);

  // The level's move, or nothing when the side to move has none. `history` holds the hashes of
  // the match's earlier positions, oldest first.
  std::optional<Move> Choose(const Position& position, std::span<const std::uint64_t> history,
                             const SearchLimits& limits);

  // Perfect's table for the variant, or none. The table must outlive the computer.
  void UseTable(const SolvedTable* table) { table_ = table; }

  void NewMatch() { searcher_.Clear(); }
  Level level() const { return level_; }

 private:
  std::optional<Move> MediumMove(const Position& position, std::span<const std::uint64_t> history);
  // From the table, when it holds the position: the quickest win, the longest loss, or among
  // the moves that keep a draw the one the search likes best.
  std::optional<Move> TableMove(const Position& position, std::span<const std::uint64_t> history,
                                const SearchLimits& limits);

  Level level_;
  Random random_;
  Searcher searcher_;
  const SolvedTable* table_ = nullptr;
};

}  // namespace tarn::rules
