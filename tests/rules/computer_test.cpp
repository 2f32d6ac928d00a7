// The computer levels: Easy's odds (a capture whenever it can capture, every candidate alike),
// Medium's weighted choice among the near-best moves, legal moves from every level, nothing from
// a lost position, and the level names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "rules/computer.h"
#include "variants.h"

namespace tarn::rules::testing {
namespace {

std::vector<Variant> LocalVariants() {
  std::vector<Variant> local;
  for (const Variant& v : AllVariants())
    if (v.captures == Captures::kChain) local.push_back(v);
  return local;
}

bool Listed(const Position& position, const Move& move) {
  MoveList moves;
  GenerateMoves(position, moves);
  return std::find(moves.begin(), moves.end(), move) != moves.end();
}

class LevelsOn : public ::testing::TestWithParam<Variant> {};

TEST_P(LevelsOn, EasyCapturesWheneverItCan) {
  Random random(5);
  for (const Position& position : PlayedPositions(GetParam(), 8, 60)) {
    const std::optional<Move> move = EasyMove(position, random);
    ASSERT_EQ(move.has_value(), !Loser(position)) << Describe(position);
    if (!move) continue;
    EXPECT_TRUE(Listed(position, *move));
    MoveList moves;
    GenerateMoves(position, moves);
    const bool canCapture =
        std::any_of(moves.begin(), moves.end(), [](const Move& m) { return m.IsCapture(); });
    EXPECT_EQ(move->IsCapture(), canCapture) << Describe(position);
  }
}

TEST_P(LevelsOn, EveryLevelPlaysALegalMoveAndNoneWhenLost) {
  const std::vector<Position> played = PlayedPositions(GetParam(), 3, 40, 11);
  for (Level level : {Level::kEasy, Level::kMedium, Level::kHard, Level::kPerfect}) {
    Computer computer(level, 3, 12);
    SearchLimits limits;
    limits.nodes = 500;
    for (std::size_t i = 0; i < played.size(); i += 3) {
      const std::optional<Move> move = computer.Choose(played[i], {}, limits);
      ASSERT_EQ(move.has_value(), !Loser(played[i])) << LevelName(level);
      if (move) {
        EXPECT_TRUE(Listed(played[i], *move)) << LevelName(level);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, LevelsOn, ::testing::ValuesIn(LocalVariants()),
                         [](const auto& param) { return NameOf(param.param); });

// How often each move comes out of `draws` choices.
template <class Choose>
std::map<std::pair<int, int>, int> Tally(int draws, Choose&& choose) {
  std::map<std::pair<int, int>, int> seen;
  for (int i = 0; i < draws; ++i) {
    const Move move = choose();
    ++seen[{move.from, move.direction}];
  }
  return seen;
}

constexpr Variant kWholeBoard{RuleSet::kSixteen, 0, kNear, Captures::kChain};

struct OddsCase {
  const char* name;
  std::vector<int> near, far;
  int candidates;  // the captures when there are any, else all moves
};
void PrintTo(const OddsCase& c, std::ostream* os) {
  *os << c.name;
}

class EasyOdds : public ::testing::TestWithParam<OddsCase> {};

// Each candidate comes out within five standard deviations of its even share, and nothing else
// comes out at all.
TEST_P(EasyOdds, EveryCandidateAlike) {
  const OddsCase& c = GetParam();
  const Position position = Compose(kWholeBoard, c.near, c.far);
  constexpr int kDraws = 6000;
  Random random(17);
  const auto seen = Tally(kDraws, [&] { return *EasyMove(position, random); });
  ASSERT_EQ(static_cast<int>(seen.size()), c.candidates);
  const double share = static_cast<double>(kDraws) / c.candidates;
  const double sigma = std::sqrt(share * (1 - 1.0 / c.candidates));
  for (const auto& [move, count] : seen) EXPECT_NEAR(count, share, 5 * sigma);
}

INSTANTIATE_TEST_SUITE_P(
    Composed, EasyOdds,
    ::testing::Values(
        // 1 has two moves and 9 eight: the scene's list holds 9 eight times, so all ten alike.
        OddsCase{"StepsOfTwoPiecesWithDifferentCounts", {1, 9}, {37}, 10},
        // 9 captures 14 and 10; 13 captures 14 too (over to 15); the steps are never drawn.
        OddsCase{"CapturesOnly", {9, 13}, {14, 10, 37}, 3}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Easy, DrawsWithTheCallersGenerator) {
  // 9 captures 14 and 10, 13 captures 14: the first and the last capture in generation order.
  const Position position = Compose(kWholeBoard, {9, 13}, {14, 10, 37});
  const auto first = EasyMove(position, [](int) { return 0; });
  const auto last = EasyMove(position, [](int n) { return n - 1; });
  ASSERT_TRUE(first && last);
  EXPECT_EQ(first->from, 9);
  EXPECT_EQ(first->to, 19);
  EXPECT_EQ(last->from, 13);
  EXPECT_TRUE(last->IsCapture());
}

TEST(Easy, TheSameSeedDrawsTheSameMoves) {
  const Position start = StartPosition(kWholeBoard);
  Random a(99), b(99);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(EasyMove(start, a), EasyMove(start, b));
}

// A position where Medium's window holds moves of different scores, from random play.
std::optional<Position> SpreadPosition(Searcher& searcher) {
  for (const Position& p : PlayedPositions({RuleSet::kSixteen, 1, kNear, Captures::kChain}, 3, 40))
    if (!Loser(p)) {
      const auto scored = searcher.ScoreMoves(p, {}, kMediumDepth);
      int best = scored[0].score, worst = best;
      for (const ScoredMove& s : scored) best = std::max(best, s.score);
      for (const ScoredMove& s : scored)
        if (s.score >= best - kMediumMargin) worst = std::min(worst, s.score);
      if (best - worst >= 60) return p;
    }
  return std::nullopt;
}

TEST(Medium, DrawsOnlyNearBestMovesAndTheBetterOnesMoreOften) {
  Searcher searcher(14);
  const std::optional<Position> position = SpreadPosition(searcher);
  ASSERT_TRUE(position);
  std::map<std::pair<int, int>, int> score;
  int best = -kWinScore;
  for (const ScoredMove& s : searcher.ScoreMoves(*position, {}, kMediumDepth)) {
    score[{s.move.from, s.move.direction}] = s.score;
    best = std::max(best, s.score);
  }
  Computer medium(Level::kMedium, 23, 14);
  constexpr int kDraws = 400;
  const auto seen = Tally(kDraws, [&] { return *medium.Choose(*position, {}, SearchLimits{}); });
  // The average share of the moves at the best score against that of the window's worst.
  std::map<int, std::pair<int, int>> byScore;  // score: draws, moves
  for (const auto& [move, s] : score)
    if (s >= best - kMediumMargin) {
      auto& [draws, moves] = byScore[s];
      draws += seen.contains(move) ? seen.at(move) : 0;
      ++moves;
    }
  for (const auto& [move, count] : seen) EXPECT_GE(score.at(move), best - kMediumMargin);
  const auto share = [](const std::pair<int, int>& p) {
    return static_cast<double>(p.first) / p.second;
  };
  EXPECT_GT(share(byScore.rbegin()->second), 2 * share(byScore.begin()->second));
}

TEST(Levels, NamesReadBack) {
  for (Level level : {Level::kEasy, Level::kMedium, Level::kHard, Level::kPerfect})
    EXPECT_EQ(LevelNamed(LevelName(level)), level);
  EXPECT_EQ(LevelNamed("expert"), std::nullopt);
  EXPECT_EQ(LevelNamed(""), std::nullopt);
}

}  // namespace
}  // namespace tarn::rules::testing
