// The waiting room of a world room: nobody comes (the computer takes the seat, in the game's own
// time, and nobody can join the room any more), a host who leaves hands the room over, and a
// room left in the background.
#include "online_steps.h"

namespace tarn::testing {
namespace {

using WaitingRoom = OnlineMatch;

constexpr const char* kOpponentSeat = "onLineControllerScript/Opp_Parent";

bool GuestSeated(const Json& seat) {
  return HasChild(seat, "OnLinePlayer");
}

int Count(const BoardState& board, char side) {
  int n = 0;
  for (const auto& [k, s] : board) n += s == side;
  return n;
}

// The production countdown on the virtual clock: 51 s, the computer after about 38 s.
TEST_F(WaitingRoom, NobodyComesTheComputerTakesTheSeatAndTheRoomIsClosed) {
  Player::Options virtualClock = Options(31);
  virtualClock.realtime = false;
  a = std::make_unique<Player>("alice", virtualClock);
  ASSERT_TRUE(a->Run(EnterName("Alice") + PlayNow() +
                     "until active onLineControllerScript/m_TimerBg within 300\n"
                     "expect text onLineControllerScript/lbl_Timer \"50\"\n"
                     "wait 37.5\n"
                     "expect missing OppBotAIPlayer\n"
                     "expect text onLineControllerScript/lbl_Timer \"13\"\n"
                     "wait 0.7\n"
                     "expect exists onLineControllerScript/Opp_Parent/OppBotAIPlayer\n"
                     "expect text OppBotAIPlayer/lbl_Name \"AI\"\n"))
      << Logs();

  // While this device leaves for the computer match (its clock stands still here), a player
  // looking for a room does not get into this one: it makes its own and hosts it.
  b = std::make_unique<Player>("bob", Options(32));
  ASSERT_TRUE(b->Run(EnterName("Bob") + PlayNow() +
                     "until active onLineControllerScript/m_TimerBg within 10\n"
                     "wait 1\n"
                     "expect missing onLineControllerScript/Opp_Parent/OnLinePlayer\n"))
      << Logs();

  // 2 s after the computer came, a local match against it begins at once.
  ASSERT_TRUE(
      a->Run("wait 1.2\n"
             "expect exists onLineControllerScript/Opp_Parent/OppBotAIPlayer\n"
             "wait 1\n"
             "expect inactive onLineControllerScript\n"
             "expect inactive m_ModeScreen\n"
             "expect text oppPlayer/lbl_Name \"Computer\"\n"
             "expect text youPlayer/lbl_Name \"You\"\n"))
      << Logs();
  const BoardState board = ReadBoard(*a);
  EXPECT_GT(Count(board, 'N'), 1) << "the sixteen-pieces game, not the tiger";
  EXPECT_EQ(Count(board, 'N'), Count(board, 'F'));
  EXPECT_TRUE(a->Run("wait 3\nexpect not text oppPlayer/lbl_Count \"0\"\n")) << Logs();
}

// A world room of two at the end of the countdown, the host on the virtual clock: at 10 s left
// the room closes and neither device can go back; at 0 the match starts on both, or, when the
// guest has gone in those seconds, the host gets the time-out screen and its OK leads home.
class Countdown : public OnlineMatch {
 protected:
  void MeetAndWaitTo10s() {
    Player::Options virtualClock = Options(71);
    virtualClock.realtime = false;
    a = std::make_unique<Player>("alice", virtualClock);
    b = std::make_unique<Player>("bob", Options(72));
    ASSERT_TRUE(a->Run(EnterName("Alice") + PlayNow() +
                       "until active onLineControllerScript/m_TimerBg within 300\n"))
        << Logs();
    ASSERT_TRUE(b->Run(EnterName("Bob") + PlayNow() +
                       "until exists onLineControllerScript/Opp_Parent/OnLinePlayer within 10\n"))
        << Logs();
    // The host's clock stands still between its lines: it goes on a frame at a time until the
    // guest's arrival has reached it.
    ASSERT_TRUE(FrameByFrame(*a, kOpponentSeat, GuestSeated)) << Logs();
    ASSERT_TRUE(
        a->Run("expect exists onLineControllerScript/Opp_Parent/OnLinePlayer\n"
               "expect active onLineControllerScript/m_GoButton\n"
               "wait 41.5\n"
               "expect text onLineControllerScript/lbl_Timer \"9\"\n"
               "expect inactive onLineControllerScript/m_GoButton\n"
               "expect inactive onLineControllerScript/m_BackButton\n"))
        << Logs();
    ASSERT_TRUE(
        b->Run("until inactive onLineControllerScript/m_BackButton within 5\n"
               "expect inactive onLineControllerScript/m_GoButton\n"))
        << Logs();
  }
};

TEST_F(Countdown, AtZeroBothDevicesStartTheSameMatch) {
  MeetAndWaitTo10s();
  ASSERT_TRUE(
      a->Run("wait 10\n"
             "expect inactive onLineControllerScript\n"
             "wait 1.5\n"))
      << Logs();
  ASSERT_TRUE(b->Run("until inactive onLineControllerScript within 5\nwait 1.5\n")) << Logs();
  ASSERT_NE(FirstMover(), nullptr) << Logs();
  EXPECT_EQ(ReadBoard(*a), Mirrored(ReadBoard(*b)));
}

TEST_F(Countdown, AGuestGoneBeforeZeroLeavesTheHostTheTimeOutScreen) {
  MeetAndWaitTo10s();
  b->Kill();
  ASSERT_TRUE(FrameByFrame(*a, kOpponentSeat, [](const Json& seat) { return !GuestSeated(seat); }))
      << Logs();
  ASSERT_TRUE(
      a->Run("expect missing onLineControllerScript/Opp_Parent/OnLinePlayer\n"
             "wait 10\n"
             "expect active onLineControllerScript/m_TimeOutScreen\n"
             "expect inactive onLineControllerScript/m_BackButton\n"
             "tap m_TimeOutScreen/m_OkButton\n"
             "frames 2\n"
             "expect scene OnLineModeScene\n"))
      << Logs();
}

TEST_F(WaitingRoom, WhenTheHostLeavesTheGuestHostsWithAFullCountdown) {
  a = std::make_unique<Player>("alice", Options(41));
  b = std::make_unique<Player>("bob", Options(42));
  ASSERT_TRUE(a->Run(EnterName("Alice") + PlayNow() +
                     "until active onLineControllerScript/m_TimerBg within 10\n"))
      << Logs();
  ASSERT_TRUE(b->Run(EnterName("Bob") + PlayNow() +
                     "until exists onLineControllerScript/Opp_Parent/OnLinePlayer within 10\n"
                     "expect inactive onLineControllerScript/m_TimerBg\n"))
      << Logs();
  ASSERT_TRUE(
      a->Run("until active onLineControllerScript/m_BackButton within 10\n"
             "tap onLineControllerScript/m_BackButton\n"
             "until scene OnLineModeScene within 3\n"))
      << Logs();
  ASSERT_TRUE(
      b->Run("until active onLineControllerScript/m_TimerBg within 5\n"
             "until missing onLineControllerScript/Opp_Parent/OnLinePlayer within 3\n"))
      << Logs();
  EXPECT_GE(std::atoi(b->Text("onLineControllerScript/lbl_Timer").c_str()), 49) << Logs();
}

// The app goes to the background in a world room of two. Back at once, it is still in the room.
// Away longer than the room's keep-alive (90 s, a tenth of it here), the other player sees it go,
// and on its return it goes back to the lobby with no alert.
TEST_F(WaitingRoom, LeftInTheBackgroundPastItsKeepAliveItGoesBackToTheLobbyWithNoAlert) {
  a = std::make_unique<Player>("alice", ShortKeepAlive(Options(51)));
  b = std::make_unique<Player>("bob", ShortKeepAlive(Options(52)));
  ASSERT_TRUE(a->Run(EnterName("Alice") + PlayNow() +
                     "until active onLineControllerScript/m_TimerBg within 10\n"))
      << Logs();
  ASSERT_TRUE(b->Run(EnterName("Bob") + PlayNow() +
                     "until exists onLineControllerScript/Opp_Parent/OnLinePlayer within 10\n"))
      << Logs();
  ASSERT_TRUE(
      a->Run("until exists onLineControllerScript/Opp_Parent/OnLinePlayer within 5\n"
             "pause\n"
             "resume\n"
             "frames 5\n"
             "expect no-alert\n"
             "expect active onLineControllerScript/m_Vs_Bg\n"
             "expect exists onLineControllerScript/Opp_Parent/OnLinePlayer\n"))
      << Logs();

  const auto paused = std::chrono::steady_clock::now();
  ASSERT_TRUE(a->Run("pause\n")) << Logs();
  ASSERT_TRUE(b->Run("until missing onLineControllerScript/Opp_Parent/OnLinePlayer within 30\n"))
      << Logs();
  EXPECT_GE(SecondsSince(paused), kWaitingRoomKeepAlive) << "the room kept the match's keep-alive";
  EXPECT_TRUE(
      a->Run("expect no-alert\n"
             "resume\n"
             "until scene OnLineModeScene within 3\n"
             "frames 5\n"
             "expect no-alert\n"))
      << Logs();
}

}  // namespace
}  // namespace tarn::testing
