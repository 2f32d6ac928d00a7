// Whole matches: the ends of a match (no move, repetition, the turn limit, a player with no
// answer), and the computer levels played against each other from both seats.
#include <gtest/gtest.h>

#include <map>

#include "rules/computer.h"
#include "rules/match_play.h"
#include "variants.h"

namespace tarn::rules::testing {
namespace {

constexpr Variant kSixteenOnTriangles{RuleSet::kSixteen, 2, kNear, Captures::kChain};

// A player that steps its one piece between two points.
ChooseMove Shuttle(int a, int b) {
  return [a, b](const Position& position, std::span<const std::uint64_t>) -> std::optional<Move> {
    MoveList moves;
    GenerateMoves(position, moves);
    for (const Move& m : moves)
      if ((m.from == a && m.to == b) || (m.from == b && m.to == a)) return m;
    return std::nullopt;
  };
}

// A player that steps where the match has been least often, the first such step on a tie; it
// never captures.
ChooseMove Wanderer(std::map<std::uint64_t, int>& visits) {
  return
      [&visits](const Position& position, std::span<const std::uint64_t>) -> std::optional<Move> {
        MoveList moves;
        GenerateMoves(position, moves);
        std::optional<Move> chosen;
        int fewest = 1 << 30;
        for (const Move& m : moves) {
          if (m.IsCapture()) continue;
          Position after = position;
          MakeMove(after, m);
          if (visits[after.hash] < fewest) {
            fewest = visits[after.hash];
            chosen = m;
          }
        }
        if (chosen) {
          Position after = position;
          MakeMove(after, *chosen);
          ++visits[after.hash];
        }
        return chosen;
      };
}

TEST(PlayMatch, ThePositionOnTheBoardTheThirdTimeDraws) {
  const MatchRecord record =
      PlayMatch(Compose(kSixteenOnTriangles, {7}, {31}), {Shuttle(7, 8), Shuttle(31, 30)});
  EXPECT_EQ(record.winner, std::nullopt);
  EXPECT_EQ(record.end, MatchEnd::kRepetition);
  EXPECT_EQ(record.turns, 8);  // the start comes back after four turns and again after eight
}

TEST(PlayMatch, TheTurnLimitDraws) {
  std::map<std::uint64_t, int> visits;
  const ChooseMove wanderer = Wanderer(visits);
  constexpr Variant kSixteenWholeBoard{RuleSet::kSixteen, 0, kNear, Captures::kChain};
  const MatchRecord record =
      PlayMatch(Compose(kSixteenWholeBoard, {1, 3}, {35, 37}), {wanderer, wanderer});
  EXPECT_EQ(record.winner, std::nullopt);
  EXPECT_EQ(record.end, MatchEnd::kTurnLimit);
  EXPECT_EQ(record.turns, kMaxTurns);
}

TEST(PlayMatch, ASideWithoutAMoveHasLostBeforeItPlays) {
  constexpr Variant kGrid{RuleSet::kSixteen, 1, kNear, Captures::kChain};
  const MatchRecord record =
      PlayMatch(Compose(kGrid, {7}, {8, 9, 12, 13, 17, 19}), {Shuttle(0, 0), Shuttle(0, 0)});
  EXPECT_EQ(record.winner, kFar);
  EXPECT_EQ(record.end, MatchEnd::kDecided);
  EXPECT_EQ(record.turns, 0);
}

TEST(PlayMatch, APlayerWithNoAnswerForfeits) {
  // The far side could move, but this player only knows a shuttle it cannot make.
  const MatchRecord record =
      PlayMatch(Compose(kSixteenOnTriangles, {7}, {31}), {Shuttle(7, 8), Shuttle(27, 28)});
  EXPECT_EQ(record.winner, kNear);
  EXPECT_EQ(record.turns, 1);
}

ChooseMove PlayedBy(Computer& computer, std::uint64_t nodes) {
  return [&computer, nodes](const Position& position, std::span<const std::uint64_t> history) {
    SearchLimits limits;
    limits.nodes = nodes;
    return computer.Choose(position, history, limits);
  };
}

// Hard takes on Easy from either seat, moving first or second, as either piece in tiger and
// goat: a handful of matches, each of which it must win.
TEST(PlayMatch, HardBeatsEasyFromEverySeat) {
  for (const Variant& base : {Variant{RuleSet::kSixteen, 2, kNear, Captures::kChain},
                              Variant{RuleSet::kTigerGoat, 2, kNear, Captures::kChain}})
    for (Side hardSide : {kNear, kFar})
      for (Side first : {kNear, kFar})
        for (Side tiger : {kNear, kFar}) {
          Variant variant = base;
          variant.tiger = tiger;
          Position start = StartPosition(variant);
          start.toMove = first;
          Rehash(start);
          Computer hard(Level::kHard, 1, 14), easy(Level::kEasy, 2 + tiger + 2 * first);
          std::array<ChooseMove, 2> players;
          players[hardSide] = PlayedBy(hard, 2000);
          players[Other(hardSide)] = PlayedBy(easy, 0);
          const MatchRecord record = PlayMatch(start, players);
          EXPECT_EQ(record.winner, hardSide) << NameOf(variant) << " first " << int{first};
        }
}

}  // namespace
}  // namespace tarn::rules::testing
