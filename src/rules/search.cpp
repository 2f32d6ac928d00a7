/*
 * An iterative-deepening alpha-beta search that plays and takes back moves on one working
 * position. Run and ScoreMoves call Prepare, then Negamax for the root moves, and Negamax passes
 * to Quiesce when its depth is used up. Scores are from the view of the side to move, so they
 * change sign at each level. The table and the history scores carry over between searches and
 * mainly serve to try good moves first. Once stopped_ is set, levels return a meaningless 0, which
 * callers must discard after taking their move back.
 */
#include "rules/search.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <optional>

#include "rules/moves.h"

namespace tarn::rules {
namespace {

// kLower is stored after a cutoff, when the true score may be higher, and kUpper when no move
// raised alpha, so it may be lower.
enum Bound : std::uint8_t { kNoBound, kExact, kLower, kUpper };
constexpr int kInfinity = kWinScore + 1;
// A won or lost score counts turns from the node that stores it, so that it means the same
// wherever the position comes back.
constexpr int kDecided = kWinScore - kMaxPly;

// A win at ply 7 seen from a node at ply 4 scores kWinScore - 7 and is stored as kWinScore - 3;
// met again at ply 10, FromStored makes it kWinScore - 13.
int ToStored(int score, int ply) {
  return score > kDecided ? score + ply : score < -kDecided ? score - ply : score;
}
int FromStored(int score, int ply) {
  return score > kDecided ? score - ply : score < -kDecided ? score + ply : score;
}

}  // namespace

Searcher::Searcher(int tableBits) : table_(std::size_t{1} << tableBits) {}

// The position hash leaves out the variant, so entries of one variant would match positions of
// another unless the table is cleared in between.
void Searcher::Clear() {
  std::fill(table_.begin(), table_.end(), Entry{});
  for (auto& row : historyScore_) row.fill(0);
}

void Searcher::Prepare(const Position& position, std::span<const std::uint64_t> history,
                       const SearchLimits& limits) {
  position_ = position;
  weights_ = chosenWeights_.value_or(TunedWeights(position.variant.rules));
  played_.assign(history.begin(), history.end());
  // Repeated looks these hashes up by binary search.
  std::sort(played_.begin(), played_.end());
  for (auto& pair : killers_) pair = {};
  // Halving keeps earlier experience as a hint but lets new cutoffs outweigh it.
  for (auto& row : historyScore_)
    for (int& score : row) score /= 2;
  // A time of 1000 ms puts the deadline at 950 ms, and 200 ms at 180 ms. With no time set the
  // deadline is already past, but CountNode then ignores it.
  limits_ = limits;
  // The budget is what the player waits: the search keeps a margin for the way back out of its
  // tree and for a busy machine's pauses.
  deadline_ = std::chrono::steady_clock::now() + limits.time -
              std::min<std::chrono::steady_clock::duration>(std::chrono::milliseconds(50),
                                                            limits.time / 10);
  nodes_ = 0;
  stoppable_ = stopped_ = false;
}

// One earlier occurrence is enough, in this line or in the given history. Steps of two suffice
// because the hash includes the side to move: ply 5 is compared with 3 and 1.
bool Searcher::Repeated(int ply) const {
  const std::uint64_t hash = path_[ply];
  for (int earlier = ply - 2; earlier >= 0; earlier -= 2)
    if (path_[earlier] == hash) return true;
  return std::binary_search(played_.begin(), played_.end(), hash);
}

void Searcher::CountNode() {
  ++nodes_;
  if (!stoppable_) return;
  if (limits_.nodes && nodes_ >= limits_.nodes) stopped_ = true;
  if (nodes_ % 256 != 0) return;
  if (limits_.cancel && limits_.cancel->load(std::memory_order_relaxed)) stopped_ = true;
  if (limits_.time.count() > 0 && std::chrono::steady_clock::now() >= deadline_) stopped_ = true;
}

// The ranks form separate bands: table move, captures by pieces taken, two killers, then history,
// which Remember caps at 2^20, far below the killers. The stable sort keeps equal moves in their
// given order.
void Searcher::Order(std::span<Move> moves, int ply, const Move* first) const {
  const auto rank = [&](const Move& m) {
    if (first && m == *first) return 1 << 30;
    if (m.IsCapture()) return (1 << 29) + Count(m.captured);
    if (m == killers_[ply][0]) return (1 << 28) + 1;
    if (m == killers_[ply][1]) return 1 << 28;
    return historyScore_[m.from][m.direction];
  };
  std::stable_sort(moves.begin(), moves.end(),
                   [&](const Move& a, const Move& b) { return rank(a) > rank(b); });
}

void Searcher::Remember(const Move& move, int ply, int depth) {
  if (move.IsCapture()) return;
  // Without this test a repeated killer would fill both slots and push out the other one.
  if (!(move == killers_[ply][0])) killers_[ply] = {move, killers_[ply][0]};
  historyScore_[move.from][move.direction] =
      std::min(historyScore_[move.from][move.direction] + depth * depth, 1 << 20);
}

int Searcher::Quiesce(int alpha, int beta, int ply) {
  CountNode();
  if (stopped_) return 0;
  // Adding the ply makes a later loss score higher, so the losing side holds out and the winner
  // hurries.
  if (CountMoves(position_) == 0) return -(kWinScore - ply);
  // The side to move need not capture, so the static score is a floor that captures can only
  // raise.
  const int standPat = Evaluate(position_, weights_);
  if (ply >= kMaxPly || standPat >= beta) return standPat;
  if (!CanCapture(position_.variant, position_.toMove)) return standPat;
  alpha = std::max(alpha, standPat);
  MoveList list;
  GenerateMoves(position_, list);
  std::span<Move> moves(list.moves.data(), static_cast<std::size_t>(list.size));
  const auto end =
      std::partition(moves.begin(), moves.end(), [](const Move& m) { return m.IsCapture(); });
  moves = moves.first(static_cast<std::size_t>(end - moves.begin()));
  Order(moves, ply, nullptr);
  int best = standPat;
  for (const Move& move : moves) {
    MakeMove(position_, move);
    const int score = -Quiesce(-beta, -alpha, ply + 1);
    UnmakeMove(position_, move);
    if (stopped_) return 0;
    best = std::max(best, score);
    if (score >= beta) break;
    alpha = std::max(alpha, score);
  }
  return best;
}

int Searcher::Negamax(int depth, int alpha, int beta, int ply) {
  path_[ply] = position_.hash;
  // Comes before the table lookup, because a stored score knows nothing of the path that led here.
  if (ply > 0 && Repeated(ply)) return 0;
  // Hands over before CountNode, as Quiesce counts the node itself.
  if (depth <= 0 || ply >= kMaxPly) return Quiesce(alpha, beta, ply);
  CountNode();
  if (stopped_) return 0;

  Entry& entry = Slot(position_.hash);
  const auto key = static_cast<std::uint32_t>(position_.hash >> 32);
  std::optional<Move> stored;
  if (entry.key == key && entry.bound != kNoBound) {
    // The move is useful for ordering even when the entry is too shallow for its score to count.
    stored = MoveInDirection(position_, entry.from, entry.direction);
    const int score = FromStored(entry.score, ply);
    // With a window of 10 to 20, a lower bound of 25 settles the node, but one of 15 does not.
    if (entry.depth >= depth &&
        (entry.bound == kExact || (entry.bound == kLower && score >= beta) ||
         (entry.bound == kUpper && score <= alpha)))
      return score;
  }

  MoveList list;
  GenerateMoves(position_, list);
  if (list.empty()) return -(kWinScore - ply);
  std::span<Move> moves(list.moves.data(), static_cast<std::size_t>(list.size));
  Order(moves, ply, stored ? &*stored : nullptr);

  const int originalAlpha = alpha;
  int best = -kInfinity;
  const Move* bestMove = &moves[0];
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const Move& move = moves[i];
    MakeMove(position_, move);
    int score;
    if (i == 0) {
      score = -Negamax(depth - 1, -beta, -alpha, ply + 1);
    } else {
      // Later moves only have to be shown worse than the best so far; a null window does it.
      score = -Negamax(depth - 1, -alpha - 1, -alpha, ply + 1);
      // With alpha 10 and beta 50 the probe asks only whether the move beats 10; an answer of 30
      // needs the full window to find its real score.
      if (score > alpha && score < beta) score = -Negamax(depth - 1, -beta, -alpha, ply + 1);
    }
    UnmakeMove(position_, move);
    // Leaves before the table is written, so an unfinished node is never stored.
    if (stopped_) return 0;
    if (score > best) {
      best = score;
      bestMove = &move;
    }
    if (score > alpha) alpha = score;
    if (alpha >= beta) {
      Remember(move, ply, depth);
      break;
    }
  }
  // Overwrites whatever the slot holds, including anything the subtree put there.
  entry = {key,
           static_cast<std::int16_t>(ToStored(best, ply)),
           static_cast<std::int8_t>(depth),
           static_cast<std::uint8_t>(best >= beta           ? kLower
                                     : best > originalAlpha ? kExact
                                                            : kUpper),
           bestMove->from,
           bestMove->direction};
  return best;
}

SearchResult Searcher::Run(const Position& position, std::span<const std::uint64_t> history,
                           const SearchLimits& limits, std::span<const Move> among) {
  Prepare(position, history, limits);
  SearchResult result;
  MoveList list;
  GenerateMoves(position_, list);
  std::vector<Move> moves;
  // An empty list of allowed moves means no restriction.
  for (const Move& move : list)
    if (among.empty() || std::find(among.begin(), among.end(), move) != among.end())
      moves.push_back(move);
  if (moves.empty()) {
    result.score = -kWinScore;
    return result;
  }
  Order(moves, 0, nullptr);
  path_[0] = position_.hash;
  result.best = moves[0];
  for (int depth = 1; depth <= limits.depth; ++depth) {
    int alpha = -kInfinity;
    std::optional<Move> best;
    for (std::size_t i = 0; i < moves.size(); ++i) {
      MakeMove(position_, moves[i]);
      // Once alpha has risen, a weaker move may return only a bound, which is enough to reject it.
      const int score = -Negamax(depth - 1, -kInfinity, -alpha, 1);
      UnmakeMove(position_, moves[i]);
      if (stopped_) break;
      if (score > alpha) {
        alpha = score;
        best = moves[i];
      }
    }
    // A move searched to the end of a cut-short iteration beat the last iteration's choice,
    // which is always searched first.
    if (best) {
      result.best = *best;
      result.score = alpha;
      result.depth = stopped_ ? depth - 1 : depth;
      std::rotate(moves.begin(), std::find(moves.begin(), moves.end(), *best), moves.end());
    }
    // Limits apply only after depth 1 is complete, so a stopped search still has a scored move.
    stoppable_ = true;
    // At depth 5 a win at ply 4 scores kWinScore - 4, above kWinScore - 5, and ends the deepening.
    if (stopped_ || std::abs(alpha) > kWinScore - depth) break;
  }
  result.nodes = nodes_;
  return result;
}

std::vector<ScoredMove> Searcher::ScoreMoves(const Position& position,
                                             std::span<const std::uint64_t> history, int depth) {
  assert(depth >= 1);
  Prepare(position, history, SearchLimits{});
  path_[0] = position_.hash;
  MoveList list;
  GenerateMoves(position_, list);
  std::vector<ScoredMove> scored;
  for (const Move& move : list) {
    MakeMove(position_, move);
    // The full window gives each move its own score instead of a bound against the best. No check
    // for stopping is needed, as stoppable_ stays false here.
    scored.push_back({move, -Negamax(depth - 1, -kInfinity, kInfinity, 1)});
    UnmakeMove(position_, move);
  }
  return scored;
}

}  // namespace tarn::rules
