// Whole matches of the computer against itself, in both rule sets and all layouts, on the
// virtual clock: every one ends, no side ever stands still, and the results agree with the
// board.
#include "match_fixture.h"

namespace tarn::testing {
namespace {

struct WholeCase {
  const char* name;
  scenes::MatchSetup setup;
  const char* description;  // what the demonstration's header says
};

void PrintTo(const WholeCase& c, std::ostream* os) {
  *os << c.name;
}

class WholeMatch : public MatchTest, public ::testing::WithParamInterface<WholeCase> {};

TEST_P(WholeMatch, EndsWithoutEverStandingStill) {
  constexpr int kLongestQuiet = 60 * 20;  // frames without a move: a turn lasts 2.3 s here
  constexpr int kLimit = 60 * 60 * 60;    // an hour of match time
  for (uint32_t seed : {3u, 8u}) {
    engine.Seed(seed);
    scenes::PrepareComputerMatchFlags();
    engine.StartScene("LudoInGame");
    Frames(1);
    InGameManagerScript* match = scenes::StartComputerMatch(GetParam().setup);
    ASSERT_NE(match, nullptr);
    manager = match;
    scenes::MoveLog log(*match);
    int frames = 0, quiet = 0;
    while (!scenes::MatchIsOver(*match) && frames < kLimit) {
      Frames(1);
      ++frames;
      quiet = log.Poll().empty() ? quiet + 1 : 0;
      ASSERT_LT(quiet, kLongestQuiet)
          << "seed " << seed << ": no move for 20 s after " << log.Moves() << " moves";
    }
    ASSERT_TRUE(scenes::MatchIsOver(*match)) << "seed " << seed;
    const int near = you()->iNoOfGotiLive(), far = opp()->iNoOfGotiLive();
    EXPECT_TRUE(near == 0 || far == 0) << "seed " << seed;
    EXPECT_EQ(you()->isWinner, near > far) << "seed " << seed;
    EXPECT_NE(you()->isWinner, opp()->isWinner);
    EXPECT_GT(log.Moves(), 0);
    const auto* row = manager->podiumScreen->arrRows[0].get();
    EXPECT_EQ(row->lbl_Name->text, you()->isWinner ? "Amber" : "Indigo");
  }
}

// The description names the pieces the match really starts with, layout by layout.
TEST_P(WholeMatch, TheDescriptionCountsThePiecesOnTheBoard) {
  scenes::PrepareComputerMatchFlags();
  engine.StartScene("LudoInGame");
  Frames(1);
  manager = scenes::StartComputerMatch(GetParam().setup);
  ASSERT_NE(manager, nullptr);
  const size_t near = you()->listGoti.size(), far = opp()->listGoti.size();
  const std::string described = scenes::DescribeMatch(GetParam().setup);
  EXPECT_EQ(described, GetParam().description);
  if (GetParam().setup.tigerGoat) {
    const size_t goats = GetParam().setup.nearIsTiger ? far : near;
    EXPECT_EQ(GetParam().setup.nearIsTiger ? near : far, 1u);
    EXPECT_NE(described.find(" " + std::to_string(goats) + " goats "), std::string::npos);
  } else {
    EXPECT_EQ(near, far);
    EXPECT_EQ(described.rfind(std::to_string(near) + " pieces a side ", 0), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    RuleSetsAndLayouts, WholeMatch,
    ::testing::Values(
        WholeCase{"SixteenWholeBoard", {false, true, 0}, "16 pieces a side on the whole board"},
        WholeCase{"SixteenGrid", {false, true, 1}, "10 pieces a side on the grid"},
        WholeCase{"SixteenTriangles", {false, true, 2}, "8 pieces a side on the two triangles"},
        WholeCase{
            "TigerGoatWholeBoard", {true, true, 0}, "a tiger against 16 goats on the whole board"},
        WholeCase{"TigerGoatGrid", {true, false, 1}, "a tiger against 10 goats on the grid"},
        WholeCase{
            "TigerGoatTriangles", {true, true, 2}, "a tiger against 8 goats on the two triangles"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tarn::testing
