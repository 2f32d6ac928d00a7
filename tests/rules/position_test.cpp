// Start positions, and make/unmake with the hash kept up to date on every move of played games.
#include <gtest/gtest.h>

#include "rules/names.h"
#include "variants.h"

namespace tarn::rules::testing {
namespace {

// Compares incrementally kept state with state worked out independently. Start positions are
// checked against point sets written out by hand, and moves from played positions are made and
// unmade in place against a saved copy. The last test reaches one position by two move orders,
// which must give the same hash.
struct StartCase {
  Variant variant;
  Bitboard near, far;
};

class Start : public ::testing::TestWithParam<StartCase> {};

TEST_P(Start, PiecesOnTheStartPointsNearToMove) {
  const StartCase& c = GetParam();
  const Position position = StartPosition(c.variant);
  EXPECT_EQ(position.pieces[kNear], c.near) << Describe(position);
  EXPECT_EQ(position.pieces[kFar], c.far) << Describe(position);
  EXPECT_EQ(position.toMove, kNear);
  // The stored hash must already be right here, since later moves update it rather than start
  // afresh.
  EXPECT_EQ(position.hash, HashOf(position));
}

constexpr Bitboard kTriangles = PointsOf({7, 8, 9, 10, 11, 13, 14, 15});

// The two sides' points pair up to 38: 1-16 with 22-37, and the lone tiger on 2 with 36 or on 9
// with 29.
INSTANTIATE_TEST_SUITE_P(
    Variants, Start,
    ::testing::Values(StartCase{{RuleSet::kSixteen, 0}, PointRange(1, 16), PointRange(22, 37)},
                      StartCase{{RuleSet::kSixteen, 1}, PointRange(7, 16), PointRange(22, 31)},
                      StartCase{{RuleSet::kSixteen, 2}, kTriangles, HalfTurnPoints(kTriangles)},
                      StartCase{{RuleSet::kTigerGoat, 0, kNear}, Bit(2), PointRange(22, 37)},
                      StartCase{{RuleSet::kTigerGoat, 0, kFar}, PointRange(1, 16), Bit(36)},
                      StartCase{{RuleSet::kTigerGoat, 1, kNear}, Bit(9), PointRange(22, 31)},
                      StartCase{{RuleSet::kTigerGoat, 2, kFar}, kTriangles, Bit(29)}),
    [](const auto& param) { return NameOf(param.param.variant); });

class MakeUnmake : public ::testing::TestWithParam<Variant> {};

TEST_P(MakeUnmake, EveryMoveIsTakenBackExactlyAndKeepsTheHash) {
  for (Position position : PlayedPositions(GetParam(), 4, 60)) {
    const Position before = position;
    MoveList moves;
    GenerateMoves(position, moves);
    for (const Move& move : moves) {
      MakeMove(position, move);
      ASSERT_EQ(position.hash, HashOf(position)) << Describe(before);
      ASSERT_EQ(position.toMove, Other(before.toMove));
      ASSERT_EQ(position.pieces[before.toMove] & Bit(move.landing), Bit(move.landing));
      // After the move toMove is the opponent, who must have lost exactly the captured set; with
      // nothing captured its pieces stay as they were.
      ASSERT_EQ(position.pieces[position.toMove], before.pieces[position.toMove] & ~move.captured);
      UnmakeMove(position, move);
      // Every move in the list was generated for this position, so the next one can only be tried
      // once this one is fully undone.
      ASSERT_EQ(position, before);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, MakeUnmake, ::testing::ValuesIn(AllVariants()),
                         [](const auto& param) { return NameOf(param.param); });

TEST(Hash, TellsTheSideToMoveAndFindsTranspositions) {
  const Variant variant{RuleSet::kSixteen, 0};
  Position a = StartPosition(variant), b = a;
  const auto play = [](Position& p, int from, int direction) {
    const std::optional<Move> move = MoveInDirection(p, from, direction);
    // A failed assertion returns from the lambda, so an empty move is never dereferenced.
    ASSERT_TRUE(move) << from << " " << direction;
    MakeMove(p, *move);
  };
  play(a, 12, kT);  // 12-17, 24-19, 16-21, 23-18
  play(a, 24, kB);
  play(a, 16, kT);
  play(a, 23, kB);
  // Each side swaps its own two moves, so the turns still alternate and near is to move again
  // after four.
  play(b, 16, kT);  // the same moves in another order
  play(b, 23, kB);
  play(b, 12, kT);
  play(b, 24, kB);
  EXPECT_EQ(a, b);
  Position other = a;
  // Setting the field directly leaves the stored hash stale, hence the recomputation below.
  other.toMove = kFar;
  EXPECT_NE(HashOf(other), a.hash);
}

}  // namespace
}  // namespace tarn::rules::testing
