// A hostile client against the real server over loopback, speaking raw frames: guessing hidden
// rooms, floods of control frames and fragments, peers that trickle, one host taking every seat,
// squatting chat ids. Loopback addresses 127.0.0.x play the different hosts.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>

#include "honest_pair.h"

namespace tarn::testing {
namespace {

std::string JoinRoom(const std::string& name) {
  return R"({"t":"joinRoom","name":")" + name + "\"}";
}

std::string CreateRoom(const std::string& name) {
  return R"({"t":"createRoom","name":")" + name + R"(","visible":false})";
}

std::string ChatHello(const std::string& user, char secret) {
  return R"({"t":"hello","appId":"tarn-chat","appVersion":"1.1","region":"","userId":")" + user +
         R"(","secret":")" + std::string(64, secret) + R"(","revision":1})";
}

// "joined", the code of a joinFailed, or "(nothing)".
std::string Outcome(RawClient& raw) {
  for (auto frame = raw.Read(); frame; frame = raw.Read()) {
    const auto json = Json::parse(*frame, nullptr, false);
    if (json.is_discarded()) continue;
    if (json.value("t", "") == "joined") return "joined";
    if (json.value("t", "") == "joinFailed") return json.value("code", "(no code)");
  }
  return "(nothing)";
}

std::unique_ptr<RawClient> Greeted(uint16_t port, const std::string& source) {
  auto raw = std::make_unique<RawClient>(port, "/game", source);
  if (!raw->ok()) return nullptr;
  raw->SendText(kHello);
  if (!raw->ReadType("welcome")) return nullptr;
  return raw;
}

// The answer to a guess: "joined", or a joinFailed code, after a join by name.
std::string Guess(RawClient& raw, const std::string& name) {
  raw.SendText(JoinRoom(name));
  return Outcome(raw);
}

std::string MetricsLine(const ServerProcess& server, const std::string& prefix) {
  const std::string text = server.Get("/metrics").second;
  const auto at = text.find(prefix);
  return at == std::string::npos ? "(missing " + prefix + ")"
                                 : text.substr(at, text.find('\n', at) - at);
}

// ---- Guessing the name of a hidden room

// One host with sixteen connections tries every name in order, by joining or by creating (a
// created room means the name was free; nameTaken means it was found), for three seconds.
TEST(RoomGuessing, AHiddenRoomIsNotFoundFromOneHostAndItsFriendStillJoins) {
  for (const bool byCreate : {false, true}) {
    SCOPED_TRACE(byCreate ? "guessing by create" : "guessing by join");
    // A thousand names and no message rate to speak of: only the guessing limits stand.
    ServerProcess server({"--room-name-min", "10000", "--room-name-max", "10999", "--rate", "1000",
                          "--rate-burst", "1000"});
    GameClient host(server.url());
    ASSERT_TRUE(host.ConnectToLobby());
    host.client.CreateRoom("10777", RoomOptions{false, true, 2});
    ASSERT_TRUE(host.WaitFor("joined"));

    std::vector<std::unique_ptr<RawClient>> guessers;
    for (int i = 0; i < 16; ++i) {
      guessers.push_back(Greeted(server.port(), "127.0.0.9"));
      ASSERT_TRUE(guessers.back());
    }
    int next = 10000, answered = 0, refused = 0;
    bool found = false;
    const auto end = std::chrono::steady_clock::now() + 3s;
    for (size_t turn = 0; !found && next <= 10999 && std::chrono::steady_clock::now() < end;
         ++turn) {
      RawClient& raw = *guessers[turn % guessers.size()];
      const std::string name = std::to_string(next);
      raw.SendText(byCreate ? CreateRoom(name) : JoinRoom(name));
      const std::string outcome = Outcome(raw);
      if (outcome == "rateLimited") {
        ++refused;
        std::this_thread::sleep_for(5ms);
        continue;
      }
      ++answered;
      ++next;
      found = byCreate ? outcome == "nameTaken" : outcome == "joined";
      if (byCreate && outcome == "joined") {
        raw.SendText(R"({"t":"leaveRoom"})");
        ASSERT_TRUE(raw.ReadType("leftRoom"));
      }
    }
    EXPECT_FALSE(found) << "found after " << answered << " answered guesses";
    EXPECT_LT(answered, 20);
    EXPECT_GT(refused, 0);
    EXPECT_FALSE(host.Has("entered:2"));
    // The friend who was given the name joins at the first try.
    GameClient friendly(server.url());
    ASSERT_TRUE(friendly.ConnectToLobby());
    friendly.client.JoinRoom("10777");
    EXPECT_TRUE(friendly.WaitFor("joined"));
  }
}

TEST(RoomGuessing, MissesSlowAConnectionDownWithAGrowingDelay) {
  ServerProcess server({"--join-misses-per-connection", "2", "--join-misses-per-host", "100",
                        "--join-delay-ms", "500", "--join-delay-max-ms", "4000"});
  auto raw = Greeted(server.port(), "127.0.0.2");
  ASSERT_TRUE(raw);
  // Two misses are free; the third earns 500 ms, the fourth 1000 ms.
  for (const char* name : {"10001", "10002", "10003"}) EXPECT_EQ(Guess(*raw, name), "notFound");
  auto third = std::chrono::steady_clock::now();
  EXPECT_EQ(Guess(*raw, "10004"), "rateLimited");
  std::this_thread::sleep_until(third + 650ms);
  EXPECT_EQ(Guess(*raw, "10004"), "notFound");
  const auto fourth = std::chrono::steady_clock::now();
  std::this_thread::sleep_until(fourth + 650ms);
  EXPECT_EQ(Guess(*raw, "10005"), "rateLimited");
  std::this_thread::sleep_until(fourth + 1300ms);
  EXPECT_EQ(Guess(*raw, "10005"), "notFound");
  // Another connection of the host has misses of its own.
  auto other = Greeted(server.port(), "127.0.0.2");
  ASSERT_TRUE(other);
  EXPECT_EQ(Guess(*other, "10006"), "notFound");
  EXPECT_EQ(MetricsLine(server, "tarn_drops_total{reason=\"name_guess\"}"),
            "tarn_drops_total{reason=\"name_guess\"} 2");
}

TEST(RoomGuessing, MissesCountPerHostAndInTotal) {
  {
    SCOPED_TRACE("per host");
    ServerProcess server({"--join-misses-per-connection", "100", "--join-misses-per-host", "3",
                          "--join-delay-ms", "5000"});
    // A new connection per guess does not help: the host's fourth miss blocks it.
    for (const char* name : {"10001", "10002", "10003", "10004"}) {
      auto raw = Greeted(server.port(), "127.0.0.3");
      ASSERT_TRUE(raw);
      EXPECT_EQ(Guess(*raw, name), "notFound") << name;
    }
    auto blocked = Greeted(server.port(), "127.0.0.3");
    ASSERT_TRUE(blocked);
    EXPECT_EQ(Guess(*blocked, "10005"), "rateLimited");
    // Creating is a guess too (nameTaken would say the name exists).
    blocked->SendText(CreateRoom("10005"));
    EXPECT_EQ(Outcome(*blocked), "rateLimited");
    auto elsewhere = Greeted(server.port(), "127.0.0.4");
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(Guess(*elsewhere, "10005"), "notFound");
  }
  {
    SCOPED_TRACE("in total");
    // One miss a second for the whole server, five at once: the sixth host is refused.
    ServerProcess server({"--join-misses-per-second", "1"});
    for (int host = 10; host < 17; ++host) {
      auto raw = Greeted(server.port(), "127.0.0." + std::to_string(host));
      ASSERT_TRUE(raw);
      EXPECT_EQ(Guess(*raw, "10001"), host < 15 ? "notFound" : "rateLimited") << host;
    }
    std::this_thread::sleep_for(1200ms);
    auto later = Greeted(server.port(), "127.0.0.17");
    ASSERT_TRUE(later);
    EXPECT_EQ(Guess(*later, "10001"), "notFound");
  }
}

// ---- Frames that are not messages

TEST(Floods, ControlFramesAndFragmentsCountTowardTheRate) {
  ServerProcess server({"--rate", "20", "--rate-burst", "40"});
  HonestPair pair(server);
  const struct {
    const char* name;
    std::string start;
    std::string repeated;
  } floods[] = {
      {"pings", "", WireFrame(9, "")},
      {"pongs nobody asked for", "", WireFrame(10, "")},
      {"empty fragments of one message", WireFrame(1, "", false), WireFrame(0, "", false)},
  };
  for (const auto& flood : floods) {
    SCOPED_TRACE(flood.name);
    WireClient wire(server.port(), "/game");
    ASSERT_TRUE(wire.ok());
    wire.Send(WireFrame(1, kHello));
    ASSERT_TRUE(wire.ReadType("welcome"));
    std::string bytes = flood.start;
    for (int i = 0; i < 500; ++i) bytes += flood.repeated;
    wire.Send(bytes);
    EXPECT_EQ(CodeOf(wire.ReadType("error")), "rateLimited");
    EXPECT_EQ(CodeOf(wire.ReadType("bye")), "rateLimited");
    EXPECT_TRUE(wire.WaitClosed());
    pair.Step();
  }
  BusyWait(pair, 50ms);
  pair.Check();
}

TEST(Floods, APeerThatTricklesOrNeverAnswersAPingLosesItsSeat) {
  ServerProcess server(
      {"--idle-timeout-ms", "1500", "--pong-timeout-ms", "750", "--frame-timeout-ms", "2000"});
  HonestPair pair(server);
  const struct {
    const char* name;
    std::string start;
    std::string piece;  // sent every 250 ms
    bool answersPings;
    const char* reason;  // the drop counted in /metrics
  } trickles[] = {
      // The head of a 125-byte frame, then its payload a byte at a time.
      {"one byte at a time", WireFrame(1, std::string(125, 'x')).substr(0, 6), "x", false,
       "idle_timeout"},
      {"empty fragments", WireFrame(1, "", false), WireFrame(0, "", false), false, "idle_timeout"},
      {"empty fragments, answering pings", WireFrame(1, "", false), WireFrame(0, "", false), true,
       "slow_frame"},
  };
  int room = 66660;
  for (const auto& trickle : trickles) {
    SCOPED_TRACE(trickle.name);
    const std::string name = std::to_string(++room);
    GameClient host(server.url());
    ASSERT_TRUE(host.ConnectToLobby());
    host.client.CreateRoom(name, RoomOptions{false, true, 2});
    ASSERT_TRUE(host.WaitFor("joined"));
    WireClient wire(server.port(), "/game");
    ASSERT_TRUE(wire.ok());
    wire.Send(WireFrame(1, kHello) + WireFrame(1, JoinRoom(name)) + trickle.start);
    ASSERT_TRUE(host.WaitFor("entered:2"));
    const auto joined = std::chrono::steady_clock::now();
    auto nextPiece = joined;
    const bool dropped = PumpUntil(
        [&] {
          host.client.Service();
          pair.Step();
          if (std::chrono::steady_clock::now() >= nextPiece) {
            nextPiece += 250ms;
            wire.Send(trickle.piece);
          }
          if (!trickle.answersPings) return;
          while (auto frame = wire.Read(0ms))
            if (frame->opcode == 9) wire.Send(WireFrame(10, frame->payload));
        },
        [&] { return host.Has("playerLeft:2"); }, 6s);
    EXPECT_TRUE(dropped);
    EXPECT_LT(std::chrono::steady_clock::now() - joined, 3s);
    EXPECT_NE(MetricsLine(server, "tarn_drops_total{reason=\"" + std::string(trickle.reason)),
              "tarn_drops_total{reason=\"" + std::string(trickle.reason) + "\"} 0");
  }
  pair.Check();
}

// Friends who flood their statuses while the follower reads slowly (a phone on a poor link)
// must not get the follower's own connection dropped: it is given each friend's latest status.
TEST(Floods, AFriendsStatusFloodNeverDropsTheFollower) {
  ServerProcess server({"--rate", "100000", "--rate-burst", "100000"});
  const std::vector<std::string> friends = {"floodan100001", "floodbo100002", "floodcy100003",
                                            "flooddi100004"};
  WireClient follower(server.port(), "/chat");
  ASSERT_TRUE(follower.ok());
  follower.Send(WireFrame(1, ChatHello("reader100000", 'r')));
  ASSERT_TRUE(follower.ReadType("welcome"));
  std::string users;
  for (const auto& f : friends) users += (users.empty() ? "\"" : ",\"") + f + "\"";
  follower.Send(WireFrame(1, R"({"t":"addFriends","users":[)" + users + "]}"));
  std::vector<std::unique_ptr<RawClient>> flooders;
  for (std::size_t i = 0; i < friends.size(); ++i) {
    flooders.push_back(std::make_unique<RawClient>(server.port(), "/chat"));
    flooders.back()->SendText(ChatHello(friends[i], char('a' + i)));
    ASSERT_TRUE(flooders.back()->ReadType("welcome"));
  }
  // About 4 MB of statuses while the follower reads none: far more than the sockets hold.
  constexpr int kLast = 1000;
  const std::string pad(900, 'x');
  for (int n = 1; n <= kLast; ++n)
    for (auto& flooder : flooders)
      flooder->SendText(R"({"t":"setStatus","status":2,"message":{"n":)" + std::to_string(n) +
                        R"(,"pad":")" + pad + "\"}}");
  std::map<std::string, int64_t> latest;
  const auto allLatest = [&] {
    for (const auto& f : friends)
      if (latest[f] != kLast) return false;
    return true;
  };
  while (!allLatest()) {
    const auto frame = follower.Read(3s);
    if (!frame) break;
    const auto json = Json::parse(frame->payload, nullptr, false);
    if (!json.is_discarded() && json.value("t", "") == "status")
      latest[json.value("user", "")] = json["message"].value("n", int64_t(0));
  }
  for (const auto& f : friends) EXPECT_EQ(latest[f], kLast) << f;
  follower.Send(WireFrame(1, R"({"t":"ping","n":7})"));
  EXPECT_TRUE(follower.ReadType("pong"));
  EXPECT_EQ(MetricsLine(server, "tarn_drops_total{reason=\"slow_consumer\"}"),
            "tarn_drops_total{reason=\"slow_consumer\"} 0");
}

// ---- Seats

TEST(HostLimits, OneHostCannotTakeEverySeat) {
  ServerProcess server({"--max-connections", "80"});
  std::vector<std::unique_ptr<RawClient>> taken;
  for (int i = 0; i < 80; ++i) {
    auto raw = std::make_unique<RawClient>(server.port(), i % 2 ? "/chat" : "/game", "127.0.0.5");
    if (!raw->ok()) break;
    taken.push_back(std::move(raw));
  }
  EXPECT_EQ(taken.size(), 64u);  // the default per host, whatever the path
  RawClient elsewhere(server.port(), "/game", "127.0.0.6");
  EXPECT_TRUE(elsewhere.ok());
  // A seat given back can be taken again.
  taken.pop_back();
  EXPECT_TRUE(
      PumpUntil([] {}, [&] { return RawClient(server.port(), "/game", "127.0.0.5").ok(); }, 2s));
  EXPECT_NE(MetricsLine(server, "tarn_drops_total{reason=\"host_connections\"}"),
            "tarn_drops_total{reason=\"host_connections\"} 0");
}

// A connection that never upgrades (nothing sent, or half a request) takes one of its host's
// seats, and only for a moment.
TEST(HostLimits, ConnectionsThatNeverUpgradeTakeSeatsAndAreDroppedSoon) {
  ServerProcess server({"--max-connections-per-host", "4", "--http-timeout-ms", "500"});
  std::vector<std::unique_ptr<WireClient>> idle;
  for (int i = 0; i < 4; ++i) {
    idle.push_back(std::make_unique<WireClient>(server.port(), "", "127.0.0.9"));
    ASSERT_TRUE(idle.back()->ok());
    if (i % 2) idle.back()->Send("GET /game HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  }
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(RawClient(server.port(), "/game", "127.0.0.9").ok());
  for (auto& tcp : idle) EXPECT_TRUE(tcp->WaitClosed(2s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
  EXPECT_TRUE(RawClient(server.port(), "/game", "127.0.0.9").ok());
}

// At its descriptor limit the server closes what it cannot serve at once instead of leaving it
// in the backlog, says so once a second at most, and serves again when descriptors come back.
TEST(HostLimits, AtTheDescriptorLimitTheExcessIsClosedAtOnce) {
  ServerProcess server({"--max-connections-per-host", "1000"}, {}, {40, true});
  ASSERT_NE(server.port(), 0);
  {
    std::ifstream limits("/proc/" + std::to_string(server.pid()) + "/limits");
    std::string line;
    while (std::getline(limits, line))
      if (line.rfind("Max open files", 0) == 0 && line.find(" 40 ") == std::string::npos)
        GTEST_SKIP() << "the server raised its descriptor limit: " << line;
  }
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::unique_ptr<WireClient>> waiting;
  for (int i = 0; i < 80; ++i)
    waiting.push_back(std::make_unique<WireClient>(server.port(), "", "127.0.0.10"));
  std::size_t closed = 0;
  PumpUntil(
      [&] {
        closed = 0;
        for (auto& w : waiting) closed += w->WaitClosed(3ms);
      },
      [&] { return closed >= 40; }, 1500ms);
  EXPECT_GE(closed, 40u);  // the 80 less what about 25 descriptors serve
  // Closed ones come back as others try: still at most one line a second.
  while (std::chrono::steady_clock::now() - start < 2500ms)
    RawClient(server.port(), "/game", "127.0.0.10");
  const std::string log = server.Log();
  std::size_t lines = 0;
  for (auto at = log.find("event=accept.error"); at != std::string::npos;
       at = log.find("event=accept.error", at + 1))
    ++lines;
  EXPECT_GE(lines, 1u);
  EXPECT_LE(lines, 4u) << log;
  waiting.clear();
  EXPECT_TRUE(
      PumpUntil([] {}, [&] { return RawClient(server.port(), "/game", "127.0.0.10").ok(); }, 3s));
}

// ---- Chat ids

TEST(HostLimits, OneHostClaimsOnlyAFewNewChatIdsAMinute) {
  ServerProcess server;
  std::vector<std::unique_ptr<RawClient>> squatters;
  for (int i = 0; i < 11; ++i) {
    auto raw = std::make_unique<RawClient>(server.port(), "/chat", "127.0.0.7");
    ASSERT_TRUE(raw->ok());
    raw->SendText(ChatHello("squat" + std::to_string(100000 + i), 'a'));
    if (i < 10) {
      EXPECT_TRUE(raw->ReadType("welcome")) << i;
    } else {
      EXPECT_EQ(CodeOf(raw->ReadType("error")), "rateLimited");
      EXPECT_TRUE(raw->WaitClosed());
    }
    squatters.push_back(std::move(raw));
  }
  // An id the host already holds is no new claim; another host claims as it likes.
  squatters.clear();
  RawClient owner(server.port(), "/chat", "127.0.0.7");
  owner.SendText(ChatHello("squat100000", 'a'));
  EXPECT_TRUE(owner.ReadType("welcome"));
  RawClient neighbour(server.port(), "/chat", "127.0.0.8");
  neighbour.SendText(ChatHello("squat100010", 'b'));
  EXPECT_TRUE(neighbour.ReadType("welcome"));
  EXPECT_NE(MetricsLine(server, "tarn_drops_total{reason=\"claim_limit\"}"),
            "tarn_drops_total{reason=\"claim_limit\"} 0");
}

// A chat id holds only visible characters of one alphabet, and two ids that look alike are one
// claim: whoever claims the first keeps the look-alikes too.
TEST(ChatIds, LookAlikeAndInvisibleIdsAreRefused) {
  ServerProcess server;
  const auto answer = [&](const std::string& user, char secret) {
    RawClient raw(server.port(), "/chat");
    raw.SendText(ChatHello(user, secret));
    const auto frame = raw.Read();
    if (!frame) return std::string("(nothing)");
    const auto json = Json::parse(*frame, nullptr, false);
    return json.value("t", "") == "welcome" ? std::string("welcome") : CodeOf(frame);
  };
  ASSERT_EQ(answer("cop123456", 'a'), "welcome");
  ASSERT_EQ(answer("RaviK123456", 'a'), "welcome");
  const struct {
    const char* user;
    const char* code;
  } cases[] = {
      {"cop\u200b123456", "badMessage"},          // zero-width space
      {"\u202ecop123456", "badMessage"},          // right-to-left override
      {"\ufeffcop123456", "badMessage"},          // byte order mark
      {"cop\u2028123456", "badMessage"},          // line separator
      {"c\u043ep123456", "badMessage"},           // a Cyrillic o among Latin letters
      {"Ravi K123456", "badMessage"},             // a blank
      {"ab123456", "badMessage"},                 // a name part shorter than three
      {"cop12345", "badMessage"},                 // not six digits
      {"\u0441\u043e\u0440123456", "badSecret"},  // all Cyrillic, and it looks like cop
      {"COP123456", "badSecret"},
      {"c0p123456", "badSecret"},
      {"ravik123456", "badSecret"},
      {"cop654321", "welcome"},
  };
  for (const auto& c : cases) EXPECT_EQ(answer(c.user, 'b'), c.code) << c.user;
  EXPECT_EQ(answer("cop123456", 'a'), "welcome") << "the owner keeps the id";
}

TEST(HostLimits, AChatIdNeverUsedAgainExpires) {
  ServerProcess server({"--claim-expiry-s", "1"});
  const auto hello = [&](const std::string& user, char secret) {
    RawClient raw(server.port(), "/chat");
    raw.SendText(ChatHello(user, secret));
    return raw.ReadType("welcome").has_value();
  };
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(hello("left100000", 'a'));
  ASSERT_TRUE(hello("kept100000", 'a'));
  std::this_thread::sleep_until(start + 600ms);
  ASSERT_TRUE(hello("kept100000", 'a'));  // used again: its time starts over
  std::this_thread::sleep_until(start + 1300ms);
  EXPECT_FALSE(hello("kept100000", 'b'));
  std::this_thread::sleep_until(start + 2200ms);
  EXPECT_TRUE(hello("left100000", 'b'));  // the squatted id is free for its player again
  EXPECT_FALSE(hello("left100000", 'a'));
}

}  // namespace
}  // namespace tarn::testing
