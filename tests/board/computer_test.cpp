// The computer: it always captures when it can (sixteen-pieces game and tiger), goats never
// capture, pieces are chosen with a weight of their number of moves, and the move comes about
// 2.3 s into the turn.
#include "match_fixture.h"

namespace tarn::testing {
namespace {

struct CaptureCase {
  const char* name;
  Position position;  // the far side is the computer and moves first
  int jumped;         // the near piece that must go
};

class ComputerCaptures : public MatchTest, public ::testing::WithParamInterface<CaptureCase> {};

void PrintTo(const CaptureCase& c, std::ostream* os) {
  *os << c.name;
}

TEST_P(ComputerCaptures, AlwaysTakesTheCapture) {
  const CaptureCase& c = GetParam();
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    engine.Seed(seed);
    Compose(c.position);
    Seconds(2.6);
    EXPECT_EQ(At(c.jumped), '.') << "seed " << seed;
  }
}

// The far side is the computer (and the tiger in the tiger-and-goat game) and moves first.
Position ComputerFirst(bool tigerGoat, int layout, std::vector<int> near, std::vector<int> far) {
  return {tigerGoat, layout, false, std::move(near), std::move(far), false, true};
}

INSTANTIATE_TEST_SUITE_P(
    Positions, ComputerCaptures,
    ::testing::Values(
        // Many plain moves, one capture (24 over 19 to 14).
        CaptureCase{"SixteenPieces", ComputerFirst(false, 0, {19, 1}, {24, 31, 36, 28, 33}), 19},
        // The far tiger on 29 jumps the goat on 24 to 19.
        CaptureCase{"Tiger", ComputerFirst(true, 1, {24, 7, 11}, {29}), 24}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(MatchTest, ComputerGoatsNeverCapture) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    engine.Seed(seed);
    // The goat on 24 stands next to the near tiger on 19, with 14 free behind it.
    Compose({true, 1, true, {19}, {24}, false, true});
    Seconds(2.6);
    EXPECT_EQ(At(19), 'o') << "seed " << seed;
    EXPECT_EQ(At(24), '.') << "seed " << seed;
    int goats = 0;
    for (int k : {23, 25, 29}) goats += At(k) == '*';
    EXPECT_EQ(goats, 1) << "seed " << seed;
  }
}

TEST_F(MatchTest, ComputerSelectsAtAboutOneThirdAndMovesAtAboutTwoThirdSeconds) {
  Compose({false, 1, true, {7}, {27}, false, true});
  Seconds(1.25);
  EXPECT_FALSE(opp()->goVertexFrom);
  Seconds(0.1);
  EXPECT_EQ(opp()->goVertexFrom.get(), Vertex(27));
  EXPECT_EQ(At(27), '*');
  Seconds(0.9);  // 2.25 s
  EXPECT_EQ(At(27), '*');
  Seconds(0.1);
  EXPECT_EQ(At(27), '.');
}

TEST_F(MatchTest, ComputerPicksAPieceWithWeightOfItsMoves) {
  // 27 has three free neighbours; 31 has one (30): 25 and 26 are near pieces with nothing
  // free behind them, so there is no capture.
  Compose({false, 1, true, {25, 26, 19, 21}, {27, 31}, false, true});
  opp()->fMaxTimeToChaal = 1e6;  // the trials repeat one turn for longer than its 15 s
  int withThree = 0;
  constexpr int kTrials = 400;
  for (int trial = 0; trial < kTrials; ++trial) {
    Seconds(1.35);
    ASSERT_TRUE(opp()->goVertexFrom) << "trial " << trial;
    withThree += opp()->goVertexFrom.get() == Vertex(27);
    // The same turn again, before the move.
    opp()->StopAllCoroutines();
    opp()->StartCoroutine(opp()->AIChaalForNormalMode());
  }
  // 3/4 expected: 300 of 400, with four standard deviations (about 35) of room.
  EXPECT_NEAR(withThree, 300, 35);
}

TEST_F(MatchTest, CollectMovesWeighsEachLegalMove) {
  Compose({false, 0, true, {19}, {24, 36}, false, true});
  std::vector<Ref<GameObject>> kills;
  const auto moves = opp()->CollectMoves(true, &kills);
  EXPECT_EQ(Numbers(kills), std::vector<int>{24});
  int from24 = 0;
  for (const auto& v : moves) from24 += v.get() == Vertex(24);
  EXPECT_EQ(from24, 4);              // t 29, r 25, l 23, and the jump over 19 to 14
  EXPECT_EQ(moves.size(), 4u + 3u);  // 36: l 35, r 37, b 33
}

}  // namespace
}  // namespace tarn::testing
