// The game's chat manager and friends screens against a real tarn-server, with protocol clients
// as the friends: connecting, statuses on the rows and as popups, invites both ways, and no
// status request for an empty list.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "runtime/net/chat_client.h"
#include "runtime/net/engine/online.h"
#include "server_metrics.h"
#include "social_fixture.h"
#include "support.h"

namespace tarn::testing {
namespace {

// A friend's device that says exactly what the test tells it to, and records what it hears.
class Peer final : public ChatListener {
 public:
  Peer(const std::string& url, std::string user)
      : user_(std::move(user)), client(*this, url, store) {}

  void Connect() { client.Connect(ChatManager::ChatAppId, "1.1", user_); }
  void OnChannelMessages(std::string_view channel, const std::vector<std::string>& senders,
                         const std::vector<Json>& messages) override {
    for (size_t i = 0; i < senders.size(); ++i)
      heard.push_back("channel " + std::string(channel) + " " + senders[i] + " " +
                      messages[i].dump());
  }
  void OnPrivateMessage(std::string_view sender, const Json& message, std::string_view) override {
    heard.push_back("private " + std::string(sender) + " " + message.dump());
  }
  void OnStatusUpdate(std::string_view user, int status, bool, const Json&) override {
    heard.push_back("status " + std::string(user) + " " + std::to_string(status));
  }
  bool Heard(const std::string& what) const {
    return std::find(heard.begin(), heard.end(), what) != heard.end();
  }
  int Count(const std::string& what) const {
    return static_cast<int>(std::count(heard.begin(), heard.end(), what));
  }

  std::string user_;
  MemoryStore store;
  net::ChatClientImpl client;
  std::vector<std::string> heard;
};

class SocialOnlineTest : public SocialTest {
 protected:
  static constexpr const char* kBob = "bob654321";
  static constexpr const char* kCarol = "carol111222";
  static constexpr const char* kDan = "dan333444";

  SocialOnlineTest() { net::SetServerUrl(server.url()); }

  Peer& AddPeer(const std::string& user) {
    peers.push_back(std::make_unique<Peer>(server.url(), user));
    Peer& peer = *peers.back();
    peer.Connect();
    EXPECT_TRUE(Until([&] { return peer.client.CanChat(); })) << user;
    return peer;
  }
  // Frames of the game (1/60 s each, paced a little so that the game's clock stays close to the
  // network's) with the peers serviced in between.
  bool Until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
    return PumpUntil(
        [&] {
          engine.Frame(kFrame);
          for (auto& peer : peers) peer->client.Service();
        },
        done, timeout);
  }
  void ConnectGame() {
    Chat().Connect();
    ASSERT_TRUE(Until([&] { return Chat().IsConnected(); }));
  }
  ServerProcess server;
  std::vector<std::unique_ptr<Peer>> peers;
};

TEST_F(SocialOnlineTest, ConnectingJoinsTheChannelRegistersFriendsAndGoesOnline) {
  AddFriends({kBob});
  StartAs(kMe);
  Peer& bob = AddPeer(kBob);
  bob.client.Subscribe({"Tarn"});
  bob.client.AddFriends({kMe});
  bob.client.SetOnlineStatus(ChatUserStatus::Online);

  ConnectGame();
  EXPECT_EQ(Chat().UserName, kMe);
  EXPECT_EQ(Chat().chatClient->State(), ChatState::ConnectedToFrontEnd);
  EXPECT_TRUE(Until([&] {
    return bob.Heard("channel Tarn alice123456 \"says 'hi'.\"") &&
           bob.Heard("status alice123456 2");
  }));
  // The game registered its friend on connecting: bob's status came back without a list shown.
  EXPECT_TRUE(Until([&] { return PlayerProfile::dicLastFriendsStatus.count(kBob) == 1; }));
  EXPECT_EQ(PlayerProfile::dicLastFriendsStatus[kBob], 2);
  // The user id is claimed with a secret made on this device and kept in its store.
  EXPECT_EQ(SettingsStore().GetString(net::kChatSecretKey).size(), 64u);

  Chat().Disconnect();
  EXPECT_TRUE(Until([&] { return bob.Heard("status alice123456 0"); }));
  // A later connect reuses the client.
  const ChatClient* first = Chat().chatClient.get();
  ConnectGame();
  EXPECT_EQ(Chat().chatClient.get(), first);
}

TEST_F(SocialOnlineTest, AFriendsRowTurnsGreenWhenTheyComeOnlineAndGreyWhenTheyLeave) {
  AddFriends({kBob, kCarol});
  StartAs(kMe);
  ConnectGame();
  ShowList();
  Frames(5);
  EXPECT_EQ(Dot(kBob), kGrey);

  Peer& bob = AddPeer(kBob);
  bob.client.SetOnlineStatus(ChatUserStatus::Online);
  EXPECT_TRUE(Until([&] { return Dot(kBob) == kGreen; }));
  bob.client.SetOnlineStatus(ChatUserStatus::Away);
  bob.client.SetOnlineStatus(ChatUserStatus::Playing);
  EXPECT_TRUE(Until([&] { return Dot(kBob) == kYellow; }));
  bob.client.SetOnlineStatus(ChatUserStatus::Away);
  EXPECT_TRUE(Until([&] { return PlayerProfile::dicLastFriendsStatus[kBob] == 3; }));
  EXPECT_EQ(Dot(kBob), kYellow) << "away leaves the colour";
  bob.client.Disconnect();
  EXPECT_TRUE(Until([&] { return Dot(kBob) == kGrey; }));
  EXPECT_EQ(Dot(kCarol), kGrey);
  EXPECT_EQ(Chat().m_PlayerOnlinePopup->transform.localPosition.y, 140)
      << "the list listens, so no popup";
}

TEST_F(SocialOnlineTest, UpdatesWithNoListenerShowPopupsThreeSecondsApartAndKeepOnlyTheLast) {
  AddFriends({kBob, kCarol, kDan});
  StartAs(kMe);
  ConnectGame();
  Chat().GetFriendsStatus();
  Peer& bob = AddPeer(kBob);
  Peer& carol = AddPeer(kCarol);
  Peer& dan = AddPeer(kDan);
  // Each update in turn, once the one before has arrived; what the popup shows is sampled every
  // frame from the first update on. Each popup waits for the ones before it from its own arrival.
  std::vector<std::pair<double, std::string>> shown;
  const auto sample = [&] {
    const std::string& id = Chat().lbl_Status_PlayerId->text;
    if (!id.empty() && (shown.empty() || shown.back().second != id))
      shown.emplace_back(engine.unscaledTime(), id);
  };
  std::vector<double> heardAt;
  for (Peer* peer : {&bob, &carol, &dan}) {
    peer->client.SetOnlineStatus(ChatUserStatus::Online);
    ASSERT_TRUE(Until([&] {
      sample();
      return PlayerProfile::dicLastFriendsStatus.count(peer->user_) == 1;
    }));
    heardAt.push_back(engine.unscaledTime());
    EXPECT_EQ(PlayerProfile::dicLastFriendsStatus.size(), 1u);
  }
  EXPECT_LT(heardAt.back() - heardAt.front(), 0.5) << "quick succession";
  while (engine.unscaledTime() - heardAt.front() < 7) {
    sample();
    Frames(1);
  }
  ASSERT_EQ(shown.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(shown[i].first - heardAt[i], 3.0 * i, 0.1) << i;
    EXPECT_EQ(shown[i].second, peers[i]->user_);
  }
  EXPECT_EQ(PlayerProfile::dicLastFriendsStatus, (std::map<std::string, int>{{kDan, 2}}));
}

// Friends who change their status as fast as the server lets them, and one deleted from the list
// after the connection began to follow her (the server goes on relaying her): popups for a few
// seconds, none of her, and the next update after them shows at once.
TEST_F(SocialOnlineTest, AStatusFloodShowsAFewPopupsAndNoneOfWhoIsNoFriend) {
  static constexpr const char* kEve = "eve555666";
  AddFriends({kEve, kBob, kCarol, kDan});
  StartAs(kMe);
  ConnectGame();
  PlayerProfile::DeleteFriend(kEve);
  ui::UiSystem::Shared().CloseAllAlerts();
  Chat().GetFriendsStatus();
  std::vector<Peer*> flooders;
  for (const char* user : {kEve, kBob, kCarol, kDan}) flooders.push_back(&AddPeer(user));
  std::vector<std::string> shown;
  float mostDelay = 0;
  const auto sample = [&] {
    const std::string& id = Chat().lbl_Status_PlayerId->text;
    if (!id.empty() && (shown.empty() || shown.back() != id)) shown.push_back(id);
    mostDelay = std::max(mostDelay, Chat().fDelay);
  };
  const auto pump = [&](std::chrono::milliseconds time) {
    Until(
        [&] {
          sample();
          return false;
        },
        time);
  };
  // Within each peer's burst, and in rounds that the server can write to the game without
  // taking it for a slow reader; then a private message whose copy says the server has passed
  // the peer's updates on.
  for (int round = 0; round < 25; ++round) {
    for (Peer* peer : flooders) {
      peer->client.SetOnlineStatus(ChatUserStatus::Online);
      peer->client.SetOnlineStatus(ChatUserStatus::Away);
    }
    pump(std::chrono::milliseconds(20));
  }
  for (Peer* peer : flooders) peer->client.SendPrivateMessage(kMe, "done");
  ASSERT_TRUE(Until([&] {
    sample();
    return std::all_of(flooders.begin(), flooders.end(), [](Peer* peer) {
      return peer->Heard("private " + peer->user_ + " \"done\"");
    });
  }));
  pump(std::chrono::milliseconds(300));
  ASSERT_TRUE(Chat().IsConnected());
  // Four waiting, and those still showing (updates that came apart can overlap a little).
  EXPECT_LE(mostDelay, 24) << "seconds of popups ahead, not hours";
  const double arrived = engine.unscaledTime();
  while (Chat().fDelay > 0 && engine.unscaledTime() - arrived < 30) {
    sample();
    Frames(1);
  }
  // No more than the popups counted ahead above, and a second for the last one to slide away.
  EXPECT_LE(engine.unscaledTime() - arrived, 25) << "the popups are over within seconds";
  EXPECT_EQ(std::count(shown.begin(), shown.end(), kEve), 0);
  for (const char* user : {kBob, kCarol, kDan})
    EXPECT_GE(std::count(shown.begin(), shown.end(), user), 1) << user;

  Chat().lbl_Status_PlayerId->text.clear();
  flooders[1]->client.SetOnlineStatus(ChatUserStatus::Online);
  EXPECT_TRUE(Until([&] { return Chat().lbl_Status_PlayerId->text == kBob; }));
}

TEST_F(SocialOnlineTest, InvitesGoToOneOrAllFriendsWithTheRoomAndTheSenderNeverSeesItsOwn) {
  AddFriends({kBob, kCarol});
  StartAs(kMe);
  ConnectGame();
  Peer& bob = AddPeer(kBob);
  Peer& carol = AddPeer(kCarol);
  screens.showFriendScreen->UpdateHeaderTextForInvite();
  screens.showFriendScreen->NetRoomId = "48213";
  ShowList();
  Tap(std::string(kBob) + "/m_SendInviteButton");
  EXPECT_TRUE(Until([&] { return bob.Count("private alice123456 \"48213\"") == 1; }));
  Tap("m_InviteAllFriendButton");
  EXPECT_TRUE(Until([&] {
    return bob.Count("private alice123456 \"48213\"") == 2 &&
           carol.Count("private alice123456 \"48213\"") == 1;
  }));
  // A friend's invite sent after them shows: the game's own copies, which came before it,
  // showed nothing.
  bob.client.SendPrivateMessage(kMe, "60000");
  ASSERT_TRUE(Until([&] { return Showing(Chat().m_InvitePlayerPopup.get()); }));
  EXPECT_EQ(Chat().lbl_Invite_PlayerName->text, "Invitees Name : bob654321");
  EXPECT_EQ(Chat().lbl_Invite_RoomId->text, "Room ID : 60000");
}

TEST_F(SocialOnlineTest, AFriendsInviteShowsOnceAtATimeAndOnlyWhenItNamesARoom) {
  StartAs(kMe);
  ConnectGame();
  Peer& bob = AddPeer(kBob);
  Peer& carol = AddPeer(kCarol);
  auto showing = [&] { return Showing(Chat().m_InvitePlayerPopup.get()); };

  // What does not name a room is dropped: the room name sent after them is the one that shows.
  for (const Json& text : {Json("hello"), Json("4821"), Json("00000"), Json(48213)})
    bob.client.SendPrivateMessage(kMe, text);
  bob.client.SendPrivateMessage(kMe, "48213");
  ASSERT_TRUE(Until(showing));
  const double shownAt = engine.unscaledTime();
  EXPECT_EQ(Chat().lbl_Invite_PlayerName->text, "Invitees Name : bob654321");
  EXPECT_EQ(Chat().lbl_Invite_RoomId->text, "Room ID : 48213");
  Seconds(1);
  carol.client.SendPrivateMessage(kMe, "51234");
  ASSERT_TRUE(Until([&] { return carol.Heard("private carol111222 \"51234\""); }));
  Frames(5);
  EXPECT_EQ(Chat().lbl_Invite_PlayerName->text, "Invitees Name : bob654321") << "dropped";
  Seconds(5 - (engine.unscaledTime() - shownAt));
  carol.client.SendPrivateMessage(kMe, "51234");
  ASSERT_TRUE(
      Until([&] { return Chat().lbl_Invite_PlayerName->text == "Invitees Name : carol111222"; }));
  EXPECT_TRUE(showing());
  EXPECT_EQ(Settings::iRoomId, "51234");

  Tap("m_Conform");
  Frames(2);
  EXPECT_EQ(engine.SceneName(), "LudoInGame");
  EXPECT_TRUE(Settings::isOnLineMode);
  EXPECT_TRUE(Settings::isFriendlyMode);
  EXPECT_EQ(Settings::iRoomId, "51234");
}

TEST_F(SocialOnlineTest, AnInviteDuringATwoPlayerMatchIsDropped) {
  StartAs(kMe);
  ConnectGame();
  Peer& bob = AddPeer(kBob);
  Settings::dicNetPlayers = {{1, Find("GameManager")}, {2, Find("GameManager")}};
  bob.client.SendPrivateMessage(kMe, "48213");
  ASSERT_TRUE(Until([&] { return bob.Heard("private bob654321 \"48213\""); }));
  // Bob's copy says the server has sent it; this device reads it in the frames that follow.
  Until([] { return false; }, std::chrono::milliseconds(500));
  EXPECT_FALSE(Showing(Chat().m_InvitePlayerPopup.get()));
  // Once the match is over the next invite shows, not the one dropped before it.
  Settings::dicNetPlayers.clear();
  bob.client.SendPrivateMessage(kMe, "51234");
  ASSERT_TRUE(Until([&] { return Showing(Chat().m_InvitePlayerPopup.get()); }));
  EXPECT_EQ(Chat().lbl_Invite_RoomId->text, "Room ID : 51234");
}

TEST_F(SocialOnlineTest, AnEmptyFriendsListAsksTheServiceForNoStatus) {
  StartAs(kMe);
  ConnectGame();
  // Connecting with no friends: the hello, joining the channel, the greeting and the status.
  const long before = 4;
  ASSERT_TRUE(Until([&] { return MessagesIn(server) == before; }));
  ShowList();
  Frames(30);
  EXPECT_TRUE(Showing(screens.showFriendScreen->lbl_NoFriend->gameObject()));
  EXPECT_EQ(MessagesIn(server), before) << "the list with no friends sent nothing";
  Tap("m_ShowFriendScreen/m_ClosedButton");

  AddFriends({kBob});
  ShowList();
  EXPECT_TRUE(Until([&] { return MessagesIn(server) == before + 1; }))
      << "one request for the friends";
}

}  // namespace
}  // namespace tarn::testing
