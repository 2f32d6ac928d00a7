// Turns and captures: a tapped move, the chain of captures that follows a local capture, the
// turn report, a side that cannot move, the end of the match, and the two faults mended here
// (a time-out during a move, a stray tap during a chain).
#include "board/multiple_kill_script.h"
#include "match_fixture.h"

namespace tarn::testing {
namespace {

class Turns : public MatchTest {
 protected:
  // The chain position: 9 jumps 14 to 19, then 24 to 29 by itself.
  void ComposeChain() { Compose({false, 0, true, {9, 1}, {14, 24, 37}}); }
  std::string BannerText(int k) {
    GameObject* banner = PieceOn(Vertex(k))->gameObject()->FindChild("MultipleKill");
    return banner ? banner->GetComponent<MultipleKillScript>()->lbl_KillCount->text : "";
  }
};

TEST_F(Turns, LocalCaptureChainsByItselfAndReportsAfterTheLastLink) {
  ComposeChain();
  TapPiece(9);
  GameObject* piece = PieceOn(Vertex(9))->gameObject();
  TapPoint(19);
  // The piece belongs to its landing point at once, while it slides there.
  EXPECT_EQ(piece->parent(), Vertex(19));
  Seconds(0.2);
  EXPECT_EQ(At(14), '*');
  Seconds(0.1);  // 0.3 s: the jumped piece is gone
  EXPECT_EQ(At(14), '.');
  EXPECT_EQ(Played("KILL_SOUND"), 1);
  Seconds(0.15);  // 0.45 s: still on the first landing
  EXPECT_EQ(piece->parent(), Vertex(19));
  Seconds(0.1);  // 0.55 s: the second link has begun by itself
  EXPECT_EQ(piece->parent(), Vertex(29));
  Seconds(0.3);  // 0.85 s
  EXPECT_EQ(At(24), '.');
  EXPECT_TRUE(Turn(you()));
  EXPECT_FALSE(Turn(opp()));
  Seconds(0.3);  // 1.15 s: the chain found nothing more at 1 s and reported the turn
  EXPECT_FALSE(Turn(you()));
  EXPECT_TRUE(Turn(opp()));
  EXPECT_EQ(BannerText(29), "2 kills");
  EXPECT_EQ(opp()->iNoOfGotiLive(), 1);
  EXPECT_EQ(you()->lbl_Count->text, "2");
  Seconds(3.2);
  EXPECT_EQ(PieceOn(Vertex(29))->gameObject()->FindChild("MultipleKill"), nullptr);
}

TEST_F(Turns, ChainTakesDirectionsInKeyOrder) {
  // From 19 both t (over 24) and r (over 20) capture; t comes first.
  Compose({false, 0, true, {9}, {14, 24, 20, 37}});
  TapPiece(9);
  TapPoint(19);
  Seconds(1.3);
  EXPECT_EQ(At(29), 'o');
  EXPECT_EQ(At(20), '*');
  EXPECT_EQ(At(24), '.');
  EXPECT_TRUE(Turn(opp()));
}

TEST_F(Turns, SingleCaptureBannerSaysOneKill) {
  Compose({false, 0, true, {9}, {14, 37}});
  TapPiece(9);
  TapPoint(19);
  Seconds(0.7);
  EXPECT_EQ(BannerText(19), "1 kill");
  // The near side's banner rises 50 units; the far side's would drop and read upside down.
  Seconds(1.0);
  GameObject* banner = PieceOn(Vertex(19))->gameObject()->FindChild("MultipleKill");
  ASSERT_NE(banner, nullptr);
  EXPECT_NEAR(banner->transform.localPosition.y, 50, 0.5);
  EXPECT_NEAR(banner->transform.localScale.x, 1, 0.01);
}

TEST_F(Turns, FarSideBannerDropsUpsideDown) {
  Compose({false, 0, true, {1, 14}, {19}, false});
  TapPiece(19);
  TapPoint(9);
  Seconds(1.7);
  GameObject* banner = PieceOn(Vertex(9))->gameObject()->FindChild("MultipleKill");
  ASSERT_NE(banner, nullptr);
  EXPECT_NEAR(banner->transform.localPosition.y, -50, 0.5);
  EXPECT_NEAR(banner->transform.localScale.x, -1, 0.01);
  EXPECT_NEAR(banner->transform.localScale.y, -1, 0.01);
}

TEST_F(Turns, PlainMovePassesTheTurnAtOnce) {
  Compose({false, 0, true, {9}, {37}});
  TapPiece(9);
  TapPoint(14);
  EXPECT_EQ(At(14), 'o');
  GameObject* piece = PieceOn(Vertex(14))->gameObject();
  Frames(1);
  EXPECT_TRUE(Turn(opp()));
  // It slides to its resting place on the point in half a second.
  Seconds(0.4);
  EXPECT_GT(std::fabs(piece->transform.localPosition.y - 1), 1);
  Seconds(0.1);
  EXPECT_EQ(piece->transform.localPosition, (Vector3{1, 1, 1}));
  EXPECT_FALSE(Turn(you()));
  EXPECT_EQ(PieceOn(Vertex(14))->gameObject()->FindChild("MultipleKill"), nullptr);
}

TEST_F(Turns, TapsWithinAFifthOfASecondAreDropped) {
  Compose({false, 0, true, {9}, {37}});
  TapPiece(9);
  TapPoint(20);  // not a destination: ignored, and it locks taps for 0.2 s
  EXPECT_EQ(At(9), 'o');
  you()->TapOnVertex(Vertex(14));
  EXPECT_EQ(At(9), 'o');
  EXPECT_EQ(At(14), '.');
  Seconds(0.25);
  TapPoint(14);
  EXPECT_EQ(At(14), 'o');
}

TEST_F(Turns, MovablePiecesPulseUntilAMoveIsTapped) {
  Compose({false, 0, true, {9, 1}, {37}});
  auto* pulse = Vertex(9)->GetComponent<TweenScale>();
  ASSERT_NE(pulse, nullptr);
  EXPECT_TRUE(pulse->enabled());
  EXPECT_EQ(pulse->to, (Vector3{1.8f, 1.8f, 1.8f}));
  EXPECT_EQ(pulse->style, UITweener::Style::PingPong);
  EXPECT_FLOAT_EQ(pulse->duration, 1);
  // One entry per legal move: 9 has eight, 1 has two.
  EXPECT_EQ(you()->listActiveScledGoti.size(), 10u);
  TapPiece(9);
  TapPoint(14);
  EXPECT_FALSE(pulse->enabled());
  EXPECT_EQ(Vertex(9)->transform.localScale, (Vector3{1, 1, 1}));
}

TEST_F(Turns, GoatsPulseLessThanPiecesOfTheSixteenGame) {
  Compose({true, 0, false, {9}, {37}});
  auto* pulse = Vertex(9)->GetComponent<TweenScale>();
  ASSERT_NE(pulse, nullptr);
  EXPECT_EQ(pulse->to, (Vector3{1.3f, 1.3f, 1.3f}));
}

TEST_F(Turns, TrappedTigerLosesAboutASecondLater) {
  // The tiger on 2 has goats on 1, 3 and 5, and 9 behind 5 is taken.
  Compose({true, 0, true, {2}, {1, 3, 5, 9}});
  EXPECT_FALSE(Turn(you()));
  Seconds(0.9);
  EXPECT_FALSE(ResultsShowing());
  Seconds(0.3);
  ASSERT_TRUE(ResultsShowing());
  EXPECT_TRUE(opp()->isWinner);
  EXPECT_FALSE(you()->isWinner);
  EXPECT_EQ(you()->iNoOfGotiLive(), 0);
  EXPECT_EQ(At(2), 'o');  // the piece stays drawn
  EXPECT_FALSE(manager->m_PauseButton->gameObject()->activeSelf());
  EXPECT_EQ(Played("WINNING_SOUND"), 1);
}

TEST_F(Turns, ComputerWithoutAMoveLosesAfterItsThinkingTime) {
  Compose({true, 0, false, {35, 37, 33, 29}, {36}, false, true});
  EXPECT_TRUE(Turn(opp()));
  Seconds(2.2);
  EXPECT_FALSE(ResultsShowing());
  Seconds(0.2);
  ASSERT_TRUE(ResultsShowing());
  EXPECT_TRUE(you()->isWinner);
  EXPECT_EQ(Played("WINNING_SOUND"), 1);
}

TEST_F(Turns, LastCaptureEndsTheMatch) {
  Compose({false, 0, true, {9}, {14}});
  TapPiece(9);
  TapPoint(19);
  Seconds(0.6);
  EXPECT_TRUE(ResultsShowing());
  EXPECT_TRUE(you()->isWinner);
}

struct EndCase {
  std::vector<int> near, far;
  bool nearWins;
};

TEST_F(Turns, TheSideWithMoreLivePiecesWinsAndATieGoesToTheFarSide) {
  for (const EndCase& c :
       {EndCase{{9}, {}, true}, EndCase{{}, {9}, false}, EndCase{{}, {}, false}}) {
    Compose({false, 0, true, c.near, c.far});
    ASSERT_TRUE(ResultsShowing());
    EXPECT_EQ(you()->isWinner, c.nearWins);
    EXPECT_EQ(opp()->isWinner, !c.nearWins);
  }
}

// Mended: the timer stops once a move is accepted, so the time cannot run out while a move is
// carried out and the time-out cannot make a second move in the same turn.
TEST_F(Turns, TimeRunningOutDuringAChainMakesNoSecondMove) {
  ComposeChain();
  Seconds(14);
  TapPiece(9);
  TapPoint(19);  // the second link starts at about 14.6 s, the chain ends at about 15.1 s
  Seconds(1.5);
  EXPECT_EQ(BannerText(29), "2 kills");
  Seconds(1.5);
  EXPECT_EQ(At(29), 'o');
  EXPECT_EQ(At(1), 'o');  // the other near piece never moved
  EXPECT_FALSE(you()->m_TimeOutBg->activeSelf());
  EXPECT_TRUE(Turn(opp()));
  EXPECT_FALSE(Turn(you()));
}

TEST_F(Turns, TimeRunningOutJustAfterAPlainMoveMakesNoSecondMove) {
  Compose({false, 0, true, {9, 1}, {37}});
  // The destination tap falls in the frame of the timer's last tick.
  Seconds(14.9667);
  TapPiece(9);
  TapPoint(14);
  Seconds(2);
  EXPECT_EQ(At(14), 'o');
  EXPECT_EQ(At(1), 'o');
  EXPECT_TRUE(Turn(opp()));
}

// Mended: only an accepted move resets the capture count, so a tap on the board during a chain
// leaves the banner's count as it is.
TEST_F(Turns, StrayTapDuringAChainKeepsTheCount) {
  ComposeChain();
  TapPiece(9);
  TapPoint(19);
  Seconds(0.3);
  TapPoint(7);
  Seconds(1);
  EXPECT_EQ(BannerText(29), "2 kills");
}

TEST_F(Turns, OnlineCaptureEndsTheTurnWithoutAChain) {
  ComposeChain();
  Settings::isOnLineMode = true;  // no view is bound: the moves stay on this device
  TapPiece(9);
  TapPoint(19);
  Seconds(2.5);
  EXPECT_EQ(At(19), 'o');
  EXPECT_EQ(At(24), '*');
  EXPECT_EQ(PieceOn(Vertex(19))->gameObject()->FindChild("MultipleKill"), nullptr);
  EXPECT_TRUE(Turn(opp()));
}

}  // namespace
}  // namespace tarn::testing
