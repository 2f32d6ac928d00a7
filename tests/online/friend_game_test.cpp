// A friend game by its five-digit id: the host waits without a countdown and shows the id to
// share; wrong ids fail in the waiting room; the host's layout choices reach the guest; Go starts
// both with the same first mover on the host's layout.
#include "online_steps.h"

namespace tarn::testing {
namespace {

using FriendGame = OnlineMatch;

// The guest's way in: the lobby's game id entry, then the waiting room.
std::string JoinById(const std::string& id) {
  return "tap m_JoinFriendGameButton\n"
         "expect active m_EnterGameNumberScreen\n"
         "type InputGameId \"" +
         id +
         "\"\n"
         "tap m_JoinGameButton\n"
         "until scene LudoInGame within 3\n";
}

std::string RefusedInTheRoom() {
  return "until alert \"Error\" \"This game does not exist!\" within 10\n"
         "alert \"Ok\"\n"
         "until scene OnLineModeScene within 3\n"
         "frames 1\n";
}

TEST_F(FriendGame, JoinedByIdTheHostChoosesTheLayoutAndStartsBoth) {
  a = std::make_unique<Player>("alice", Options(21));
  b = std::make_unique<Player>("bob", Options(22));
  ASSERT_TRUE(a->Run(EnterName("Alice") +
                     "until color m_MyChatStatus 0 1 0 1 within 10\n"
                     "tap m_NewGameButton\n"
                     "until scene LudoInGame within 3\n"
                     "until active onLineControllerScript/m_ShareScreen within 10\n"
                     "expect active onLineControllerScript/m_InviteFriendButton\n"
                     "expect inactive onLineControllerScript/m_GoButton\n"))
      << Logs();
  const std::string id = a->Text("onLineControllerScript/lbl_GameId");
  ASSERT_EQ(id.size(), 5u) << Logs();
  ASSERT_TRUE(
      a->Run("tap onLineControllerScript/m_ShareButton\n"
             "expect url \"sms:?body=Hey%21+I+am+alice%0D%0A%0D%0AI+want+to+play+%E2%80%"
             "9CTarn+16%E2%80%9D+challenge+with+you.%0D%0AGame+Id+%3A+" +
             id +
             "%0D%0A%0D%0Ahttps%3A%2F%2Fapps.tarn-games.example%2Fdetails%3Fid%3Dorg."
             "tarngames.tarn\"\n"))
      << Logs();

  // Ids that pass the lobby but name no room: letters, and a number no room has.
  const std::string missing = id == "99998" ? "99997" : "99998";
  ASSERT_TRUE(b->Run(EnterName("Bob") + JoinById("12a45") + RefusedInTheRoom() + JoinById(missing) +
                     RefusedInTheRoom()))
      << Logs();

  ASSERT_TRUE(b->Run(JoinById(id) +
                     "until active onLineControllerScript/lbl_WaitingForHost within 10\n"
                     "expect inactive onLineControllerScript/m_GoButton\n"
                     "expect active onLineControllerScript/m_GameMode1\n"
                     "expect untappable onLineControllerScript/m_GameMode1\n"))
      << Logs();
  // The host waited with no countdown; now it chooses, and each choice reaches the guest.
  ASSERT_TRUE(
      a->Run("until active onLineControllerScript/m_GoButton within 10\n"
             "expect inactive onLineControllerScript/m_TimerBg\n"
             "expect inactive onLineControllerScript/m_ShareScreen\n"
             "expect inactive onLineControllerScript/m_InviteFriendButton\n"
             "tap onLineControllerScript/m_GameMode1\n"
             "expect active onLineControllerScript/m_SelectedImage_Mode1\n"))
      << Logs();
  ASSERT_TRUE(
      b->Run("until active onLineControllerScript/m_SelectedImage_Mode1 within 3\n"
             "expect inactive onLineControllerScript/m_SelectedImage_Mode0\n"
             "expect inactive onLineControllerScript/m_SelectedImage_Mode2\n"))
      << Logs();
  ASSERT_TRUE(a->Run("tap onLineControllerScript/m_GameMode2\n")) << Logs();
  ASSERT_TRUE(
      b->Run("until active onLineControllerScript/m_SelectedImage_Mode2 within 3\n"
             "expect inactive onLineControllerScript/m_SelectedImage_Mode1\n"))
      << Logs();

  ASSERT_TRUE(
      a->Run("tap onLineControllerScript/m_GoButton\n"
             "until inactive onLineControllerScript within 3\n"))
      << Logs();
  ASSERT_TRUE(b->Run("until inactive onLineControllerScript within 5\n")) << Logs();
  ASSERT_NE(FirstMover(), nullptr) << Logs();
  // The triangles on both boards: the points they leave out are shrunk away, the centre stays.
  EXPECT_TRUE(
      a->Run("expect scale " + Point(12) + " 0 0 0\nexpect not scale " + Point(19) + " 0 0 0\n"))
      << Logs();
  EXPECT_TRUE(
      b->Run("expect scale " + Point(26) + " 0 0 0\nexpect not scale " + Point(19) + " 0 0 0\n"))
      << Logs();
  EXPECT_EQ(ReadBoard(*a), Mirrored(ReadBoard(*b)));
}

}  // namespace
}  // namespace tarn::testing
