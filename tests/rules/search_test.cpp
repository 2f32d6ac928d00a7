// The search: its won and lost scores against a plain minimax of the same positions, its moves
// among the legal ones, repeatable under a node limit, stopped by the cancel flag from another
// thread, restricted to the root moves it is given, and a position seen before scored as a draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "rules/search.h"
#include "variants.h"

namespace tarn::rules::testing {
namespace {

// The reference: every line played to `depth` turns; a side without a move has lost, a
// position already on the line is a draw, anything else is unknown (0). A win in k turns scores
// kWinScore - k, as the search scores it.
int Minimax(Position& position, std::vector<std::uint64_t>& line, int depth, int ply) {
  for (std::size_t i = line.size() % 2; i + 1 < line.size(); i += 2)
    if (line[i] == position.hash) return 0;
  MoveList moves;
  GenerateMoves(position, moves);
  if (moves.empty()) return -(kWinScore - ply);
  if (depth == 0) return 0;
  int best = -kWinScore - 1;
  for (const Move& move : moves) {
    MakeMove(position, move);
    line.push_back(position.hash);
    best = std::max(best, -Minimax(position, line, depth - 1, ply + 1));
    line.pop_back();
    UnmakeMove(position, move);
  }
  return best;
}

int MinimaxScore(Position position, int depth) {
  std::vector<std::uint64_t> line{position.hash};
  return Minimax(position, line, depth, 0);
}

bool Decided(int score) {
  return std::abs(score) > kWinScore - kMaxPly;
}

struct Case {
  Position position;
  int expected;  // the reference's score
};

// Thin boards from random play, where wins and losses come within a few turns: as many decided
// by the reference as undecided, at most 15 of each.
std::vector<Case> EndgameCases(const Variant& variant, int depth) {
  std::vector<Position> thin;
  for (const Position& p : PlayedPositions(variant, 150, 150, 7))
    if (!Loser(p) && CountMoves(p) <= 10 && Count(p.pieces[kNear] | p.pieces[kFar]) <= 7)
      thin.push_back(p);
  std::sort(thin.begin(), thin.end(),
            [](const Position& a, const Position& b) { return a.hash < b.hash; });
  thin.erase(std::unique(thin.begin(), thin.end()), thin.end());
  std::vector<Case> cases;
  int decided = 0, undecided = 0;
  for (const Position& p : thin) {
    if (decided == 15 && undecided == 15) break;
    const int expected = MinimaxScore(p, depth);
    int& taken = Decided(expected) ? decided : undecided;
    if (taken < 15) {
      ++taken;
      cases.push_back({p, expected});
    }
  }
  return cases;
}

class SearchOn : public ::testing::TestWithParam<Variant> {};

TEST_P(SearchOn, WinsAndLossesWithinItsDepthAgreeWithPlainMinimax) {
  constexpr int kDepth = 4;
  const std::vector<Case> cases = EndgameCases(GetParam(), kDepth);
  const auto decided =
      std::count_if(cases.begin(), cases.end(), [](const Case& c) { return Decided(c.expected); });
  ASSERT_GE(decided, 5);
  ASSERT_GE(cases.size() - static_cast<std::size_t>(decided), 5u);
  for (const auto& [position, expected] : cases) {
    Searcher searcher(12);
    SearchLimits limits;
    limits.depth = kDepth;
    const SearchResult result = searcher.Run(position, {}, limits);
    SCOPED_TRACE(Describe(position));
    if (Decided(expected)) {
      EXPECT_EQ(result.score, expected);
      // The move it picks keeps the result: the other side then has the opposite, a turn less.
      Position after = position;
      MakeMove(after, result.best);
      EXPECT_EQ(-MinimaxScore(after, kDepth - 1) + (expected > 0 ? -1 : 1), expected);
    } else if (Decided(result.score)) {
      // Found through a deeper stored line: only beyond the depth the reference looks.
      EXPECT_GT(kWinScore - std::abs(result.score), kDepth);
    }
  }
}

TEST_P(SearchOn, PicksALegalMoveUnderANodeLimitAndRepeatsItself) {
  const std::vector<Position> played = PlayedPositions(GetParam(), 2, 30, 3);
  for (std::size_t i = 0; i < played.size(); i += 4) {
    const Position& position = played[i];
    if (Loser(position)) continue;
    SearchLimits limits;
    limits.nodes = 3000;
    Searcher first(14), second(14);
    const SearchResult a = first.Run(position, {}, limits);
    const SearchResult b = second.Run(position, {}, limits);
    MoveList moves;
    GenerateMoves(position, moves);
    EXPECT_NE(std::find(moves.begin(), moves.end(), a.best), moves.end());
    EXPECT_EQ(a.best, b.best);
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.nodes, b.nodes);
    EXPECT_GE(a.depth, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, SearchOn,
                         ::testing::Values(Variant{RuleSet::kSixteen, 2, kNear, Captures::kChain},
                                           Variant{RuleSet::kSixteen, 1, kNear, Captures::kChain},
                                           Variant{RuleSet::kTigerGoat, 2, kFar, Captures::kChain},
                                           Variant{RuleSet::kTigerGoat, 1, kNear,
                                                   Captures::kChain}),
                         [](const auto& param) { return NameOf(param.param); });

constexpr Variant kGrid{RuleSet::kSixteen, 1, kNear, Captures::kChain};

TEST(Search, StopsWhenAnotherThreadCancels) {
  std::atomic<bool> cancel{false};
  SearchResult result;
  std::thread worker([&] {
    Searcher searcher(16);
    SearchLimits limits;
    limits.cancel = &cancel;
    result = searcher.Run(StartPosition(kGrid), {}, limits);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  cancel = true;
  worker.join();
  EXPECT_NE(result.best.from, 0);
  EXPECT_LT(result.depth, kMaxPly - 1);
}

TEST(Search, StopsAfterTheFirstIterationWhenAlreadyCancelled) {
  const std::atomic<bool> cancel{true};
  Searcher searcher(12);
  SearchLimits limits;
  limits.cancel = &cancel;
  limits.nodes = 1;
  const SearchResult result = searcher.Run(StartPosition(kGrid), {}, limits);
  EXPECT_EQ(result.depth, 1);
  EXPECT_NE(result.best.from, 0);
}

TEST(Search, PlaysOnlyAmongTheMovesItIsGiven) {
  const Position start = StartPosition(kGrid);
  MoveList moves;
  GenerateMoves(start, moves);
  for (const Move& only : moves) {
    Searcher searcher(12);
    SearchLimits limits;
    limits.depth = 3;
    EXPECT_EQ(searcher.Run(start, {}, limits, std::span(&only, 1)).best, only);
  }
}

TEST(Search, APositionSeenBeforeInTheMatchScoresAsADraw) {
  // The near side is a piece up and would rather go on; stepping back to where it stood before
  // is a draw by the match's history.
  const Position position = Compose(kGrid, {7, 8}, {31});
  MoveList moves;
  GenerateMoves(position, moves);
  ASSERT_FALSE(moves.empty());
  Searcher searcher(12);
  for (const Move& move : moves) {
    Position after = position;
    MakeMove(after, move);
    const std::uint64_t seen[] = {after.hash};
    const std::vector<ScoredMove> scored = searcher.ScoreMoves(position, seen, 3);
    const auto found = std::find_if(scored.begin(), scored.end(),
                                    [&](const ScoredMove& s) { return s.move == move; });
    ASSERT_NE(found, scored.end());
    EXPECT_EQ(found->score, 0);
    EXPECT_GT(std::max_element(scored.begin(), scored.end(),
                               [](const auto& a, const auto& b) { return a.score < b.score; })
                  ->score,
              0);
  }
}

TEST(Search, ALostPositionHasNoMove) {
  // The near piece on 7 is walled in by its own piece and the enemy's, with no capture beyond.
  const Position position = Compose(kGrid, {7}, {8, 9, 12, 13, 17, 19}, kNear);
  ASSERT_EQ(Loser(position), kNear);
  Searcher searcher(12);
  const SearchResult result = searcher.Run(position, {}, SearchLimits{});
  EXPECT_EQ(result.best.from, 0);
  EXPECT_EQ(result.score, -kWinScore);
}

}  // namespace
}  // namespace tarn::rules::testing
