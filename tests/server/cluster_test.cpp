// Three real tarn-server nodes and a real redis-server, each on a free loopback port: players
// meet across nodes (and are sent to the room's node), names are unique across nodes, friends'
// statuses, invitations and channels cross nodes, a node killed mid-match takes only its own
// players with it, and Redis going away and coming back leaves every node serving.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "chat_device.h"
#include "cluster_node.h"
#include "game_client.h"

namespace tarn::testing {
namespace {

constexpr const char* kRevision2Hello = R"({"t":"hello","appVersion":"1.4","revision":2})";

class ClusterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!RedisProcess::Installed())
      GTEST_SKIP() << "redis-server is not installed (scripts/bootstrap installs it): the "
                      "cluster tests need a real one";
    ASSERT_TRUE(redis.Start()) << "redis-server did not answer on port " << redis.port();
    for (int i = 0; i < 3; ++i) nodes.push_back(std::make_unique<ClusterNode>(redis));
    for (auto& node : nodes) ASSERT_TRUE(node->WaitMetric("tarn_cluster_up", 1));
  }

  ClusterNode& A() { return *nodes[0]; }
  ClusterNode& B() { return *nodes[1]; }
  ClusterNode& C() { return *nodes[2]; }

  RedisProcess redis;
  std::vector<std::unique_ptr<ClusterNode>> nodes;
};

// A room of two that keeps numbered calls going from its host to its guest: every call must
// arrive once and in order.
class Match {
 public:
  Match(GameClient& host, GameClient& guest) : host_(host), guest_(guest) {}

  // The host makes the room; the guest joins it by name, or at random when name is empty.
  bool Meet(const std::string& room, bool visible, bool guestAtRandom) {
    host_.client.CreateRoom(room, RoomOptions{visible, true, 2});
    if (!host_.WaitFor("joined")) return false;
    view_ = host_.client.Instantiate("OnLinePlayer");
    if (guestAtRandom)
      guest_.client.JoinRandomRoom();
    else
      guest_.client.JoinRoom(room);
    if (!guest_.WaitFor("joined")) return false;
    guest_.client.SetCallHandler(view_, this, [this](const NetCall& call) {
      int n = -1;
      if (call.Int(0, n) && n == received_) ++received_;
    });
    return host_.WaitFor("entered:2");
  }

  // Sends count more calls and waits for all of them.
  bool Exchange(int count) {
    for (int i = 0; i < count; ++i)
      host_.client.Call(view_, "RPC_GameModeUpdate", NetTarget::Others, Json::array({sent_++}));
    return WaitBoth(host_, guest_, [&] { return received_ == sent_; });
  }

 private:
  GameClient& host_;
  GameClient& guest_;
  int view_ = 0;
  int sent_ = 0;
  int received_ = 0;
};

TEST_F(ClusterTest, WorldPlayersOfTwoNodesMeetOnTheRoomsNodeAndItsRelaysStayThere) {
  GameClient onA(A().url()), onB(B().url()), onC(C().url());
  ASSERT_TRUE(onA.ConnectToLobby());
  ASSERT_TRUE(onB.ConnectToLobby());
  ASSERT_TRUE(onC.ConnectToLobby());
  onA.client.JoinRandomRoom();
  ASSERT_TRUE(onA.WaitFor("randomFailed:noMatch"));

  // A's world room is the one open room of the cluster: B's player is sent to it.
  Match match(onA, onB);
  ASSERT_TRUE(match.Meet("40001", true, true)) << ::testing::PrintToString(onB.events);
  EXPECT_EQ(onB.client.CurrentRoom()->name, "40001");
  for (const std::string& event : onB.events)
    EXPECT_EQ(event.find("disconnected"), std::string::npos) << "the game sees only the join";
  ASSERT_TRUE(match.Exchange(40));

  EXPECT_EQ(A().Metric("tarn_connections{path=\"game\"}"), 2);
  EXPECT_EQ(B().Metric("tarn_connections{path=\"game\"}"), 0);
  EXPECT_EQ(B().Metric("tarn_redirects_total"), 1);
  EXPECT_GE(A().Metric("tarn_relay_latency_seconds_count"), 40);
  EXPECT_EQ(B().Metric("tarn_relay_latency_seconds_count"), 0);

  // The seat is taken: a third player, on C, finds no open room anywhere.
  onC.client.JoinRandomRoom();
  ASSERT_TRUE(onC.WaitFor("randomFailed:noMatch"));
}

TEST_F(ClusterTest, AFriendGameMadeOnOneNodeIsJoinedByItsIdFromAnother) {
  GameClient host(A().url()), guest(C().url()), lost(C().url());
  ASSERT_TRUE(host.ConnectToLobby());
  ASSERT_TRUE(guest.ConnectToLobby());
  ASSERT_TRUE(lost.ConnectToLobby());
  Match match(host, guest);
  ASSERT_TRUE(match.Meet("50505", false, false)) << ::testing::PrintToString(guest.events);
  ASSERT_TRUE(match.Exchange(10));
  EXPECT_EQ(C().Metric("tarn_redirects_total"), 1);

  // An id that no node has is not found, wherever it is asked; a hidden room is never random.
  lost.client.JoinRoom("50506");
  ASSERT_TRUE(lost.WaitFor("joinFailed:notFound"));
  lost.client.JoinRandomRoom();
  ASSERT_TRUE(lost.WaitFor("randomFailed:noMatch"));
}

TEST_F(ClusterTest, TwoNodesRacingForOneNameNeverBothGetIt) {
  RawClient onA(A().port(), "/game"), onB(B().port(), "/game");
  for (RawClient* client : {&onA, &onB}) {
    ASSERT_TRUE(client->ok());
    client->SendText(kRevision2Hello);
    ASSERT_TRUE(client->ReadType("welcome"));
  }
  for (int round = 0; round < 25; ++round) {
    const std::string create =
        R"({"t":"createRoom","name":")" + std::to_string(60000 + round) + R"(","visible":false})";
    onA.SendText(create);
    onB.SendText(create);
    // Both answers come before the winner leaves: a name freed by leaving may be claimed again.
    int joined = 0, taken = 0;
    std::vector<RawClient*> winners;
    for (RawClient* client : {&onA, &onB}) {
      auto answer = client->Read(3s);
      ASSERT_TRUE(answer);
      const auto message = Json::parse(*answer);
      if (message["t"] == "joined") {
        ++joined;
        winners.push_back(client);
      } else if (message["t"] == "joinFailed" && message["code"] == "nameTaken") {
        ++taken;
      }
    }
    for (RawClient* client : winners) {
      client->SendText(R"({"t":"leaveRoom"})");
      ASSERT_TRUE(client->ReadType("leftRoom"));
    }
    EXPECT_EQ(joined, 1) << "round " << round;
    EXPECT_EQ(taken, 1) << "round " << round;
  }
}

// A node that stalls past its time-to-live looks dead to the others for a while (its chat users
// go offline for friends elsewhere), but its rooms' names stay its own, and its rooms are found
// again once it beats.
TEST_F(ClusterTest, ANodeThatStallsKeepsItsRoomNames) {
  GameClient host(A().url()), other(B().url());
  ASSERT_TRUE(host.ConnectToLobby());
  ASSERT_TRUE(other.ConnectToLobby());
  host.client.CreateRoom("46666", RoomOptions{false, true, 2});
  ASSERT_TRUE(host.WaitFor("joined"));
  Device player(A().url()), watcher(C().url());
  ASSERT_TRUE(player.ConnectAs("alice123456"));
  player.client.SetOnlineStatus(ChatUserStatus::Online);
  ASSERT_TRUE(watcher.ConnectAs("bob654321"));
  watcher.client.AddFriends({"alice123456"});
  ASSERT_TRUE(watcher.WaitFor("status:alice123456:2"));

  kill(A().process().pid(), SIGSTOP);
  const bool lookedDead = watcher.Wait(
      [&] {
        return std::count(watcher.events.begin(), watcher.events.end(), "status:alice123456:0");
      },
      8s);
  other.client.CreateRoom("46666", RoomOptions{false, true, 2});
  const bool answered = lookedDead && other.Wait([&] {
    return other.Has("createFailed:nameTaken") || other.Has("created");
  });
  kill(A().process().pid(), SIGCONT);
  ASSERT_TRUE(lookedDead);
  ASSERT_TRUE(answered);
  EXPECT_TRUE(other.Has("createFailed:nameTaken")) << ::testing::PrintToString(other.events);

  // Once A beats again its room is found by name from elsewhere.
  GameClient later(C().url());
  ASSERT_TRUE(later.ConnectToLobby());
  ASSERT_TRUE(later.Wait(
      [&] {
        if (later.Has("joined")) return true;
        if (later.client.InLobby()) later.client.JoinRoom("46666");
        return false;
      },
      8s))
      << ::testing::PrintToString(later.events);
  EXPECT_TRUE(host.WaitFor("entered:2"));
}

TEST_F(ClusterTest, FriendsStatusesInvitationsAndChannelsCrossNodes) {
  Device host(A().url()), friendOnB(B().url()), lateOnC(C().url());
  ASSERT_TRUE(friendOnB.ConnectAs("bob654321"));
  ASSERT_TRUE(friendOnB.client.AddFriends({"alice123456"}));
  ASSERT_TRUE(friendOnB.client.Subscribe({"Tarn"}));
  ASSERT_TRUE(friendOnB.WaitFor("subscribed:Tarn"));
  ASSERT_TRUE(host.ConnectAs("alice123456"));
  host.client.SetOnlineStatus(ChatUserStatus::Online);
  ASSERT_TRUE(friendOnB.WaitFor("status:alice123456:2"));

  // A friend who comes later, on a third node, is told the status that holds now.
  ASSERT_TRUE(lateOnC.ConnectAs("carol111111"));
  lateOnC.client.AddFriends({"alice123456"});
  ASSERT_TRUE(lateOnC.WaitFor("status:alice123456:2"));

  // The invitation reaches the friend's node, stamped with the sender.
  host.client.SendPrivateMessage("bob654321", "50505");
  ASSERT_TRUE(friendOnB.WaitFor("private:alice123456:50505:alice123456:bob654321"));
  ASSERT_TRUE(host.client.Subscribe({"Tarn"}));
  ASSERT_TRUE(host.WaitFor("subscribed:Tarn"));
  host.client.Publish("Tarn", "says 'hi'.");
  ASSERT_TRUE(friendOnB.WaitFor("channel:Tarn:alice123456:says 'hi'."));

  host.client.SetOnlineStatus(ChatUserStatus::Playing);
  ASSERT_TRUE(WaitAll({&friendOnB, &lateOnC}, [&] {
    return std::count(friendOnB.events.begin(), friendOnB.events.end(), "status:alice123456:6") &&
           std::count(lateOnC.events.begin(), lateOnC.events.end(), "status:alice123456:6");
  }));
  host.client.Disconnect();
  ASSERT_TRUE(friendOnB.WaitFor("status:alice123456:0"));
  ASSERT_TRUE(lateOnC.WaitFor("status:alice123456:0"));

  // The same user on another node: the older connection is replaced, as on one node.
  Device again(C().url(), &host.store);
  Device second(A().url(), &host.store);
  ASSERT_TRUE(again.ConnectAs("alice123456"));
  ASSERT_TRUE(second.ConnectAs("alice123456"));
  ASSERT_TRUE(again.WaitFor("disconnected"));
}

TEST_F(ClusterTest, ANodeKilledMidMatchEndsOnlyItsOwnPlayersMatches) {
  GameClient a1(A().url()), a2(A().url()), b1(B().url()), c1(C().url());
  for (GameClient* client : {&a1, &a2, &b1, &c1}) ASSERT_TRUE(client->ConnectToLobby());
  Match onA(a1, a2), acrossBC(b1, c1);
  ASSERT_TRUE(onA.Meet("41111", false, false));
  ASSERT_TRUE(acrossBC.Meet("42222", false, false));  // C's player is sent to B
  ASSERT_TRUE(onA.Exchange(5));
  ASSERT_TRUE(acrossBC.Exchange(5));
  Device watcher(C().url()), player(A().url());
  ASSERT_TRUE(player.ConnectAs("alice123456"));
  player.client.SetOnlineStatus(ChatUserStatus::Online);
  ASSERT_TRUE(watcher.ConnectAs("bob654321"));
  watcher.client.AddFriends({"alice123456"});
  ASSERT_TRUE(watcher.WaitFor("status:alice123456:2"));

  kill(A().process().pid(), SIGKILL);
  // A's players lose their connection, which the game ends with its disconnect alert.
  const auto disconnected = [](const GameClient& client) {
    return std::any_of(client.events.begin(), client.events.end(),
                       [](const std::string& e) { return e.rfind("disconnected:", 0) == 0; });
  };
  ASSERT_TRUE(WaitBoth(a1, a2, [&] { return disconnected(a1) && disconnected(a2); }));
  // The match on B goes on, and A's chat user is gone for its friends elsewhere within seconds.
  ASSERT_TRUE(acrossBC.Exchange(20));
  ASSERT_TRUE(watcher.Wait(
      [&] {
        return std::count(watcher.events.begin(), watcher.events.end(), "status:alice123456:0") > 0;
      },
      8s));
  ASSERT_TRUE(acrossBC.Exchange(20));
  EXPECT_FALSE(disconnected(b1));
  EXPECT_FALSE(disconnected(c1));

  // A's rooms are gone for the living nodes (their names expire with their entries).
  GameClient again(C().url());
  ASSERT_TRUE(again.ConnectToLobby());
  again.client.JoinRoom("41111");
  ASSERT_TRUE(again.WaitFor("joinFailed:notFound")) << ::testing::PrintToString(again.events);
}

TEST_F(ClusterTest, RedisGoingAwayKeepsEachNodesRoomsAndComesBack) {
  GameClient a1(A().url()), a2(A().url()), b1(B().url()), c1(C().url());
  for (GameClient* client : {&a1, &a2, &b1, &c1}) ASSERT_TRUE(client->ConnectToLobby());
  Match onA(a1, a2);
  ASSERT_TRUE(onA.Meet("43333", false, false));
  b1.client.CreateRoom("44444", RoomOptions{false, true, 2});
  ASSERT_TRUE(b1.WaitFor("joined"));
  Device claimed(B().url());
  ASSERT_TRUE(claimed.ConnectAs("alice123456"));
  claimed.client.Disconnect();
  ASSERT_TRUE(claimed.WaitFor("disconnected"));

  redis.Stop();
  for (auto& node : nodes) ASSERT_TRUE(node->WaitMetric("tarn_cluster_up", 0));
  // Each node's own rooms go on; what needs the other nodes is refused, and says why.
  ASSERT_TRUE(onA.Exchange(20));
  c1.client.JoinRoom("44444");
  ASSERT_TRUE(c1.WaitFor("joinFailed:unavailable"));
  c1.client.CreateRoom("45555", RoomOptions{false, true, 2});
  ASSERT_TRUE(c1.WaitFor("createFailed:unavailable"));
  Device refused(C().url());
  EXPECT_FALSE(refused.ConnectAs("carol111111"));

  ASSERT_TRUE(redis.Start());
  for (auto& node : nodes) ASSERT_TRUE(node->WaitMetric("tarn_cluster_up", 1));
  ASSERT_TRUE(onA.Exchange(20));
  // B's room is found again from C, and the claim made before is still the one that holds.
  c1.events.clear();
  c1.client.JoinRoom("44444");
  ASSERT_TRUE(c1.WaitFor("joined")) << ::testing::PrintToString(c1.events);
  Device owner(C().url(), &claimed.store), squatter(A().url());
  ASSERT_TRUE(owner.ConnectAs("alice123456"));
  EXPECT_EQ(owner.client.UserId(), "alice123456");
  ASSERT_TRUE(squatter.ConnectAs("alice123456"));
  EXPECT_NE(squatter.client.UserId(), "alice123456") << "another secret gets other digits";
}

}  // namespace
}  // namespace tarn::testing
