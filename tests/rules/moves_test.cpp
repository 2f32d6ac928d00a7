// Legal moves of composed positions: steps, captures, the local chain and its direction order,
// online captures that end the turn, the layouts' hidden points, the tiger and the goats; the
// count at once against the generated list; the one-direction move; the end of a match.
#include <gtest/gtest.h>

#include "rules/names.h"
#include "variants.h"

namespace tarn::rules::testing {
namespace {

// A move as text: "15" a step to 15; "19 x14" a capture landing on 19 over 14; "19>29 x14 x24"
// a chain from the first landing 19 to 29 over 14 and 24.
std::string Text(const Move& move) {
  // The `to` field is the first landing and `landing` the last, so a chain shows when they differ.
  // Points between them are left out: the jumps 9, 19, 29, 31 read "19>31 x14 x24 x30". The
  // captured points are a set, so the x list says which pieces went, not the order of the jumps.
  std::string text = std::to_string(move.to);
  if (move.landing != move.to) text += ">" + std::to_string(move.landing);
  ForEachPoint(move.captured, [&](int k) { text += " x" + std::to_string(k); });
  return text;
}

// Generates the moves of the whole side to move and keeps those of one piece, without sorting, so
// the generator's own order reaches the comparison. A blocked piece gives an empty list.
std::vector<std::string> MovesFrom(const Position& position, int from) {
  MoveList moves;
  GenerateMoves(position, moves);
  std::vector<std::string> found;
  for (const Move& m : moves)
    if (m.from == from) found.push_back(Text(m));
  return found;
}

struct MoveCase {
  // Also becomes the test's name through the generator lambda, so it must be unique and hold only
  // characters GoogleTest accepts in a name.
  const char* name;
  Variant variant;
  std::vector<int> near, far;
  int from;                        // a near piece; the near side moves
  std::vector<std::string> moves;  // in direction order
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os) {
  *os << c.name;
}

class Moves : public ::testing::TestWithParam<MoveCase> {};

// Compares whole lists, so a missing move, an extra one and a wrong order all fail.
TEST_P(Moves, OfThePieceInDirectionOrder) {
  const MoveCase& c = GetParam();
  EXPECT_EQ(MovesFrom(Compose(c.variant, c.near, c.far), c.from), c.moves);
}

// The digit in each name is the layout. Local variants let a capture chain on, while the online
// one stops after a single jump; in tiger and goat the third field is the tiger's side.
constexpr Variant kLocal0{RuleSet::kSixteen, 0, kNear, Captures::kChain};
constexpr Variant kOnline0{RuleSet::kSixteen, 0, kNear, Captures::kEndTurn};
constexpr Variant kLocal1{RuleSet::kSixteen, 1, kNear, Captures::kChain};
constexpr Variant kLocal2{RuleSet::kSixteen, 2, kNear, Captures::kChain};
constexpr Variant kNearTiger0{RuleSet::kTigerGoat, 0, kNear, Captures::kChain};
constexpr Variant kFarTiger0{RuleSet::kTigerGoat, 0, kFar, Captures::kChain};
constexpr Variant kNearTiger1{RuleSet::kTigerGoat, 1, kNear, Captures::kChain};

// Directions run clockwise from straight up: on an open layout 0 the neighbours of 9 are 14, 15,
// 10, 6, 5, 4, 8, 13. In ChainTurnsCorners the piece jumps from 7 over 12 to 17, where it could
// take 23 up and to the right or 18 to the right; the diagonal comes earlier in the order, so it
// lands on 29 and 18 survives. In GridCannotCaptureIntoAHiddenPoint the point beyond 9 is 5, which
// layout 1 leaves out. In GoatNeverCaptures 24 is empty behind the tiger on 19, so only the goat's
// rule forbids the jump.
INSTANTIATE_TEST_SUITE_P(
    Composed, Moves,
    ::testing::Values(
        MoveCase{"CaptureToTheEmptyPointBeyond",
                 kLocal0,
                 {9},
                 {14, 37},
                 9,
                 {"19 x14", "15", "10", "6", "5", "4", "8", "13"}},
        MoveCase{"NoCaptureWhenThePointBeyondIsTaken",
                 kLocal0,
                 {9, 4, 5, 6, 8, 10, 13, 15},
                 {14, 19},
                 9,
                 {}},
        MoveCase{"NoCaptureOverOwnPiece", kLocal0, {9, 14, 4, 5, 6, 8, 10, 13}, {37}, 9, {"15"}},
        MoveCase{"TriangleStepSpansTwoColumns", kLocal0, {2}, {37}, 2, {"5", "3", "1"}},
        MoveCase{"LocalCaptureChainsOn",
                 kLocal0,
                 {9, 1},
                 {14, 24, 37},
                 9,
                 {"19>29 x14 x24", "15", "10", "6", "5", "4", "8", "13"}},
        // From 19 both t (over 24) and r (over 20) capture: the chain takes t.
        MoveCase{"ChainTakesTheFirstDirection",
                 kLocal0,
                 {9, 4, 5, 6, 8, 10, 13, 15},
                 {14, 24, 20, 37},
                 9,
                 {"19>29 x14 x24"}},
        MoveCase{"ChainTurnsCorners",
                 kLocal0,
                 {7, 1},
                 {12, 23, 18, 37},
                 7,
                 {"17>29 x12 x23", "13", "8"}},
        MoveCase{"OnlineCaptureEndsTheTurn",
                 kOnline0,
                 {9, 4, 5, 6, 8, 10, 13, 15},
                 {14, 24, 20, 37},
                 9,
                 {"19 x14"}},
        MoveCase{
            "GridHasNothingBelowItsEdge", kLocal1, {9}, {31}, 9, {"14", "15", "10", "8", "13"}},
        MoveCase{
            "GridCannotCaptureIntoAHiddenPoint", kLocal1, {14}, {9, 31}, 14, {"19", "15", "13"}},
        MoveCase{"TrianglesCaptureThroughTheCentre",
                 kLocal2,
                 {13},
                 {19, 31},
                 13,
                 {"25 x19", "14", "9", "8", "7"}},
        MoveCase{"TrianglesHaveNoSideStepAtTheCentre",
                 kLocal2,
                 {19},
                 {31},
                 19,
                 {"24", "25", "15", "14", "13", "23"}},
        MoveCase{"TigerCapturesGoats",
                 kNearTiger0,
                 {19},
                 {24, 14},
                 19,
                 {"29 x24", "25", "20", "15", "9 x14", "13", "18", "23"}},
        MoveCase{"TigerChainsLocally",
                 kNearTiger0,
                 {9},
                 {14, 24, 30},
                 9,
                 {"19>31 x14 x24 x30", "15", "10", "6", "5", "4", "8", "13"}},
        MoveCase{"GoatNeverCaptures", kFarTiger0, {14, 9}, {19}, 14, {"15", "13"}},
        MoveCase{"TigerCannotJumpTwoGoatsInARow",
                 kNearTiger1,
                 {19},
                 {24, 29},
                 19,
                 {"25", "20", "15", "14", "13", "18", "23"}}),
    [](const auto& param) { return std::string(param.param.name); });

class PlayedMoves : public ::testing::TestWithParam<Variant> {};

// CountMoves has to agree with the generated list, since other code may use the number without
// building the moves.
TEST_P(PlayedMoves, CountAtOnceMatchesTheListInItsOrder) {
  for (const Position& position : PlayedPositions(GetParam(), 6, 60)) {
    MoveList moves;
    GenerateMoves(position, moves);
    ASSERT_EQ(CountMoves(position), moves.size) << Describe(position);
    // Starts at the second move, so lists of none or one pass without a comparison.
    for (int i = 1; i < moves.size; ++i) {
      const Move &a = moves.moves[i - 1], &b = moves.moves[i];
      // The order is strict: by starting point, then by direction. An equal pair fails too, so
      // this also shows that a piece has at most one move in each direction, a chain counting as
      // one.
      ASSERT_TRUE(a.from < b.from || (a.from == b.from && a.direction < b.direction))
          << Describe(position);
    }
  }
}

// Asks for every point and direction, including empty points and the waiting side's pieces, where
// both answers must be empty.
TEST_P(PlayedMoves, MoveInDirectionIsTheListedMoveThatWay) {
  for (const Position& position : PlayedPositions(GetParam(), 3, 60)) {
    MoveList moves;
    GenerateMoves(position, moves);
    for (int from = 1; from <= kPointCount; ++from)
      for (int d = 0; d < kDirectionCount; ++d) {
        // Stays empty when the list has no such move. At most one can match, because the list is
        // strictly ordered by point and direction, so overwriting loses nothing.
        std::optional<Move> listed;
        for (const Move& m : moves)
          if (m.from == from && m.direction == d) listed = m;
        ASSERT_EQ(MoveInDirection(position, from, d), listed)
            << Describe(position) << ", from " << from << " direction " << d;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, PlayedMoves, ::testing::ValuesIn(AllVariants()),
                         [](const auto& param) { return NameOf(param.param); });

TEST(MoveInDirection, RefusesWhatIsNoMoveOfTheSideToMove) {
  const Position position = Compose(kLocal0, {9}, {14, 19});
  // Only the turn forbids this one: 5 is empty, so with the far side to move 14 could capture over
  // 9.
  EXPECT_FALSE(MoveInDirection(position, 14, kB));  // the far side's piece
  EXPECT_FALSE(MoveInDirection(position, 9, kT));   // the point beyond 14 is taken
  EXPECT_FALSE(MoveInDirection(position, 10, kT));  // no piece there
  // From here on the arguments are out of range: a direction past the last, then the points on
  // either side of 1 to 37. They must be refused, not used as table indexes.
  EXPECT_FALSE(MoveInDirection(position, 9, 8));
  EXPECT_FALSE(MoveInDirection(position, 0, kT));
  EXPECT_FALSE(MoveInDirection(position, 38, kT));
}

struct EndCase {
  const char* name;
  Variant variant;
  std::vector<int> near, far;
  Side toMove;
  // Empty while the match goes on.
  std::optional<Side> loser;
};
void PrintTo(const EndCase& c, std::ostream* os) {
  *os << c.name;
}

class EndOfMatch : public ::testing::TestWithParam<EndCase> {};

// Loser depends on whose turn it is: a side without a move loses only when it is to move, but a
// side without pieces has lost even while the other is to move.
TEST_P(EndOfMatch, LoserAtTheStartOfTheTurn) {
  const EndCase& c = GetParam();
  EXPECT_EQ(Loser(Compose(c.variant, c.near, c.far, c.toMove)), c.loser);
}

// The piece on 1 has two ways out, to 2 and to 4, with 3 and 9 behind them. All four must be taken
// to block it; with 3 empty the tiger jumps over 2 and is not trapped. The goats on 32 to 37 fill
// their triangle and the tiger holds its only exit, 29. The points beyond it are empty, but goats
// cannot capture, so they lose.
INSTANTIATE_TEST_SUITE_P(
    Composed, EndOfMatch,
    ::testing::Values(
        EndCase{"GoesOn", kLocal0, {9}, {37}, kNear, std::nullopt},
        EndCase{"NearHasNoPieceLeft", kLocal0, {}, {37}, kFar, kNear},
        EndCase{"FarHasNoPieceLeft", kLocal0, {9}, {}, kFar, kFar},
        EndCase{"BlockedSideToMoveLoses", kLocal0, {1}, {2, 3, 4, 9}, kNear, kNear},
        EndCase{"BlockedSideWaitingHasNotLost", kLocal0, {1}, {2, 3, 4, 9}, kFar, std::nullopt},
        EndCase{"TrappedTigerLoses", kNearTiger0, {1}, {2, 3, 4, 9}, kNear, kNear},
        EndCase{
            "TigerThatCanCaptureIsNotTrapped", kNearTiger0, {1}, {2, 4, 9}, kNear, std::nullopt},
        EndCase{"GoatsWithoutAStepLose", kNearTiger0, {29}, {32, 33, 34, 35, 36, 37}, kFar, kFar},
        EndCase{"TigerAteEveryGoat", kNearTiger0, {19}, {}, kFar, kFar}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tarn::rules::testing
