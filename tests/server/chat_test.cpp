// Chat and presence on a real server: friends' statuses, private messages with the server's
// sender, channels, and user id claims that survive a restart.
#include <gtest/gtest.h>

#include "chat_device.h"

#include <filesystem>
#include <fstream>

namespace tarn::testing {
namespace {

TEST(Chat, FriendsSeeStatusOnConnectChangeAndDisconnect) {
  ServerProcess server;
  Device alice(server.url()), bob(server.url()), carol(server.url());
  ASSERT_TRUE(alice.ConnectAs("alice123456"));
  ASSERT_TRUE(alice.client.AddFriends({"bob654321"}));
  ASSERT_TRUE(bob.ConnectAs("bob654321"));
  bob.client.SetOnlineStatus(ChatUserStatus::Online);
  ASSERT_TRUE(alice.WaitFor("status:bob654321:2"));
  bob.client.SetOnlineStatus(ChatUserStatus::Playing);
  ASSERT_TRUE(alice.WaitFor("status:bob654321:6"));

  // A friend added while online reports its status at once.
  ASSERT_TRUE(carol.ConnectAs("carol111111"));
  carol.client.AddFriends({"bob654321", "nobody100000"});
  ASSERT_TRUE(carol.WaitFor("status:bob654321:6"));
  EXPECT_EQ(carol.events.size(), 2u) << "nothing about a friend who is not online";

  bob.client.Disconnect();
  ASSERT_TRUE(WaitAll({&alice, &carol}, [&] {
    return alice.events.back() == "status:bob654321:0" &&
           carol.events.back() == "status:bob654321:0";
  }));
  // Bob never heard of his own statuses.
  for (const auto& e : bob.events) EXPECT_EQ(e.rfind("status:", 0), std::string::npos) << e;
}

TEST(Chat, PrivateMessagesCarryTheServersSender) {
  ServerProcess server;
  Device alice(server.url()), bob(server.url());
  ASSERT_TRUE(alice.ConnectAs("alice123456"));
  ASSERT_TRUE(bob.ConnectAs("bob654321"));
  alice.client.SendPrivateMessage("bob654321", "48213");
  ASSERT_TRUE(bob.WaitFor("private:alice123456:48213:alice123456:bob654321"));
  // The sender gets its copy, under its own id.
  ASSERT_TRUE(alice.WaitFor("private:alice123456:48213:alice123456:bob654321"));

  // A raw client that claims to be someone else in the message is stamped with its own id.
  RawClient eve(server.port(), "/chat");
  ASSERT_TRUE(eve.ok());
  eve.SendText(R"({"t":"hello","appId":"tarn-chat","appVersion":"1.1","region":"ASIA",)"
               R"("userId":"eve999999","secret":")" +
               std::string(64, 'e') + R"(","revision":1})");
  ASSERT_TRUE(eve.ReadType("welcome"));
  eve.SendText(R"({"t":"private","to":"bob654321","sender":"alice123456","message":"11111"})");
  ASSERT_TRUE(bob.WaitFor("private:eve999999:11111:eve999999:bob654321"));
}

TEST(Chat, ChannelsReachTheirSubscribers) {
  ServerProcess server;
  Device alice(server.url()), bob(server.url());
  ASSERT_TRUE(alice.ConnectAs("alice123456"));
  ASSERT_TRUE(bob.ConnectAs("bob654321"));
  alice.client.Subscribe({"Tarn"});
  bob.client.Subscribe({"Tarn"});
  ASSERT_TRUE(WaitAll({&alice, &bob}, [&] {
    return !alice.events.empty() && alice.events.back() == "subscribed:Tarn" &&
           !bob.events.empty() && bob.events.back() == "subscribed:Tarn";
  }));
  alice.client.Publish("Tarn", "says 'hi'.");
  ASSERT_TRUE(bob.WaitFor("channel:Tarn:alice123456:says 'hi'."));
  ASSERT_TRUE(alice.WaitFor("channel:Tarn:alice123456:says 'hi'."));
  // Publishing where one has not subscribed is refused.
  bob.client.Publish("Other", "x");
  ASSERT_TRUE(bob.Wait([&] { return bob.events.back().rfind("debug:", 0) == 0; }));
  EXPECT_NE(bob.events.back().find("notSubscribed"), std::string::npos);
}

TEST(Chat, AClaimedUserIdRefusesAnotherSecretAndARestartKeepsTheClaim) {
  char pattern[] = "/tmp/tarn-claims-XXXXXX";
  const std::string dataDir = mkdtemp(pattern);
  MemoryStore ownerStore, impostorStore;
  {
    ServerProcess server({}, dataDir);
    Device owner(server.url(), &ownerStore);
    ASSERT_TRUE(owner.ConnectAs("abc123456"));
    EXPECT_EQ(ownerStore.GetString(net::kChatSecretKey).size(), 64u);

    // The client answers the refusal by taking other digits for the same name.
    Device impostor(server.url(), &impostorStore);
    EXPECT_TRUE(impostor.ConnectAs("abc123456"));
    EXPECT_NE(impostor.client.UserId(), "abc123456");
    EXPECT_EQ(impostor.client.UserId().substr(0, 3), "abc");
    EXPECT_TRUE(std::any_of(impostor.events.begin(), impostor.events.end(),
                            [](const std::string& e) { return e.find("badSecret") != e.npos; }));
    // The owner's connection was not disturbed by the refused attempt.
    EXPECT_TRUE(owner.client.CanChat());
    EXPECT_EQ(server.Stop(), 0);
  }
  {
    ServerProcess restarted({}, dataDir);
    Device impostor(restarted.url(), &impostorStore);
    impostor.ConnectAs("abc123456");
    EXPECT_NE(impostor.client.UserId(), "abc123456");
    Device owner(restarted.url(), &ownerStore);
    EXPECT_TRUE(owner.ConnectAs("abc123456"));
    // No file of the server keeps a secret in the clear.
    for (const auto& entry : std::filesystem::directory_iterator(dataDir)) {
      std::ifstream file(entry.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(file)), {});
      EXPECT_EQ(bytes.find(ownerStore.GetString(net::kChatSecretKey)), std::string::npos)
          << entry.path();
    }
  }
  std::filesystem::remove_all(dataDir);
}

TEST(Chat, ASecondConnectionOfTheSameUserReplacesTheFirst) {
  ServerProcess server;
  MemoryStore store;
  Device first(server.url(), &store), second(server.url(), &store);
  ASSERT_TRUE(first.ConnectAs("abc123456"));
  ASSERT_TRUE(second.ConnectAs("abc123456"));
  EXPECT_TRUE(first.WaitFor("disconnected"));
  EXPECT_TRUE(second.client.CanChat());
}

}  // namespace
}  // namespace tarn::testing
