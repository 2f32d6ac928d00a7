// The ends of an online match other than a normal one: a player who lets the turn time run out
// (with the pause screen open, which online stops nothing), an opponent whose process dies, a
// device left in the background, and a server that goes away.
#include <chrono>
#include <thread>

#include "online_steps.h"

namespace tarn::testing {
namespace {

using Endings = OnlineMatch;

int Seconds(Player& player, const std::string& label) {
  return std::atoi(player.Text(label).c_str());
}

TEST_F(Endings, PauseStopsNoTimerTheTimeOutMoveIsRelayedAndAKilledOpponentLoses) {
  MeetAndStart();
  Player* first = FirstMover();
  ASSERT_NE(first, nullptr) << Logs();
  Player& second = first == a.get() ? *b : *a;
  const BoardState start = ReadBoard(*first);

  // The pause screen opens over the running match; time goes on, and so does the turn's count.
  ASSERT_TRUE(
      first->Run("until active youPlayer/spr_TimerBg within 5\n"
                 "tap m_PauseButton\n"
                 "expect active pauseScreenScript\n"
                 "expect active pauseScreenScript/lbl_Alert\n"
                 "expect inactive pauseScreenScript/lbl_Pause\n"
                 "expect timescale 1\n"))
      << Logs();
  const int before = Seconds(*first, "youPlayer/lbl_TimerCount");
  EXPECT_TRUE(first->Run("until text youPlayer/lbl_TimerCount \"" + std::to_string(before - 2) +
                         "\" within 3\n"))
      << "the count stood at " << before << "\n"
      << Logs();

  // Nobody moves: the time runs out, and the move made for the late player reaches the other
  // device as an ordinary move.
  ASSERT_TRUE(first->Run("until active youPlayer/m_TimeOutBg within 15\n")) << Logs();
  BoardState moved;
  for (int i = 0; i < 60 && (moved = ReadBoard(*first)) == start; ++i)
    std::this_thread::sleep_for(100ms);
  ASSERT_NE(moved, start) << "no move was made for the late player";
  EXPECT_EQ(moved.size(), start.size()) << "a first move captures nothing";
  ExpectBoards(*first, second, moved);
  EXPECT_TRUE(first->Run("expect active pauseScreenScript\n")) << Logs();
  EXPECT_TRUE(second.Run("expect inactive oppPlayer/m_TimeOutBg\n")) << Logs();

  // The other player's turn: the first mover's device dies. The countdown stops at once, the
  // banner shows, and the match goes to the one who stayed about 4 s later.
  ASSERT_TRUE(second.Run("until active youPlayer/spr_TimerBg within 5\n")) << Logs();
  first->Kill();
  const auto killed = std::chrono::steady_clock::now();
  ASSERT_TRUE(
      second.Run("until active oppPlayer/LeaveFromGameBg within 3\n"
                 "expect inactive youPlayer/spr_TimerBg\n"
                 "until text podiumScreen/lbl_Winner \"Winner\" within 8\n"))
      << Logs();
  const double seconds = SecondsSince(killed);
  EXPECT_GE(seconds, 3.0);
  EXPECT_LE(seconds, 6.0);
}

// The app left in the background: the connection outlives the match's 15 s keep-alive (a tenth
// of it here, on the wall clock: the keep-alive is the network's, not game time), then is dropped,
// well before the waiting room's 90 s would have passed. The one who stayed wins; the one who
// comes back sees one alert on return and goes to the lobby.
TEST_F(Endings, ABackgroundLongerThanTheKeepAliveLosesTheMatchAndAlertsOnReturn) {
  a = std::make_unique<Player>("alice", ShortKeepAlive(Options(11)));
  b = std::make_unique<Player>("bob", ShortKeepAlive(Options(12)));
  MeetAndStart();
  Player* away = FirstMover();
  ASSERT_NE(away, nullptr) << Logs();
  Player& stays = away == a.get() ? *b : *a;
  const auto paused = std::chrono::steady_clock::now();
  ASSERT_TRUE(away->Run("pause\n")) << Logs();
  ASSERT_TRUE(stays.Run("until active oppPlayer/LeaveFromGameBg within 20\n")) << Logs();
  const double seconds = SecondsSince(paused);
  EXPECT_GE(seconds, kMatchKeepAlive);
  EXPECT_LT(seconds, kWaitingRoomKeepAlive) << "the match kept the waiting room's keep-alive";
  ASSERT_TRUE(stays.Run("until text podiumScreen/lbl_Winner \"Winner\" within 8\n")) << Logs();
  EXPECT_TRUE(
      away->Run("expect no-alert\n"
                "resume\n"
                "until alert \"Disconnected\" \"Disconnected from Server!\" within 5\n"
                "alert \"Ok\"\n"
                "until scene OnLineModeScene within 3\n"
                "frames 5\n"
                "expect no-alert\n"))
      << Logs();
}

TEST_F(Endings, AServerThatGoesAwayShowsOneAlertAndOkLeadsToTheLobby) {
  MeetAndStart();
  ASSERT_NE(FirstMover(), nullptr) << Logs();
  server.Stop();
  for (Player* p : {a.get(), b.get()})
    p->Send(
        "until alert \"Disconnected\" \"Disconnected from Server!\" within 5\n"
        "alert \"Ok\"\n"
        "until scene OnLineModeScene within 3\n"
        "frames 5\n"
        "expect no-alert\n");
  for (Player* p : {a.get(), b.get()}) EXPECT_TRUE(p->Wait()) << Logs();
}

}  // namespace
}  // namespace tarn::testing
