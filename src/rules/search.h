// Iterative-deepening alpha-beta on the rules engine, with a transposition table, for the
// computer levels above Easy. A Searcher belongs to one thread at a time; another thread may stop
// it through the cancel flag of its limits.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "rules/eval.h"
#include "rules/move.h"
#include "rules/position.h"

namespace tarn::rules {

// A won position scores kWinScore less the turns to the end; a lost one the negative.
inline constexpr int kWinScore = 30000;
inline constexpr int kMaxPly = 128;

// When to stop. The search always finishes its first iteration, so it always has a move.
struct SearchLimits {
  std::uint64_t nodes = 0;            // 0: no limit; a fixed count makes a search repeatable
  std::chrono::milliseconds time{0};  // 0: no limit
  int depth = kMaxPly - 1;            // the deepest iteration
  const std::atomic<bool>* cancel = nullptr;
};

struct SearchResult {
  Move best;      // the move to play; empty when the side to move has none
  int score = 0;  // for the side to move
  int depth = 0;  // of the deepest iteration that finished
  std::uint64_t nodes = 0;
};

struct ScoredMove {
  Move move;
  int score = 0;
};

class Searcher {
 public:
  // The transposition table has 2^tableBits entries of 16 bytes.
  explicit Searcher(int tableBits = 20);

  // `history` holds the hashes of the match's earlier positions, oldest first: a position seen
  // before scores as a draw. With `among` non-empty only those moves are played at the root.
  SearchResult Run(const Position& position, std::span<const std::uint64_t> history,
                   const SearchLimits& limits, std::span<const Move> among = {});

  // Every move's exact score at a fixed depth, in generation order.
  std::vector<ScoredMove> ScoreMoves(const Position& position,
                                     std::span<const std::uint64_t> history, int depth);

  // Forgets what earlier searches stored, as between matches.
  void Clear();

  // Evaluates with these weights instead of the rule set's tuned ones: how tuning tries others.
  void UseWeights(const Weights& weights) { chosenWeights_ = weights; }

 private:
  struct Entry {
    std::uint32_t key = 0;
    std::int16_t score = 0;
    std::int8_t depth = 0;
    std::uint8_t bound = 0;
    std::uint8_t from = 0, direction = 0;  // the best move, enough to find it again
  };
  void Prepare(const Position& position, std::span<const std::uint64_t> history,
               const SearchLimits& limits);
  int Negamax(int depth, int alpha, int beta, int ply);
  int Quiesce(int alpha, int beta, int ply);
  bool Repeated(int ply) const;
  void CountNode();  // and stops the search when a limit is reached
  // Sorts the moves best first: the stored move, captures by pieces taken, killers, history.
  void Order(std::span<Move> moves, int ply, const Move* first) const;
  void Remember(const Move& move, int ply, int depth);
  Entry& Slot(std::uint64_t hash) { return table_[hash & (table_.size() - 1)]; }

  std::vector<Entry> table_;
  Position position_;
  Weights weights_{};
  std::optional<Weights> chosenWeights_;
  std::vector<std::uint64_t> played_;              // earlier positions of the match, sorted
  std::array<std::uint64_t, kMaxPly + 1> path_{};  // the positions of the line being searched
  std::array<std::array<Move, 2>, kMaxPly> killers_{};
  std::array<std::array<int, kDirectionCount>, kPointCount + 1> historyScore_{};
  SearchLimits limits_;
  std::chrono::steady_clock::time_point deadline_;
  std::uint64_t nodes_ = 0;
  bool stoppable_ = false;  // after the first iteration
  bool stopped_ = false;
};

}  // namespace tarn::rules
