// The computer's levels, the clock and setting the match from a position, where a script cannot
// see: the stand-in for an online opponent stays Easy with 15 s whatever was chosen, stored
// values the game does not know read as the defaults, and a position set on the board is the
// position the rules read.
#include "match_fixture.h"
#include "profile/local_storage.h"
#include "rules/moves.h"
#include "rules/names.h"
#include "shell/constants.h"

namespace tarn::testing {
namespace {

using Levels = MatchTest;

TEST_F(Levels, TheOnlineFallbackKeepsEasyAndFifteenSeconds) {
  Settings::get().SetComputerLevel(rules::Level::kHard);
  Settings::get().SetTurnClock(60);
  Settings::isSetBotAI = true;
  LoadMatchScene(true);
  EXPECT_EQ(manager->computerLevel, rules::Level::kEasy);
  EXPECT_EQ(manager->computerSearch, nullptr);
  EXPECT_EQ(opp()->fMaxTimeToChaal, 15);
  EXPECT_EQ(you()->fMaxTimeToChaal, 15);
  EXPECT_FALSE(manager->m_HintButton->gameObject()->activeSelf());
  EXPECT_FALSE(manager->m_UndoButton->gameObject()->activeSelf());
}

TEST_F(Levels, UnknownStoredChoicesReadAsTheDefaults) {
  LocalStorage& store = LocalStorage::Instance();
  for (const char* level : {"", "impossible", "Hard"}) {
    store.SetString(Constants::COMPUTER_LEVEL, level);
    EXPECT_EQ(Settings::get().computerLevel(), rules::Level::kEasy) << level;
  }
  for (int seconds : {-1, 1, 14, 45, 1000}) {
    store.SetInt(Constants::TURN_CLOCK, seconds);
    EXPECT_EQ(Settings::get().turnClock(), 15) << seconds;
  }
  store.SetInt(Constants::TURN_CLOCK, 0);
  EXPECT_EQ(Settings::get().turnClock(), Settings::kNoTurnClock);
}

TEST_F(Levels, ThePositionSetIsThePositionTheRulesRead) {
  Compose({false, 1, true, {7, 8, 9}, {17, 18, 19, 27}, true, true});
  const rules::NamedPosition named = rules::PositionFromNames(
      manager->MatchVariant(), {"Vertex_13-25", "Vertex_23-15"}, {"Vertex_19-19"}, rules::kFar);
  ASSERT_TRUE(named.position) << named.error;
  PieceNames names{};
  names[13] = "alpha";
  manager->SetMatchPosition(*named.position, &names);
  EXPECT_EQ(manager->BoardPosition(rules::kFar), *named.position);
  EXPECT_EQ(manager->sideToMove, rules::kFar);
  EXPECT_EQ(PieceOn(Vertex(13))->gameObject()->name(), "alpha");
  EXPECT_EQ(PieceOn(Vertex(23))->gameObject()->name(), "23");  // unnamed: by its point
  Frames(1);
  EXPECT_TRUE(Turn(opp()));
  EXPECT_FALSE(Turn(you()));
  EXPECT_EQ(you()->iNoOfGotiLive(), 2);
  EXPECT_EQ(opp()->iNoOfGotiLive(), 1);
  // The computer's turn runs as ever: its move comes 2.3 s in.
  Seconds(2.2);
  EXPECT_EQ(manager->BoardPosition(rules::kFar), *named.position);
  Seconds(0.2);
  EXPECT_NE(manager->BoardPosition(rules::kFar), *named.position);
}

}  // namespace
}  // namespace tarn::testing
