// The far side replaying a move the other device sent: names and directions turned half a
// turn, a capture without a chain, anything the board does not offer ignored; and the far
// side's add-friend button.
#include "match_fixture.h"

namespace tarn::testing {
namespace {

class ReceivedMoves : public MatchTest {
 protected:
  ~ReceivedMoves() override { ui::UiSystem::Shared().CloseAllAlerts(); }
};

TEST_F(ReceivedMoves, AMoveIsReplayedTurnedHalfATurn) {
  // The other device moved its point 12 in direction t; here that is 26 moving b, to 21.
  Compose({false, 0, true, {1}, {26}, false});
  opp()->RPCHandale_PlayerChaalEnd(0, "Vertex_12-26", "Vertex_17-21");
  EXPECT_EQ(At(26), '.');
  EXPECT_EQ(At(21), '*');
  EXPECT_EQ(opp()->goKillerGoti.get(), PieceOn(Vertex(21))->gameObject());
  // The turn passes only when the turn-over call comes.
  Seconds(0.5);
  EXPECT_TRUE(Turn(opp()));
  opp()->RPCHandale_PlayerTurmEnd(true);
  Frames(2);
  EXPECT_TRUE(Turn(you()));
}

TEST_F(ReceivedMoves, ACaptureRemovesTheJumpedPieceAndDoesNotChain) {
  // 26 jumps the near piece on 21 to 16 (sent as 12 over 17 to 22); 11 could be jumped next.
  Compose({false, 0, true, {21, 11}, {26}, false});
  opp()->RPCHandale_PlayerChaalEnd(0, "Vertex_12-26", "Vertex_22-16");
  EXPECT_EQ(At(16), '*');
  Seconds(0.2);
  EXPECT_EQ(At(21), 'o');
  Seconds(0.1);
  EXPECT_EQ(At(21), '.');
  Seconds(1);
  EXPECT_EQ(At(16), '*');
  EXPECT_EQ(At(11), 'o');
  EXPECT_EQ(PieceOn(Vertex(16))->gameObject()->FindChild("MultipleKill"), nullptr);
}

struct BadMove {
  const char* name;
  int direction;
  const char* from;
  const char* to;
};

TEST_F(ReceivedMoves, WhatTheBoardDoesNotOfferIsIgnored) {
  for (const BadMove& m :
       {BadMove{"unknown point", 0, "Vertex_99-1", "Vertex_17-21"},
        BadMove{"not a point name", 0, "Line_12", "Vertex_17-21"},
        BadMove{"no piece there", 0, "Vertex_11-27", "Vertex_16-22"},
        BadMove{"not that direction's point", 0, "Vertex_12-26", "Vertex_18-20"},
        BadMove{"no such direction", 12, "Vertex_12-26", "Vertex_17-21"},
        BadMove{"a direction that turns into a real one", -1, "Vertex_12-26", "Vertex_17-21"}}) {
    Compose({false, 0, true, {1}, {26}, false});
    opp()->RPCHandale_PlayerChaalEnd(m.direction, m.from, m.to);
    Frames(1);
    EXPECT_EQ(At(26), '*') << m.name;
    EXPECT_EQ(At(21), '.') << m.name;
  }
}

TEST_F(ReceivedMoves, TheNearSideNeverReplays) {
  Compose({false, 0, true, {12}, {37}});
  you()->RPCHandale_PlayerChaalEnd(4, "Vertex_26-12", "Vertex_21-17");
  EXPECT_EQ(At(12), 'o');
  EXPECT_EQ(At(17), '.');
}

TEST_F(ReceivedMoves, AddFriendButtonShowsForStrangersAndShrinksAwayOnce) {
  Compose({false, 0, true, {1}, {37}});
  UIButton* button = opp()->m_AddFriendButton.get();
  ASSERT_NE(button, nullptr);
  const std::string stranger = "Mira" + std::to_string(engine.frameCount() + 100000);
  opp()->CheckAndShowAddFriendButton(stranger);
  EXPECT_TRUE(button->gameObject()->activeSelf());
  Frames(1);
  const int clicks = Played("BOTTON_TAP_SOUND");
  Tap(button->gameObject());
  EXPECT_EQ(Played("BOTTON_TAP_SOUND"), clicks + 1);
  const auto& friends = PlayerProfile::FriendsList();
  EXPECT_NE(std::find(friends.begin(), friends.end(), stranger), friends.end());
  EXPECT_FALSE(button->isEnabled());
  Seconds(0.6);
  EXPECT_EQ(button->transform().localScale, (Vector3{0, 0, 0}));
  // A friend already: no button.
  opp()->CheckAndShowAddFriendButton(stranger);
  EXPECT_FALSE(button->gameObject()->activeSelf());
}

}  // namespace
}  // namespace tarn::testing
