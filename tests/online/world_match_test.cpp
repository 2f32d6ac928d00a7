// A world match played to its end: two players meet in a random room, the host starts, and the
// moves, a capture without its local chain, the end and the results are the same on both boards.
#include "online_steps.h"

namespace tarn::testing {
namespace {

// The match is composed on both boards, which the server's referee cannot see: its moves are
// played without it.
class WorldMatch : public OnlineMatch {
 protected:
  WorldMatch() : OnlineMatch(Refereeing::kOff) {}
};

using RefereedMatch = OnlineMatch;

// A whole match from the real start through the server's referee: on the triangles the first
// mover is shut in after six moves, and both devices end it; the referee refuses nothing.
TEST_F(RefereedMatch, SixMovesOnTheTrianglesShutTheFirstMoverIn) {
  a = std::make_unique<Player>("alice", Options(31));
  b = std::make_unique<Player>("bob", Options(32));
  ASSERT_NO_FATAL_FAILURE(MeetInFriendRoomOnTheTriangles());
  ShutTheFirstMoverIn();
}

TEST_F(WorldMatch, PlayedToTheEndTheBoardsAgreeAfterEveryMove) {
  // Through the main menu, which keeps the coin balance: the match must not change it.
  a = std::make_unique<Player>("alice", Options(11, "MainMenu"));
  b = std::make_unique<Player>("bob", Options(12, "MainMenu"));
  for (Player* p : {a.get(), b.get()})
    ASSERT_TRUE(
        p->Run("frames 3\n"
               "expect stored Coins \"700\"\n"
               "tap m_PrivacyOkButton\n"
               "type avatarNickNameScript/m_PlayerInput \"" +
               p->name() +
               "\"\n"
               "tap avatarNickNameScript/m_CloseButton\n"
               "tap m_OnLineButton\n"
               "until scene OnLineModeScene within 2\n"
               "frames 1\n"))
        << Logs();
  MeetAndStart(/*nameInLobby=*/false);
  Player* first = FirstMover();
  ASSERT_NE(first, nullptr) << Logs();
  Player& second = first == a.get() ? *b : *a;

  // On the first mover's board: its pieces 14 (staying) and 13 (to 28), the other side's 29 (to
  // 19) and 30 (to 25); the points are on every layout.
  Compose(*first, second, {{14, 14}, {13, 28}, {29, 19}, {30, 25}});
  ExpectBoards(*first, second, {{14, 'N'}, {28, 'N'}, {19, 'F'}, {25, 'F'}});

  // A capture; from 24 a local match would go on over 25 to 26, which an online one never does.
  ASSERT_TRUE(first->Run("expect not scale " + Point(26) + " 0 0 0\n"))
      << "the host's layout has no point 26";
  Move(*first, 14, 14, 24);
  ExpectBoards(*first, second, {{24, 'N'}, {28, 'N'}, {25, 'F'}});
  // A local chain goes on half a second after the capture, before the turn passes: once the
  // other side's turn has begun, the boards are still as they were.
  ASSERT_TRUE(second.Run("until active youPlayer/m_Arrow within 5\n")) << Logs();
  ExpectBoards(*first, second, {{24, 'N'}, {28, 'N'}, {25, 'F'}});

  // The second mover's plain move, on its own board (25 there is 13).
  Move(second, 13, 38 - 30, 9);
  ExpectBoards(*first, second, {{24, 'N'}, {28, 'N'}, {29, 'F'}});

  // The last piece is taken: the first mover wins on both devices.
  Move(*first, 28, 13, 30);
  ExpectBoards(*first, second, {{24, 'N'}, {30, 'N'}});
  ASSERT_TRUE(
      first->Run("until active podiumScreen within 5\n"
                 "expect text podiumScreen/lbl_Winner \"Winner\"\n"
                 "expect text podiumScreen/lbl_MsgWinner \"You won the match.\"\n"
                 "expect active podiumScreen/m_OnLineHomeButton\n"
                 "expect inactive podiumScreen/m_HomeButton\n"
                 "expect inactive podiumScreen/m_ReplayButton\n"))
      << Logs();
  ASSERT_TRUE(
      second.Run("until active podiumScreen within 5\n"
                 "expect text podiumScreen/lbl_Winner \"try again\"\n"
                 "expect text podiumScreen/lbl_MsgWinner \"Better luck next time!\"\n"))
      << Logs();

  for (Player* p : {first, &second}) EXPECT_TRUE(p->Run("expect stored Coins \"700\"\n")) << Logs();

  // The other device goes away after the results are open: no opponent-left banner.
  second.Kill();
  ASSERT_TRUE(
      first->Run("wait 2\n"
                 "expect inactive oppPlayer/LeaveFromGameBg\n"
                 "expect text podiumScreen/lbl_Winner \"Winner\"\n"
                 "tap m_OnLineHomeButton\n"
                 "until scene OnLineModeScene within 2\n"))
      << Logs();
}

// The clock and level chosen for matches on the device are not the online match's: a turn still
// has 15 s, and there is neither hint nor undo.
TEST_F(RefereedMatch, AClockChosenOnTheDeviceLeavesOnlineTurnsAtFifteenSeconds) {
  a = std::make_unique<Player>("alice", Options(11, "MainMenu"));
  b = std::make_unique<Player>("bob", Options(12, "MainMenu"));
  for (Player* p : {a.get(), b.get()})
    ASSERT_TRUE(
        p->Run("frames 3\n"
               "tap m_PrivacyOkButton\n"
               "type avatarNickNameScript/m_PlayerInput \"" +
               p->name() +
               "\"\n"
               "tap avatarNickNameScript/m_CloseButton\n"
               "wait 2.5\n"
               "tap m_PlayWithComp\n"
               "frames 2\n"
               "tap m_ClockButtons_2\n"
               "tap m_LevelButtons_3\n"
               "expect stored TURN_CLOCK \"60\"\n"
               "tap m_ModeScreen/m_BackButton\n"
               "until scene MainMenu within 2\n"
               "until active HouseAdInterstitial within 5\n"
               "tap HouseAdClose\n"
               "tap m_OnLineButton\n"
               "until scene OnLineModeScene within 2\n"
               "frames 1\n"))
        << Logs();
  MeetAndStart(/*nameInLobby=*/false);
  Player* first = FirstMover();
  ASSERT_NE(first, nullptr) << Logs();
  EXPECT_TRUE(
      first->Run("until active youPlayer/spr_TimerBg within 5\n"
                 "expect text youPlayer/lbl_TimerCount \"15\"\n"
                 "expect inactive m_HintButton\n"
                 "expect inactive m_UndoButton\n"))
      << Logs();
}

}  // namespace
}  // namespace tarn::testing
