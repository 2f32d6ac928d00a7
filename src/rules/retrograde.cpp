#include "rules/retrograde.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <climits>
#include <vector>

#include "rules/moves.h"

namespace tarn::rules {
namespace {

// Progress and the cancel flag, looked at some 256 times over the work, and at least every
// million positions.
class Work {
 public:
  Work(const SolveProgress& progress, const std::atomic<bool>* cancel, std::uint64_t total)
      : progress_(progress),
        cancel_(cancel),
        total_(total),
        every_(std::clamp<std::uint64_t>(total / 256, 1024, 1 << 20)) {}

  // Counts one position; false once cancelled.
  bool Step() {
    if (++done_ % every_ != 0) return true;
    if (progress_) progress_(done_, total_);
    return !(cancel_ && cancel_->load(std::memory_order_relaxed));
  }
  // Whether to go on, without counting a position.
  bool Poll(std::uint64_t i) const {
    return i % every_ != 0 || !(cancel_ && cancel_->load(std::memory_order_relaxed));
  }
  void Finish() {
    if (progress_) progress_(total_, total_);
  }

 private:
  const SolveProgress& progress_;
  const std::atomic<bool>* cancel_;
  std::uint64_t total_, every_, done_ = 0;
};

// The outcome of what a move leads to, for the side that is then to move.
Outcome SuccessorOutcome(const PositionIndex& index, std::span<const std::uint8_t> values,
                         const Position& after) {
  if (!after.pieces[after.toMove]) return {Result::kLoss, 0};
  const std::optional<std::uint64_t> at = index.IndexOf(after);
  assert(at);  // a move never adds pieces
  return Decode(values[*at]);
}

// What some of a position's moves promise it: the quickest win, a draw, the longest loss.
struct Promised {
  int fastestWin = INT_MAX, slowestLoss = 0;
  bool draw = false;

  // The outcome of a move for the side that makes it.
  void Add(Outcome mine) {
    if (mine.result == Result::kWin) fastestWin = std::min(fastestWin, mine.turns);
    if (mine.result == Result::kDraw) draw = true;
    if (mine.result == Result::kLoss) slowestLoss = std::max(slowestLoss, mine.turns);
  }
  bool Wins() const { return fastestWin != INT_MAX; }
  // The outcome when these are all the moves.
  Outcome Best() const {
    if (Wins()) return {Result::kWin, fastestWin};
    if (draw) return {};
    return {Result::kLoss, slowestLoss};
  }
};

// What a position's successors make of it: the result they force, or a draw.
Outcome FromSuccessors(const PositionIndex& index, std::span<const std::uint8_t> values,
                       Position position) {
  MoveList moves;
  GenerateMoves(position, moves);
  if (moves.empty()) return {Result::kLoss, 0};
  Promised promised;
  for (const Move& move : moves) {
    MakeMove(position, move);
    promised.Add(Before(SuccessorOutcome(index, values, position)));
    UnmakeMove(position, move);
  }
  return promised.Best();
}

// One group of piece counts, solved once every group with fewer pieces is. A position's byte
// holds its outcome once known; until then `open` counts its successors in the group not yet
// known to be won for the other side, and the byte the longest loss its captures already
// promise.
class GroupSolver {
 public:
  GroupSolver(const PositionIndex& index, std::vector<std::uint8_t>& values,
              PositionIndex::Group group, Work& work)
      : index_(index),
        values_(values),
        group_(group),
        work_(work),
        open_(group.end - group.begin, 0) {}

  // False when cancelled or when a result lies beyond kMaxTurnsToEnd.
  bool Run() {
    for (std::uint64_t i = group_.begin; i < group_.end; ++i) {
      Start(i);
      if (!work_.Step()) return false;
    }
    // Outcomes become final in the order of their turns, so that the first win a position
    // learns of is its quickest and the last successor to fall decides how long it holds out.
    for (int turns = 0; turns <= longest_ && !tooLong_; ++turns) {
      if (atTurns_[static_cast<std::size_t>(turns)] == 0) continue;
      const auto code = static_cast<std::uint8_t>(turns + 1);
      for (std::uint64_t i = group_.begin; i < group_.end; ++i) {
        if (values_[i] == code && open_[i - group_.begin] == 0) Spread(i);
        if (!work_.Poll(i)) return false;
      }
    }
    if (tooLong_) return false;
    for (std::uint64_t i = group_.begin; i < group_.end; ++i) {
      if (open_[i - group_.begin] != 0) values_[i] = Encode({});
      if (!work_.Step()) return false;
    }
    return true;
  }
  bool TooLong() const { return tooLong_; }

 private:
  void Set(std::uint64_t i, Outcome outcome) {
    if (outcome.turns > kMaxTurnsToEnd) {
      tooLong_ = true;
      return;
    }
    values_[i] = Encode(outcome);
    if (outcome.result == Result::kDraw) return;
    ++atTurns_[static_cast<std::size_t>(outcome.turns)];
    longest_ = std::max(longest_, outcome.turns);
  }

  // Everything the moves out of the group already say; the steps within it are left open.
  void Start(std::uint64_t i) {
    Position position = index_.PositionAt(i);
    MoveList moves;
    GenerateMoves(position, moves);
    if (moves.empty()) return Set(i, {Result::kLoss, 0});
    int steps = 0;
    Promised promised;
    for (const Move& move : moves) {
      if (!move.IsCapture()) {
        ++steps;
        continue;
      }
      MakeMove(position, move);
      promised.Add(Before(SuccessorOutcome(index_, values_, position)));
      UnmakeMove(position, move);
    }
    // A win through a capture may still be bettered by a quicker one within the group.
    if (promised.Wins() || steps == 0) return Set(i, promised.Best());
    if (promised.slowestLoss > kMaxTurnsToEnd) {
      tooLong_ = true;
      return;
    }
    // A drawn capture keeps one successor open for good: the position is never lost.
    open_[i - group_.begin] = static_cast<std::uint8_t>(steps + promised.draw);
    values_[i] = Encode({Result::kLoss, promised.slowestLoss});
  }

  // Tells the positions one step before position i, whose outcome is now final, what it means
  // for them.
  void Spread(std::uint64_t i) {
    const Outcome outcome = Decode(values_[i]);
    const Position position = index_.PositionAt(i);
    const int layout = position.variant.layout;
    const Bitboard empty = position.Empty();
    // PositionAt puts the near side to move: the far side made the step that led here.
    ForEachPoint(position.pieces[kFar], [&](int to) {
      for (int d = 0; d < kDirectionCount; ++d) {
        const int from = NeighbourIn(layout, to, d);
        if (from == 0 || !(empty & Bit(from))) continue;
        Position before = position;
        before.pieces[kFar] ^= Bit(to) | Bit(from);
        before.toMove = kFar;
        Learn(*index_.IndexOf(before), outcome);
      }
    });
  }

  void Learn(std::uint64_t p, Outcome successor) {
    std::uint8_t& open = open_[p - group_.begin];
    const Outcome mine = Before(successor);
    if (mine.result == Result::kWin) {
      const Outcome known = Decode(values_[p]);
      if (open != 0) {
        open = 0;
        Set(p, mine);
      } else if (known.result == Result::kWin && known.turns > mine.turns) {
        --atTurns_[static_cast<std::size_t>(known.turns)];
        Set(p, mine);
      }
    } else if (open != 0 && --open == 0) {
      Set(p, {Result::kLoss, std::max(mine.turns, Decode(values_[p]).turns)});
    }
  }

  const PositionIndex& index_;
  std::vector<std::uint8_t>& values_;
  PositionIndex::Group group_;
  Work& work_;
  std::vector<std::uint8_t> open_;
  std::array<std::uint64_t, kMaxTurnsToEnd + 2> atTurns_{};
  int longest_ = 0;
  bool tooLong_ = false;
};

}  // namespace

Solved Solve(RuleSet rules, int layout, int maxPieces, const SolveProgress& progress,
             const std::atomic<bool>* cancel) {
  PositionIndex index(rules, layout, maxPieces);
  std::vector<std::uint8_t> values(index.Size(), 0);
  Work work(progress, cancel, 2 * index.Size());
  for (const PositionIndex::Group& group : index.Groups()) {
    GroupSolver solver(index, values, group, work);
    if (!solver.Run())
      return {std::nullopt, solver.TooLong() ? "a result lies more than " +
                                                   std::to_string(kMaxTurnsToEnd) + " turns away"
                                             : "cancelled"};
  }
  work.Finish();
  return {SolvedTable(std::move(index), std::move(values)), ""};
}

std::optional<std::string> Verify(const SolvedTable& table, const SolveProgress& progress,
                                  const std::atomic<bool>* cancel) {
  const PositionIndex& index = table.index();
  Work work(progress, cancel, index.Size());
  const auto describe = [](Outcome o) {
    if (o.result == Result::kDraw) return std::string("a draw");
    return std::string(o.result == Result::kWin ? "a win" : "a loss") + " in " +
           std::to_string(o.turns);
  };
  for (std::uint64_t i = 0; i < index.Size(); ++i) {
    const Outcome stored = Decode(table.values()[i]);
    const Outcome expected = FromSuccessors(index, table.values(), index.PositionAt(i));
    if (!(stored == expected))
      return "position " + std::to_string(i) + " is stored as " + describe(stored) +
             ", its moves make it " + describe(expected);
    if (!work.Step()) return "cancelled";
  }
  work.Finish();
  return std::nullopt;
}

std::optional<Outcome> OutcomeAfter(const SolvedTable& table, Position position, const Move& move) {
  MakeMove(position, move);
  const std::optional<Outcome> after = table.Probe(position);
  if (!after) return std::nullopt;
  return Before(*after);
}

}  // namespace tarn::rules
