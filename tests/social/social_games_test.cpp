// Whole games: two or three tarn processes on the wall clock and a real tarn-server. A friend's
// status follows them into the lobby and out, popups come one after the other, an invite brings
// a friend into the same room, and the friends list is kept across a restart.
#include <gtest/gtest.h>

#include <thread>

#include "harness.h"
#include "seeded_device.h"
#include "server_metrics.h"
#include "support.h"

namespace tarn::testing {
namespace {

constexpr const char* kGrey = "0.5 0.5 0.5 1";
constexpr const char* kGreen = "0 1 0 1";

class SocialGamesTest : public ::testing::Test {
 protected:
  Device MakeDevice(std::string name, std::string id, std::vector<std::string> friends = {}) {
    Device device{server.dataDir() + "/device-" + name, std::move(name), std::move(id),
                  std::move(friends)};
    SeedDevice(device);
    return device;
  }
  std::unique_ptr<Player> Open(const Device& device, const std::string& scene) {
    Player::Options options;
    options.serverUrl = server.url();
    options.scene = scene;
    options.dataDir = device.dataDir;
    return std::make_unique<Player>(device.name, options);
  }
  // Into the lobby, until its chat dot says connected.
  std::unique_ptr<Player> InLobby(const Device& device) {
    auto game = Open(device, "OnLineModeScene");
    EXPECT_TRUE(game->Run(std::string("until color m_MyChatStatus ") + kGreen + " within 10"))
        << game->Log();
    return game;
  }
  static std::string Row(const std::string& id) { return "m_ShowFriendScreen/" + id; }
  ServerProcess server;
};

#define RUN(game, lines) ASSERT_TRUE((game)->Run(lines)) << (game)->Log()

TEST_F(SocialGamesTest, AFriendsRowIsGreenWhileTheyAreInTheLobbyAndGreyOnceTheyLeave) {
  const Device alice = MakeDevice("alice", "alice123456", {"bob654321"});
  const Device bob = MakeDevice("bob", "bob654321");
  auto a = InLobby(alice);
  auto b = InLobby(bob);
  // No list is listening on A: bob's arrival is announced by the popup.
  RUN(a,
      "until text ChatManager_p10/lbl_Status_PlayerId \"bob654321\" within 10\n"
      "expect text ChatManager_p10/lbl_Status_PlayerName \"bob\"");
  // A row made after that update starts in its colour, before the service has said anything.
  RUN(a, std::string("tap addShowFriendManagerScript/m_ShowFriendsButton\n"
                     "expect color ") +
             Row("bob654321") + "/m_Status " + kGreen + "\nexpect text " + Row("bob654321") +
             "/lbl_Id \"ID : bob654321\"");
  RUN(b, "tap liveModeSelectedScript/m_BackButton\nuntil scene MainMenu within 5");
  RUN(a, "until color " + Row("bob654321") + "/m_Status " + kGrey + " within 10");
  // Back in the lobby: green again, told to the list this time.
  RUN(b,
      "tap m_OnLineButton\nuntil scene OnLineModeScene within 5\n"
      "until color m_MyChatStatus 0 1 0 1 within 10");
  RUN(a, "until color " + Row("bob654321") + "/m_Status " + kGreen + " within 10");
}

TEST_F(SocialGamesTest, QuickUpdatesPopUpOneAfterTheOtherAndOnlyTheLastIsKept) {
  const Device alice = MakeDevice("alice", "alice123456", {"bob654321", "carol111222"});
  const Device bob = MakeDevice("bob", "bob654321");
  const Device carol = MakeDevice("carol", "carol111222");
  auto a = InLobby(alice);
  // A watches its popup while Bob and Carol come and Bob goes again: three updates within a
  // second or so. Each popup is up again 2.5 s after it began, and the next one waits for it:
  // it has not begun 2.8 s after the one before, and is down soon after 3 s (more by as much as
  // the updates were apart).
  const std::string popup = "ChatManager_p10/m_PlayerOnlinePopup";
  std::string watch = "until position " + popup + " 0 0 0 within 12\n";
  for (int i = 0; i < 3; ++i) {
    watch += "until position " + popup + " 0 140 0 within 2.5\nwait 0.3\nexpect position " + popup +
             " 0 140 0\n";
    if (i < 2) watch += "until position " + popup + " 0 0 0 within 3\n";
  }
  a->Send(watch);
  auto b = Open(bob, "OnLineModeScene");
  auto c = Open(carol, "OnLineModeScene");
  const std::string connected = std::string("until color m_MyChatStatus ") + kGreen + " within 10";
  b->Send(connected);
  c->Send(connected);
  ASSERT_TRUE(b->Wait()) << b->Log();
  ASSERT_TRUE(c->Wait()) << c->Log();
  RUN(b, "tap liveModeSelectedScript/m_BackButton\nuntil scene MainMenu within 5");
  ASSERT_TRUE(a->Wait()) << a->Log();
  EXPECT_EQ(a->Text("ChatManager_p10/lbl_Status_PlayerId"), "bob654321") << "Bob left last";
  // Only Bob's leaving is kept: Carol's new row starts grey although she is online, as the
  // service then tells the list.
  RUN(a, std::string("tap addShowFriendManagerScript/m_ShowFriendsButton\nexpect color ") +
             Row("carol111222") + "/m_Status " + kGrey + "\nexpect color " + Row("bob654321") +
             "/m_Status " + kGrey + "\nuntil color " + Row("carol111222") + "/m_Status " + kGreen +
             " within 5\nexpect color " + Row("bob654321") + "/m_Status " + kGrey);
}

TEST_F(SocialGamesTest, AnInvitedFriendAcceptsAndLandsInTheSameRoom) {
  const Device alice = MakeDevice("alice", "alice123456", {"bob654321", "carol111222"});
  const Device bob = MakeDevice("bob", "bob654321");
  const Device carol = MakeDevice("carol", "carol111222");
  auto b = InLobby(bob);
  auto c = InLobby(carol);
  auto a = InLobby(alice);
  RUN(a,
      "wait 1.2\ntap m_NewGameButton\nuntil scene LudoInGame within 5\n"
      "until active onLineControllerScript/m_InviteFriendButton within 10\n"
      "tap onLineControllerScript/m_InviteFriendButton\n"
      "expect text m_ShowFriendScreen/lbl_Header \"Invite Friend\"\n"
      "until not text onLineControllerScript/lbl_GameId \"\" within 5");
  const std::string gameId = a->Text("onLineControllerScript/lbl_GameId");
  ASSERT_EQ(gameId.size(), 5u) << gameId;

  // One friend first: Carol sees the invite and cancels it.
  RUN(a, "tap " + Row("carol111222") + "/m_SendInviteButton");
  RUN(c,
      "until active ChatManager_p10/m_InvitePlayerPopup within 5\n"
      "expect text ChatManager_p10/lbl_Invite_PlayerName \"Invitees Name : alice123456\"\n"
      "expect text ChatManager_p10/lbl_Invite_RoomId \"Room ID : " +
          gameId +
          "\"\n"
          "tap ChatManager_p10/m_Cancel\nexpect inactive ChatManager_p10/m_InvitePlayerPopup");
  // Then everyone: Bob accepts and joins the host's room.
  RUN(a, "tap m_InviteAllFriendButton");
  RUN(b,
      "until active ChatManager_p10/m_InvitePlayerPopup within 5\n"
      "expect text ChatManager_p10/lbl_Invite_RoomId \"Room ID : " +
          gameId + "\"\ntap ChatManager_p10/m_Conform\nuntil scene LudoInGame within 5");
  // Each sees the other in the room: the host may start.
  RUN(a,
      "until active onLineControllerScript/m_GoButton within 15\n"
      "until text Opp_Parent/lbl_Name \"bob\" within 5\n"
      "expect inactive ChatManager_p10/m_InvitePlayerPopup\n"
      "expect inactive onLineControllerScript/m_InviteFriendButton");
  RUN(b, "until text Opp_Parent/lbl_Name \"alice\" within 5");
  RUN(a, "tap onLineControllerScript/m_GoButton\nuntil inactive onLineControllerScript within 10");
  RUN(b, "until inactive onLineControllerScript within 10\nexpect active youPlayer");
  RUN(c, "expect inactive ChatManager_p10/m_InvitePlayerPopup");
}

TEST_F(SocialGamesTest, FriendsAddedAndDeletedInTheLobbyAreKeptAcrossARestart) {
  const Device alice = MakeDevice("alice", "alice123456");
  const std::string openAdd =
      "tap addShowFriendManagerScript/m_AddFriendButton\nuntil active m_AddFriendScreen within 1\n";
  {
    auto a = InLobby(alice);
    for (const char* id : {"bob654321", "carol111222", "dan333444"})
      RUN(a, openAdd + "type m_AddPlayerIdInput \"" + id +
                 "\"\ntap m_AddFriendScreen/m_AddButton\nexpect alert \"\" \"Add successful.\"\n"
                 "alert \"OK\"");
    RUN(a,
        "tap addShowFriendManagerScript/m_ShowFriendsButton\n"
        "tap " +
            Row("carol111222") +
            "/m_DeleteButton\n"
            "expect alert \"Delete\" \"Do you want to delete this friend!\"\nalert \"Cancel\"\n"
            "tap " +
            Row("dan333444") +
            "/m_DeleteButton\nalert \"Yes\"\n"
            "expect alert \"\" \"Deleted successful.\"\nalert \"OK\"\nwait 0.2\n"
            "expect missing " +
            Row("dan333444") +
            "\n"
            "expect stored PlayerFriendsList \"bob654321,carol111222\"");
  }
  auto again = InLobby(alice);
  RUN(again,
      "tap addShowFriendManagerScript/m_ShowFriendsButton\n"
      "expect exists " +
          Row("bob654321") + "\nexpect exists " + Row("carol111222") + "\nexpect missing " +
          Row("dan333444") + "\nexpect children m_ShowFriendScreen/table 2");
}

TEST_F(SocialGamesTest, WithNoFriendsTheListShowsItsLabelAndAsksTheServiceNothing) {
  const Device alice = MakeDevice("alice", "alice123456");
  auto a = InLobby(alice);
  RUN(a, "wait 0.5");
  const long before = MessagesIn(server);
  RUN(a,
      "tap addShowFriendManagerScript/m_ShowFriendsButton\nexpect active lbl_NoFriend\n"
      "expect children m_ShowFriendScreen/table 0\nwait 0.5");
  EXPECT_EQ(MessagesIn(server), before);
}

}  // namespace
}  // namespace tarn::testing
