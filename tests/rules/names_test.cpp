// Point names both ways, positions from names, and the half turn between two devices: names,
// positions, and a move sent by one device and replayed by the other.
#include <gtest/gtest.h>

#include "rules/half_turn.h"
#include "rules/names.h"
#include "variants.h"

namespace tarn::rules::testing {
namespace {

// The two numbers of a name add up to 38, and the half turn takes k to 38 - k. So 12 is
// "Vertex_12-26" and its turned point 26 is "Vertex_26-12", while the centre, 19, keeps its name.
TEST(PointNames, EveryPointRoundTripsAndReadsAsItsTurnedPointFromTheOtherEnd) {
  EXPECT_EQ(PointName(12), "Vertex_12-26");
  for (int k = 1; k <= kPointCount; ++k) {
    EXPECT_EQ(PointNamed(PointName(k)), k);
    // The other device swaps the two numbers: the name of the turned point.
    const std::string other = "Vertex_" + std::to_string(HalfTurn(k)) + "-" + std::to_string(k);
    EXPECT_EQ(PointName(HalfTurn(k)), other);
  }
  // The bits are given out of order on purpose: the names come back by rising point number.
  EXPECT_EQ(PointNames(Bit(19) | Bit(2) | Bit(37)),
            (std::vector<std::string>{"Vertex_2-36", "Vertex_19-19", "Vertex_37-1"}));
}

// A name must match exactly, with no other spelling of a valid point let through. "Vertex_12-25"
// fails because its numbers do not add up to 38, "Vertex_0-38" because they do but 0 is no point,
// and the long number must be refused without overflowing into a valid one.
TEST(PointNames, AnythingElseIsNoPoint) {
  for (const char* name :
       {"", "Vertex_", "Vertex_12", "Vertex_12-", "Vertex_12-25", "Vertex_0-38", "Vertex_38-0",
        "vertex_12-26", "Vertex_012-26", "Vertex_12-026", "Vertex_12-26 ", " Vertex_12-26",
        "Vertex_+12-26", "Vertex_12-26-1", "Line_12", "Vertex_99999999999-1"})
    EXPECT_EQ(PointNamed(name), std::nullopt) << '"' << name << '"';
}

struct BadNames {
  const char* name;
  Variant variant;
  std::vector<std::string> near, far;
  // The full text expected, so rewording a message in PositionFromNames means changing it here
  // too.
  std::string error;
};
void PrintTo(const BadNames& c, std::ostream* os) {
  *os << c.name;
}

class PositionNames : public ::testing::TestWithParam<BadNames> {};

// A refusal leaves the position empty and puts the reason in `error`; both halves are checked.
TEST_P(PositionNames, RefusedWithTheReason) {
  const BadNames& c = GetParam();
  const NamedPosition named = PositionFromNames(c.variant, c.near, c.far, kNear);
  EXPECT_FALSE(named.position);
  EXPECT_EQ(named.error, c.error);
}

// The two-tiger case needs layout 0, because Vertex_2-36 is not in play in layout 1 and would
// itself be a reason to refuse.
constexpr Variant kSixteen1{RuleSet::kSixteen, 1};
constexpr Variant kTiger0{RuleSet::kTigerGoat, 0, kNear};

INSTANTIATE_TEST_SUITE_P(
    Refusals, PositionNames,
    ::testing::Values(BadNames{"UnknownName",
                               kSixteen1,
                               {"Vertex_9-29", "Vertex_9"},
                               {},
                               "no such point: \"Vertex_9\""},
                      BadNames{"HiddenPoint",
                               kSixteen1,
                               {"Vertex_2-36"},
                               {},
                               "Vertex_2-36 is not in play in layout 1"},
                      BadNames{"TwiceOnOneSide",
                               kSixteen1,
                               {"Vertex_9-29", "Vertex_9-29"},
                               {},
                               "Vertex_9-29 holds two pieces"},
                      BadNames{"OnBothSides",
                               kSixteen1,
                               {"Vertex_9-29"},
                               {"Vertex_9-29"},
                               "Vertex_9-29 holds two pieces"},
                      BadNames{"TwoTigers",
                               kTiger0,
                               {"Vertex_2-36", "Vertex_9-29"},
                               {},
                               "the near side has more pieces than it starts with"},
                      BadNames{
                          "NoSuchLayout", {RuleSet::kSixteen, 3}, {}, {}, "no such layout: 3"}),
    [](const auto& param) { return std::string(param.param.name); });

class PlayedNames : public ::testing::TestWithParam<Variant> {};

// The variant and the side to move are passed along separately, as the names carry only the
// points. The half turn swaps the sides as well as the points, so the turned near pieces are the
// far ones moved to 38 - k, and turning twice must restore the position.
TEST_P(PlayedNames, PositionsRoundTripThroughNamesAndTheHalfTurn) {
  for (const Position& position : PlayedPositions(GetParam(), 3, 40)) {
    const NamedPosition named =
        PositionFromNames(position.variant, PointNames(position.pieces[kNear]),
                          PointNames(position.pieces[kFar]), position.toMove);
    ASSERT_TRUE(named.position) << named.error;
    EXPECT_EQ(*named.position, position);
    const Position turned = HalfTurn(position);
    // Compares the stored hash with one computed afresh, so a half turn that left the old hash in
    // place would fail.
    EXPECT_EQ(turned.hash, HashOf(turned));
    EXPECT_EQ(turned.pieces[kNear], HalfTurnPoints(position.pieces[kFar]));
    EXPECT_EQ(HalfTurn(turned), position);
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, PlayedNames, ::testing::ValuesIn(AllVariants()),
                         [](const auto& param) { return NameOf(param.param); });

TEST(HalfTurn, StartPositionSeenFromTheOtherEndIsTheStartWithTheOtherSideToMove) {
  for (const Variant& variant : AllVariants()) {
    // The tiger changes sides because each device sees its own player as near: a near tiger at the
    // start is a far tiger from the other end.
    Position expected =
        StartPosition({variant.rules, variant.layout, Other(variant.tiger), variant.captures});
    expected.toMove = kFar;
    // The side to move was assigned directly, so the hash must be rebuilt to describe the changed
    // position.
    Rehash(expected);
    EXPECT_EQ(HalfTurn(StartPosition(variant)), expected) << NameOf(variant);
  }
}

// Online, device A sends (direction, from name, to name) as on its board; device B reads the
// names from the other end, turns the direction half a turn and replays the one move that way.
TEST(HalfTurn, OnlineMoveSentByOneDeviceIsReplayedByTheOther) {
  // Uses the online rule of one capture a turn, so a starting point and a direction settle the
  // whole move, with no chain to follow.
  for (int layout = 0; layout < kLayoutCount; ++layout)
    for (const Position& onA :
         PlayedPositions({RuleSet::kSixteen, layout, kNear, Captures::kEndTurn}, 3, 50)) {
      const Position onB = HalfTurn(onA);
      MoveList moves;
      GenerateMoves(onA, moves);
      for (const Move& move : moves) {
        const std::optional<int> from = PointNamed(PointName(move.from));
        const std::optional<int> to = PointNamed(PointName(move.to));
        ASSERT_TRUE(from && to);
        // Only the start and the direction drive the replay; the destination serves as a check
        // below. For example, 9 up over 14 to 19 on A becomes 29 down over 24 to 19 on B.
        const std::optional<Move> replayed =
            MoveInDirection(onB, HalfTurn(*from), Opposite(move.direction));
        // Stops here on a refusal, since the lines below dereference the move.
        ASSERT_TRUE(replayed) << Describe(onA) << ", " << *from << " to " << *to;
        EXPECT_EQ(replayed->to, HalfTurn(*to));
        EXPECT_EQ(*replayed, HalfTurn(move));
        Position afterA = onA, afterB = onB;
        MakeMove(afterA, move);
        MakeMove(afterB, *replayed);
        // Playing the move and then turning the board must equal turning first and playing the
        // replayed move, or the two devices would drift apart.
        EXPECT_EQ(HalfTurn(afterA), afterB);
      }
    }
}

}  // namespace
}  // namespace tarn::rules::testing
