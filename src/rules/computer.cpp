/*
 * Turns a level into a move. Choose sends easy to a random draw, medium to a weighted draw over
 * the scores of a shallow search, and the other two to the full search, which perfect reaches only
 * when its table gives no move. The generator and the searcher belong to the Computer, so
 * successive moves share their state until NewMatch clears the searcher.
 */
#include "rules/computer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "rules/moves.h"
#include "rules/retrograde.h"

namespace tarn::rules {
namespace {

// In the order of Level's enumerators, because LevelName and LevelNamed cast between index and
// enumerator.
constexpr std::array<std::string_view, 4> kLevelNames = {"easy", "medium", "hard", "perfect"};

// A move's weight falls by e for every 40 points it is behind the best.
constexpr double kMediumTemperature = 40.0;

}  // namespace

std::string_view LevelName(Level level) {
  return kLevelNames[static_cast<std::size_t>(level)];
}

std::optional<Level> LevelNamed(std::string_view name) {
  for (std::size_t i = 0; i < kLevelNames.size(); ++i)
    if (kLevelNames[i] == name) return static_cast<Level>(i);
  return std::nullopt;
}

SearchLimits LevelLimits(Level level, const std::atomic<bool>* cancel) {
  // Easy and medium keep the default time, and Choose passes them no limits at all, so cancel has
  // no effect on them.
  SearchLimits limits;
  limits.cancel = cancel;
  if (level == Level::kHard) limits.time = std::chrono::milliseconds(1000);
  if (level == Level::kPerfect) limits.time = std::chrono::milliseconds(3000);
  return limits;
}

std::optional<Move> EasyMove(const Position& position, Random& random) {
  return EasyMove(position, [&random](int n) { return random.Below(n); });
}

std::optional<Move> EasyMove(const Position& position, const std::function<int(int)>& below) {
  MoveList moves;
  GenerateMoves(position, moves);
  if (moves.empty()) return std::nullopt;
  std::vector<Move> captures;
  for (const Move& move : moves)
    if (move.IsCapture()) captures.push_back(move);
  // The list drawn from is not empty on either path, so below is never asked for a number from an
  // empty range.
  if (!captures.empty()) return captures[below(static_cast<int>(captures.size()))];
  return moves.moves[below(moves.size)];
}

Computer::Computer(Level level, std::uint64_t seed, int tableBits)
    : level_(level), random_(seed), searcher_(tableBits) {}

std::optional<Move> Computer::Choose(const Position& position,
                                     std::span<const std::uint64_t> history,
                                     const SearchLimits& limits) {
  switch (level_) {
    case Level::kEasy:
      return EasyMove(position, random_);
    case Level::kMedium:
      return MediumMove(position, history);
    case Level::kPerfect:
      if (const std::optional<Move> move =
              table_ ? TableMove(position, history, limits) : std::nullopt)
        return move;
      break;
    case Level::kHard:
      break;
  }
  const SearchResult result = searcher_.Run(position, history, limits);
  // Points are numbered from 1, so a from of 0 means that the search found no move.
  if (result.best.from == 0) return std::nullopt;
  return result.best;
}

std::optional<Move> Computer::MediumMove(const Position& position,
                                         std::span<const std::uint64_t> history) {
  const std::vector<ScoredMove> scored = searcher_.ScoreMoves(position, history, kMediumDepth);
  if (scored.empty()) return std::nullopt;
  int best = scored[0].score;
  for (const ScoredMove& s : scored) best = std::max(best, s.score);
  std::vector<double> weights;
  double total = 0;
  for (const ScoredMove& s : scored) {
    const int behind = best - s.score;
    // The best move weighs 1, one 40 points behind about 0.37, one 150 behind about 0.02, and one
    // 151 behind nothing.
    weights.push_back(behind > kMediumMargin ? 0.0 : std::exp(-behind / kMediumTemperature));
    total += weights.back();
  }
  double draw = random_.Unit() * total;
  for (std::size_t i = 0; i < scored.size(); ++i) {
    // With weights 1 and 0.37, a draw of 1.2 passes the first move, and the 0.2 left over picks
    // the second. A weight of zero is never picked, since the draw does not fall below zero.
    if (draw < weights[i]) return scored[i].move;
    draw -= weights[i];
  }
  // Rounding can leave the draw just past the last weight: the best move is as good a pick.
  return std::max_element(scored.begin(), scored.end(),
                          [](const auto& a, const auto& b) { return a.score < b.score; })
      ->move;
}

std::optional<Move> Computer::TableMove(const Position& position,
                                        std::span<const std::uint64_t> history,
                                        const SearchLimits& limits) {
  // Choose calls this only when a table is set, so table_ is not tested here.
  const std::optional<Outcome> now = table_->Probe(position);
  if (!now) return std::nullopt;
  MoveList moves;
  GenerateMoves(position, moves);
  std::vector<Move> keeping;
  for (const Move& move : moves) {
    const std::optional<Outcome> after = OutcomeAfter(*table_, position, move);
    if (after && *after == *now) keeping.push_back(move);
  }
  if (keeping.empty()) return std::nullopt;
  // A win needs no search: the first keeping move in generation order is played. Otherwise the
  // search chooses, restricted to the keeping moves.
  if (now->result == Result::kWin) return keeping.front();
  return searcher_.Run(position, history, limits, keeping).best;
}

}  // namespace tarn::rules
