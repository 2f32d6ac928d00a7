// Rooms of two on a real server over loopback: meeting, names, hosts, objects, calls, versions.
#include <gtest/gtest.h>

#include "game_client.h"

namespace tarn::testing {
namespace {

// Each test gets its own server process, so room names and actor numbers can repeat between tests.
// Its GameClient objects log what they are told as strings such as "joined" or "entered:2"; a test
// sends a request, waits for the matching string and then reads the client's state. Nothing
// arrives while no wait is running, so the order of requests and waits is part of each test.
// MeetAtRandom gives several tests their start: A as actor 1 and host, B as actor 2.
class Rooms : public ::testing::Test {
 protected:
  ServerProcess server;

  // A in a fresh visible room of its own making, with its player object; B joined at random.
  void MeetAtRandom(GameClient& a, GameClient& b, int& viewA) {
    ASSERT_TRUE(a.ConnectToLobby());
    ASSERT_TRUE(b.ConnectToLobby());
    // The server is new, so this must find nothing. A then makes the visible room, which leaves
    // B's random join exactly one place to land.
    a.client.JoinRandomRoom();
    ASSERT_TRUE(a.WaitFor("randomFailed:noMatch"));
    a.client.CreateRoom("48213", RoomOptions{});
    ASSERT_TRUE(a.WaitFor("joined"));
    viewA = a.client.Instantiate("OnLinePlayer");
    ASSERT_NE(viewA, 0);
    b.client.JoinRandomRoom();
    ASSERT_TRUE(b.WaitFor("joined"));
    // B's own "joined" says nothing about what A has heard. Waiting here lets callers rely on A
    // knowing of actor 2.
    ASSERT_TRUE(a.WaitFor("entered:2"));
  }
};

TEST_F(Rooms, TwoPlayersMeetAtRandomAndExchangeCallsInOrder) {
  GameClient a(server.url()), b(server.url());
  // Set before A connects, so B's look at Player(1) further down shows that the properties travel
  // with the join.
  a.client.SetLocalPlayerProperties({{"name", "abc"}, {"id", "abc123456"}, {"avatarIndex", 3}});
  int viewA = 0;
  MeetAtRandom(a, b, viewA);
  EXPECT_TRUE(a.Has("created"));
  EXPECT_FALSE(b.Has("created"));
  EXPECT_EQ(b.client.CurrentRoom()->name, "48213");
  EXPECT_EQ(b.client.CurrentRoom()->playerCount, 2);
  EXPECT_EQ(b.client.LocalActor(), 2);
  EXPECT_EQ(b.client.HostActor(), 1);
  ASSERT_TRUE(b.client.Player(1));
  EXPECT_EQ(b.client.Player(1)->properties.value("id", ""), "abc123456");
  // The late joiner heard of A's object.
  EXPECT_TRUE(b.Has("object:" + std::to_string(viewA) + ":1:OnLinePlayer"));

  std::vector<NetCall> received;
  b.client.SetCallHandler(viewA, &received, [&](const NetCall& c) { received.push_back(c); });
  // Room calls: no match has started, so the referee would refuse match calls.
  constexpr int kCalls = 50;  // within the default rate limit
  // The index travels as argument 0 and its parity picks the method: call 7 is HideButtonRPC with
  // 7. A lost, doubled or swapped call then shows in the checks below.
  for (int i = 0; i < kCalls; ++i)
    ASSERT_TRUE(a.client.Call(viewA, i % 2 ? "HideButtonRPC" : "RPC_GameModeUpdate",
                              NetTarget::Others, Json::array({i, "Vertex_12-26", "Vertex_7-31"})));
  // Must stay an ASSERT: the loop after it indexes received up to 49.
  ASSERT_TRUE(WaitBoth(a, b, [&] { return received.size() == kCalls; }));
  for (int i = 0; i < kCalls; ++i) {
    int sequence = -1;
    ASSERT_TRUE(received[i].Int(0, sequence));
    EXPECT_EQ(sequence, i);
    EXPECT_EQ(received[i].senderActor, 1);
    EXPECT_EQ(received[i].method, i % 2 ? "HideButtonRPC" : "RPC_GameModeUpdate");
  }
}

TEST_F(Rooms, AThirdPlayerNeverEntersAndGetsARoomOfItsOwn) {
  GameClient a(server.url()), b(server.url()), c(server.url());
  int viewA = 0;
  MeetAtRandom(a, b, viewA);
  ASSERT_TRUE(c.ConnectToLobby());
  // By name the refusal tells the cause, full. At random the same full room is merely no match.
  c.client.JoinRoom("48213");
  ASSERT_TRUE(c.WaitFor("joinFailed:full"));
  c.client.JoinRandomRoom();
  ASSERT_TRUE(c.WaitFor("randomFailed:noMatch"));
  c.client.CreateRoom("50505", RoomOptions{});
  ASSERT_TRUE(c.WaitFor("joined"));
  EXPECT_EQ(c.client.CurrentRoom()->playerCount, 1);
  EXPECT_EQ(a.client.CurrentRoom()->playerCount, 2);
}

TEST_F(Rooms, JoinAndCreateByNameFailWithTheirCodes) {
  GameClient a(server.url()), b(server.url());
  ASSERT_TRUE(a.ConnectToLobby());
  ASSERT_TRUE(b.ConnectToLobby());
  // 54321 is well formed, but no room has it. The others are refused as names: a letter, leading
  // zeros, 99999 in spite of its five digits, and only four digits.
  const struct {
    const char* name;
    const char* expected;
  } joins[] = {{"54321", "joinFailed:notFound"},
               {"1234a", "joinFailed:badName"},
               {"00042", "joinFailed:badName"},
               {"99999", "joinFailed:badName"},
               {"9999", "joinFailed:badName"}};
  for (const auto& join : joins) {
    // Four rows expect the same string. Without the clearing, the event of one row would satisfy
    // the wait of the next.
    b.events.clear();
    b.client.JoinRoom(join.name);
    EXPECT_TRUE(b.WaitFor(join.expected)) << join.name;
    // A failed join leaves B in the lobby, which is why the next row can ask again without
    // reconnecting.
    EXPECT_TRUE(b.client.InLobby());
  }
  // This room is hidden, yet it holds its name: B's create with the same one is refused.
  a.client.CreateRoom("12345", RoomOptions{false, true, 2});
  ASSERT_TRUE(a.WaitFor("joined"));
  b.client.CreateRoom("12345", RoomOptions{});
  EXPECT_TRUE(b.WaitFor("createFailed:nameTaken"));
  b.client.CreateRoom("99999", RoomOptions{});
  EXPECT_TRUE(b.WaitFor("createFailed:badName"));
}

TEST_F(Rooms, HostHandsOverWhenTheHostLeaves) {
  GameClient a(server.url()), b(server.url());
  int viewA = 0;
  MeetAtRandom(a, b, viewA);
  EXPECT_TRUE(a.client.IsHost());
  EXPECT_FALSE(b.client.IsHost());
  a.client.LeaveRoom();
  ASSERT_TRUE(b.WaitFor("host:2"));
  // There is no wait here, so the leaving must have been logged by the time host:2 was.
  EXPECT_TRUE(b.Has("playerLeft:1"));
  EXPECT_TRUE(b.client.IsHost());
  EXPECT_EQ(b.client.CurrentRoom()->playerCount, 1);
  // The leaver's object went with it.
  EXPECT_TRUE(b.client.Objects().empty());
  EXPECT_TRUE(a.WaitFor("left"));
  // Only the host may change the room.
  GameClient c(server.url());
  ASSERT_TRUE(c.ConnectToLobby());
  // A's seat is free again, but its number is not given out anew: C enters as actor 3, not 1.
  c.client.JoinRoom("48213");
  ASSERT_TRUE(c.WaitFor("joined"));
  EXPECT_EQ(c.client.HostActor(), 2);
  b.client.SetHost(3);
  ASSERT_TRUE(c.WaitFor("host:3"));
  EXPECT_TRUE(c.client.IsHost());
}

TEST_F(Rooms, LateJoinerReceivesTheExistingObjectsInOrder) {
  GameClient a(server.url()), b(server.url());
  ASSERT_TRUE(a.ConnectToLobby());
  ASSERT_TRUE(b.ConnectToLobby());
  a.client.CreateRoom("22222", RoomOptions{false, true, 2});
  ASSERT_TRUE(a.WaitFor("joined"));
  const int first = a.client.Instantiate("OnLinePlayer");
  const int second = a.client.Instantiate("OnLinePlayer");
  // A view number is the actor times 1000 plus a count from 1: actor 1's second object is 1 * 1000
  // + 2 = 1002, and actor 2's first is 2001. Two actors' numbers therefore don't collide here.
  EXPECT_EQ(first, 1001);
  EXPECT_EQ(second, 1002);
  // A request answered to A proves the server has both objects before B asks to join.
  a.events.clear();
  // A is the host already; the request is sent only for its answer.
  a.client.SetHost(1);
  ASSERT_TRUE(a.WaitFor("host:1"));
  b.client.JoinRoom("22222");
  ASSERT_TRUE(b.WaitFor("joined"));
  const std::vector<std::string> expected = {
      "connected", "lobby", "joined", "object:1001:1:OnLinePlayer", "object:1002:1:OnLinePlayer"};
  // The whole log is compared, so an extra or misplaced event fails too. The objects must follow
  // "joined" and be there as soon as the wait for it returns.
  EXPECT_EQ(b.events, expected);
  // An object made after the join arrives as it is made.
  const int third = b.client.Instantiate("Bot");
  EXPECT_EQ(third, 2001);
  EXPECT_TRUE(a.WaitFor("object:2001:2:Bot"));
}

TEST_F(Rooms, AllRunsTheSendersCopyAtOnceAndOthersDoesNot) {
  GameClient a(server.url()), b(server.url());
  int viewA = 0;
  MeetAtRandom(a, b, viewA);
  std::vector<std::string> onA, onB;
  a.client.SetCallHandler(viewA, &onA, [&](const NetCall& c) { onA.push_back(c.method); });
  b.client.SetCallHandler(viewA, &onB, [&](const NetCall& c) { onB.push_back(c.method); });

  ASSERT_TRUE(a.client.Call(viewA, "HideButtonRPC", NetTarget::All, Json::array()));
  EXPECT_EQ(onA, std::vector<std::string>{"HideButtonRPC"});  // before any Service()
  ASSERT_TRUE(a.client.Call(viewA, "RPC_GameModeUpdate", NetTarget::Others, Json::array({1})));
  ASSERT_TRUE(WaitBoth(a, b, [&] { return onB.size() == 2; }));
  EXPECT_EQ(onB, (std::vector<std::string>{"HideButtonRPC", "RPC_GameModeUpdate"}));
  // The predicate is never true, so this just keeps both clients running for 100 ms, time for a
  // wrong echo to reach A.
  WaitBoth(
      a, b, [] { return false; }, 100ms);
  EXPECT_EQ(onA, std::vector<std::string>{"HideButtonRPC"});  // never echoed back
}

TEST_F(Rooms, JoinRandomRespectsVisibilityAndOpenness) {
  GameClient a(server.url()), b(server.url());
  ASSERT_TRUE(a.ConnectToLobby());
  ASSERT_TRUE(b.ConnectToLobby());
  a.client.CreateRoom("33333", RoomOptions{false, true, 2});  // hidden
  ASSERT_TRUE(a.WaitFor("joined"));
  b.client.JoinRandomRoom();
  ASSERT_TRUE(b.WaitFor("randomFailed:noMatch"));
  a.client.SetRoomVisible(true);
  a.client.SetRoomOpen(false);
  // The test has no event to wait for after these two changes, so it gives the server time to take
  // them before B asks.
  WaitBoth(
      a, b, [] { return false; }, 100ms);
  // The hidden room already logged randomFailed:noMatch. Left in place, it would pass for the
  // closed room's answer.
  b.events.clear();
  b.client.JoinRandomRoom();
  ASSERT_TRUE(b.WaitFor("randomFailed:noMatch"));
  b.client.JoinRoom("33333");
  ASSERT_TRUE(b.WaitFor("joinFailed:closed"));
  a.client.SetRoomOpen(true);
  WaitBoth(
      a, b, [] { return false; }, 100ms);
  b.client.JoinRandomRoom();
  ASSERT_TRUE(b.WaitFor("joined"));
  EXPECT_EQ(b.client.CurrentRoom()->name, "33333");
  // A guest may not change the room.
  b.client.SetRoomOpen(false);
  EXPECT_TRUE(b.client.CurrentRoom()->isOpen);
}

TEST_F(Rooms, DifferentVersionsNeverMeet) {
  GameClient a(server.url(), "1.4"), b(server.url(), "1.5");
  ASSERT_TRUE(a.ConnectToLobby());
  ASSERT_TRUE(b.ConnectToLobby());
  a.client.CreateRoom("12345", RoomOptions{});
  ASSERT_TRUE(a.WaitFor("joined"));
  // A's room is visible and has a free seat, so only the version keeps B out.
  b.client.JoinRandomRoom();
  ASSERT_TRUE(b.WaitFor("randomFailed:noMatch"));
  b.client.JoinRoom("12345");
  ASSERT_TRUE(b.WaitFor("joinFailed:notFound"));
  // The same name is free in the other version's namespace.
  b.client.CreateRoom("12345", RoomOptions{});
  ASSERT_TRUE(b.WaitFor("joined"));
  EXPECT_EQ(a.client.CurrentRoom()->playerCount, 1);
}

TEST_F(Rooms, APlayerWhoDropsIsReportedAndTheServerStampsTheSender) {
  GameClient a(server.url());
  ASSERT_TRUE(a.ConnectToLobby());
  a.client.CreateRoom("44444", RoomOptions{false, true, 2});
  ASSERT_TRUE(a.WaitFor("joined"));
  const int viewA = a.client.Instantiate("OnLinePlayer");
  std::vector<NetCall> calls;
  a.client.SetCallHandler(viewA, &calls, [&](const NetCall& c) { calls.push_back(c); });
  {
    // A raw socket lets the test write the message fields itself, among them a sender that
    // GameClient would not claim.
    RawClient raw(server.port(), "/game");
    ASSERT_TRUE(raw.ok());
    raw.SendText(R"({"t":"hello","appVersion":"1.4","revision":1})");
    raw.SendText(R"({"t":"joinRoom","name":"44444"})");
    ASSERT_TRUE(raw.ReadType("joined"));
    // A claimed sender is ignored; the server writes the real one.
    raw.SendText(R"({"t":"rpc","view":)" + std::to_string(viewA) +
                 R"(,"method":"HideButtonRPC","sender":1,"args":[]})");
    ASSERT_TRUE(a.Wait([&] { return calls.size() == 1; }));
    // The message claimed 1, which is A; the raw client joined second, so 2 is right.
    EXPECT_EQ(calls[0].senderActor, 2);
  }  // the raw client's socket closes here
  // No leave message was sent, so the closed socket alone must lead to this event.
  EXPECT_TRUE(a.WaitFor("playerLeft:2"));
}

TEST_F(Rooms, DisconnectIsReportedAndAServerThatIsGoneFailsTheConnect) {
  GameClient a(server.url());
  ASSERT_TRUE(a.ConnectToLobby());
  a.client.Disconnect();
  ASSERT_TRUE(a.Wait([&] { return a.client.State() == NetState::Disconnected; }));
  // Only the prefix is compared; the reason after the colon is left open.
  EXPECT_EQ(a.events.back().rfind("disconnected:", 0), 0u);
  server.Stop();
  a.client.Connect("1.4");
  // The last event is still "disconnected:..." when this wait begins, so the log is never empty
  // when back() reads it.
  EXPECT_TRUE(a.Wait([&] { return a.events.back().rfind("connectFailed:", 0) == 0; }));
}

TEST_F(Rooms, APauseOutlastingTheBackgroundTimeDropsTheConnection) {
  GameClient a(server.url()), b(server.url());
  int viewA = 0;
  MeetAtRandom(a, b, viewA);
  a.client.SetBackgroundTimeout(0.4f);
  // A short pause is survived.
  a.client.OnApplicationPause(true);
  WaitBoth(
      a, b, [] { return false; }, 200ms);
  a.client.OnApplicationPause(false);
  // The 200 ms pause plus these 400 ms make 600 ms, more than the 0.4 s limit. A countdown that
  // went on after the resume would drop A here.
  WaitBoth(
      a, b, [] { return false; }, 400ms);
  EXPECT_TRUE(a.client.InRoom());
  EXPECT_FALSE(b.Has("playerLeft:1"));
  // A long one is not: this device hears of it, and the other player sees it leave.
  a.client.OnApplicationPause(true);
  // A is resumed only after B has seen it leave, which proves that the drop happens during the
  // pause and not on return.
  ASSERT_TRUE(WaitBoth(a, b, [&] { return b.Has("playerLeft:1"); }));
  a.client.OnApplicationPause(false);
  ASSERT_TRUE(a.Wait([&] { return a.client.State() == NetState::Disconnected; }));
  EXPECT_NE(a.events.back().find("background"), std::string::npos) << a.events.back();
}

}  // namespace
}  // namespace tarn::testing
