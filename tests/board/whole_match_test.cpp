// Whole matches of the computer against itself, in both rule sets and all layouts, on the
// virtual clock: every one ends, no side ever stands still, and the results agree with the
// board.
#include "match_fixture.h"

namespace tarn::testing {
namespace {

struct WholeCase {
  const char* name;
  scenes::MatchSetup setup;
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

INSTANTIATE_TEST_SUITE_P(RuleSetsAndLayouts, WholeMatch,
                         ::testing::Values(WholeCase{"SixteenWholeBoard", {false, true, 0}},
                                           WholeCase{"SixteenGrid", {false, true, 1}},
                                           WholeCase{"SixteenTriangles", {false, true, 2}},
                                           WholeCase{"TigerGoatWholeBoard", {true, true, 0}},
                                           WholeCase{"TigerGoatGrid", {true, false, 1}},
                                           WholeCase{"TigerGoatTriangles", {true, true, 2}}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tarn::testing
