// Bad input from outside: each kind gets its error or disconnect, and a pair of honest players
// in another room notices nothing while it happens.
#include <gtest/gtest.h>

#include "honest_pair.h"

namespace tarn::testing {
namespace {

// Each TEST_F builds a new fixture and so its own server process, which means drop counters start
// at zero and nothing one test does to the server reaches the next. The time-outs are short so
// that drops happen within a test's patience.
class BadInput : public ::testing::Test {
 protected:
  // The rate leaves room for ordinary traffic: the malformed-frames test sends 11 messages on its
  // connection, hello and the last ping included, well inside the burst of 40.
  ServerProcess server{{"--handshake-timeout-ms", "600", "--idle-timeout-ms", "1500", "--rate",
                        "20", "--rate-burst", "40"}};
};

TEST_F(BadInput, MalformedFramesGetTheirErrorAndTheConnectionStays) {
  HonestPair pair(server);
  RawClient raw(server.port(), "/game");
  ASSERT_TRUE(raw.ok());
  raw.SendText(kHello);
  ASSERT_TRUE(raw.ReadType("welcome"));
  // The two rpc rows differ only in their arguments: a nested object is refused as badMessage,
  // while empty args get as far as notInRoom, since this connection never joins a room.
  const struct {
    std::string frame;
    const char* code;
  } cases[] = {
      {"{\"t\":\"joinRoom\",", "badJson"},
      {"[\"joinRoom\"]", "badJson"},
      {"{\"t\":\"teleport\"}", "unknownType"},
      {"{\"t\":\"joinRoom\",\"name\":12345}", "badMessage"},
      {"{\"t\":\"createRoom\",\"name\":\"12345\",\"maxPlayers\":\"two\"}", "badMessage"},
      {"{\"t\":\"rpc\",\"view\":1001,\"method\":\"m\",\"args\":[{\"deep\":1}]}", "badMessage"},
      {"{\"t\":\"rpc\",\"view\":1001,\"method\":\"m\",\"args\":[]}", "notInRoom"},
      {"{\"t\":\"hello\",\"appVersion\":\"1.4\",\"revision\":1}", "badMessage"},
  };
  // Each error is read before the next frame goes out, so a code can't be credited to the wrong
  // case, and the honest pair takes a step between cases.
  for (const auto& c : cases) {
    raw.SendText(c.frame);
    EXPECT_EQ(CodeOf(raw.ReadType("error")), c.code) << c.frame;
    pair.Step();
  }
  // The length is given because the data starts with a zero byte; without it the string would end
  // there and be empty.
  raw.SendBinary(std::string("\x00\x01\x02", 3));
  EXPECT_EQ(CodeOf(raw.ReadType("error")), "badJson");
  // Still served after all that.
  raw.SendText(R"({"t":"ping","n":5})");
  EXPECT_TRUE(raw.ReadType("pong"));
  pair.Check();
}

TEST_F(BadInput, AnythingButHelloFirstEndsTheConnection) {
  HonestPair pair(server);
  // A known type sent too early, text that is not JSON, and a hello with another revision. Each
  // needs a new connection because the server closes the one before.
  for (const std::string& first :
       {std::string("{\"t\":\"joinRandom\"}"), std::string("nonsense"),
        std::string(R"({"t":"hello","appVersion":"1.4","revision":9})")}) {
    RawClient raw(server.port(), "/game");
    ASSERT_TRUE(raw.ok());
    raw.SendText(first);
    const auto error = raw.ReadType("error");
    // The openings need not share a code, so anything but "(nothing)" passes.
    EXPECT_NE(CodeOf(error), "(nothing)") << first;
    EXPECT_TRUE(raw.ReadType("bye")) << first;
    EXPECT_TRUE(raw.WaitClosed()) << first;
    pair.Step();
  }
  pair.Check();
}

TEST_F(BadInput, AnOversizeFrameClosesTheConnection) {
  HonestPair pair(server);
  RawClient raw(server.port(), "/game");
  ASSERT_TRUE(raw.ok());
  raw.SendText(kHello);
  ASSERT_TRUE(raw.ReadType("welcome"));
  raw.SendText(R"({"t":"setProps","props":{"name":")" + std::string(5000, 'x') + "\"}}");
  EXPECT_TRUE(raw.WaitClosed());
  // 1009 is WebSocket's close code for a message too big to process.
  EXPECT_EQ(raw.closeCode(), 1009);
  BusyWait(pair, 50ms);
  pair.Check();
}

TEST_F(BadInput, AFloodAboveTheRateLimitIsCutOff) {
  HonestPair pair(server);
  RawClient raw(server.port(), "/game");
  ASSERT_TRUE(raw.ok());
  raw.SendText(kHello);
  ASSERT_TRUE(raw.ReadType("welcome"));
  // Sent without pausing: with a burst of 40 and 20 a second, admitting all 200 would take about 8
  // seconds.
  for (int i = 0; i < 200; ++i) raw.SendText(R"({"t":"ping","n":1})");
  EXPECT_EQ(CodeOf(raw.ReadType("error")), "rateLimited");
  EXPECT_EQ(CodeOf(raw.ReadType("bye")), "rateLimited");
  EXPECT_TRUE(raw.WaitClosed());
  BusyWait(pair, 50ms);
  pair.Check();
}

TEST_F(BadInput, ASlowHandshakeIsDropped) {
  HonestPair pair(server);
  // Upgraded but never says hello.
  RawClient silent(server.port(), "/game");
  ASSERT_TRUE(silent.ok());
  // Connected over TCP but never finishes the HTTP upgrade.
  FrozenPeer mute(server.port(), "", {});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(CodeOf(silent.ReadType("bye", 3s)), "handshakeTimeout");
  EXPECT_TRUE(silent.WaitClosed());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  // The mute peer connected after the silent one, so its time-out ends a little later; this wait
  // comes before the counter is read.
  BusyWait(pair, 100ms);
  pair.Check();
  const auto metrics = server.Get("/metrics").second;
  // The two drops are the silent and the mute peer. Nothing else checks that the mute one was
  // dropped.
  EXPECT_NE(metrics.find("tarn_drops_total{reason=\"handshake_timeout\"} 2"), std::string::npos)
      << metrics;
}

TEST_F(BadInput, AFrozenPeerIsFoundByPingAndItsRoomIsTold) {
  HonestPair pair(server);
  GameClient host(server.url());
  ASSERT_TRUE(host.ConnectToLobby());
  host.client.CreateRoom("66666", RoomOptions{false, true, 2});
  ASSERT_TRUE(host.WaitFor("joined"));
  FrozenPeer frozen(server.port(), "/game", {kHello, R"({"t":"joinRoom","name":"66666"})"});
  ASSERT_TRUE(frozen.ok());
  ASSERT_TRUE(host.WaitFor("entered:2"));
  const auto joined = std::chrono::steady_clock::now();
  // Idle time-out 1.5 s here: pinged at 0.75 s, dropped at 1.5 s.
  ASSERT_TRUE(PumpUntil(
      [&] {
        // The host is under the same idle limit as the frozen peer, so it must be serviced while
        // waiting.
        host.client.Service();
        pair.Step();
      },
      [&] { return host.Has("playerLeft:2"); }, 5s));
  EXPECT_LT(std::chrono::steady_clock::now() - joined, 3s);
  EXPECT_TRUE(host.client.IsHost());
  pair.Check();
}

// No fixture here, because its short time-outs would hide the defaults.
TEST(DeadPeer, IsDetectedWithinTenSecondsWithTheDefaultSettings) {
  ServerProcess server;
  GameClient host(server.url());
  ASSERT_TRUE(host.ConnectToLobby());
  host.client.CreateRoom("66666", RoomOptions{false, true, 2});
  ASSERT_TRUE(host.WaitFor("joined"));
  FrozenPeer frozen(server.port(), "/game", {kHello, R"({"t":"joinRoom","name":"66666"})"});
  ASSERT_TRUE(host.WaitFor("entered:2"));
  const auto joined = std::chrono::steady_clock::now();
  // Waiting past the 10 s limit lets a slightly late drop fail on the measured time below.
  ASSERT_TRUE(host.WaitFor("playerLeft:2", 12s));
  EXPECT_LT(std::chrono::steady_clock::now() - joined, 10s);
  // The live client answered every ping meanwhile and is still there.
  EXPECT_TRUE(host.client.InRoom());
}

TEST(Http, HealthAndMetricsAndUnknownPaths) {
  ServerProcess server;
  EXPECT_EQ(server.Get("/healthz"), (std::pair<int, std::string>{200, "ok\n"}));
  GameClient a(server.url());
  ASSERT_TRUE(a.ConnectToLobby());
  a.client.CreateRoom("12345", RoomOptions{});
  ASSERT_TRUE(a.WaitFor("joined"));
  const auto [status, metrics] = server.Get("/metrics");
  EXPECT_EQ(status, 200);
  for (const char* line :
       {"tarn_connections{path=\"game\"} 1", "tarn_rooms 1",
        "tarn_relay_latency_seconds_bucket{le=\"+Inf\"}", "tarn_errors_total{code=\"noMatch\"} 0"})
    EXPECT_NE(metrics.find(line), std::string::npos) << line << "\n" << metrics;
  EXPECT_EQ(server.Get("/nothing-here").first, 404);
  RawClient wrongPath(server.port(), "/elsewhere");
  EXPECT_FALSE(wrongPath.ok());
}

TEST(Shutdown, ClientsAreToldAndTheServerExitsCleanly) {
  ServerProcess server;
  GameClient a(server.url()), b(server.url());
  ASSERT_TRUE(a.ConnectToLobby());
  ASSERT_TRUE(b.ConnectToLobby());
  a.client.CreateRoom("12345", RoomOptions{});
  ASSERT_TRUE(a.WaitFor("joined"));
  const auto start = std::chrono::steady_clock::now();
  // Stop runs on its own thread so that this one can keep both clients going while the server
  // shuts down. One client is in a room, the other still in the lobby.
  std::thread stopper([&] { EXPECT_EQ(server.Stop(), 0); });
  // This must not be an ASSERT: returning before the join would destroy a running std::thread,
  // which ends the whole test program.
  EXPECT_TRUE(WaitBoth(
      a, b, [&] { return a.Has("disconnected:shutdown") && b.Has("disconnected:shutdown"); }));
  stopper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

}  // namespace
}  // namespace tarn::testing
