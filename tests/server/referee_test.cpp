// A cheating opponent against the real server over loopback, speaking raw frames: the server
// keeps each room's match and relays only the calls its rules allow, so the honest device never
// hears a cheat, and the match goes on.
#include <gtest/gtest.h>

#include <memory>

#include "honest_pair.h"

namespace tarn::testing {
namespace {

constexpr int kHostView = 1001;
constexpr int kGuestView = 2001;

std::string Call(int view, const std::string& method, const Json& args) {
  return Json{{"t", "rpc"}, {"view", view}, {"method", method}, {"args", args}}.dump();
}

// What a relayed call looks like to its recipient: "method args".
std::string Heard(const std::optional<std::string>& frame) {
  if (!frame) return "(nothing)";
  const auto json = Json::parse(*frame, nullptr, false);
  if (json.is_discarded()) return "(bad json)";
  return json.value("method", "(no method)") + " " + json.value("args", Json()).dump();
}

// The host (the honest player, who moves first) and the guest (the cheat) in a room of their
// own, each with its player object, the start sent; both sides still to read what came.
class Match {
 public:
  explicit Match(const ServerProcess& server, bool start = true)
      : host(server.port(), "/game"), guest(server.port(), "/game") {
    Enter(host, "host-id", R"({"t":"createRoom","name":"55555","visible":false})", kHostView);
    Enter(guest, "guest-id", R"({"t":"joinRoom","name":"55555"})", kGuestView);
    EXPECT_TRUE(host.ReadType("objectCreated"));
    if (!start) return;
    host.SendText(Call(kHostView, "TimeOverAndStartGameRPC", {"host-id", 0}));
    EXPECT_EQ(Heard(guest.ReadType("rpc")), R"(TimeOverAndStartGameRPC ["host-id",0])");
  }

  RawClient host, guest;

 private:
  static void Enter(RawClient& raw, const std::string& id, const std::string& request, int view) {
    ASSERT_TRUE(raw.ok());
    raw.SendText(kHello);
    raw.SendText(R"({"t":"setProps","props":{"id":")" + id + R"("}})");
    raw.SendText(request);
    ASSERT_TRUE(raw.ReadType("joined"));
    raw.SendText(R"({"t":"instantiate","view":)" + std::to_string(view) +
                 R"(,"template":"OnLinePlayer"})");
  }
};

// Each side names the points of its own board: its pieces start on points 1-16.
const Json kHostMove = {0, "Vertex_12-26", "Vertex_17-21"};
const Json kGuestMove = {0, "Vertex_12-26", "Vertex_17-21"};
const Json kGuestSecondMove = {0, "Vertex_11-27", "Vertex_16-22"};

struct Cheat {
  const char* what;
  bool afterOwnMove;  // sent in the guest's turn after its move, else in the host's turn
  int view;
  const char* method;
  Json args;
};

const Cheat kCheats[] = {
    {"a legal move in the victim's turn", false, kGuestView, "PlayerChaalEnd", kGuestMove},
    {"a second move in one turn", true, kGuestView, "PlayerChaalEnd", kGuestSecondMove},
    {"a third move in one turn",
     true,
     kGuestView,
     "PlayerChaalEnd",
     {4, "Vertex_17-21", "Vertex_12-26"}},
    {"a turn end on the victim's view", false, kHostView, "PlayerTurmEnd", Json::array()},
    {"a turn end on the victim's view after a move", true, kHostView, "PlayerTurmEnd",
     Json::array()},
    {"a game-over with sixteen pieces each", false, kGuestView, "GameOverRPC", Json::array()},
    {"a game-over on the victim's view", true, kHostView, "GameOverRPC", Json::array()},
    {"a move named on the other board",
     true,
     kGuestView,
     "PlayerChaalEnd",
     {4, "Vertex_27-11", "Vertex_22-16"}},
};

void SendCheats(Match& match, bool afterOwnMove) {
  for (const Cheat& cheat : kCheats) {
    if (cheat.afterOwnMove != afterOwnMove) continue;
    match.guest.SendText(Call(cheat.view, cheat.method, cheat.args));
    EXPECT_EQ(CodeOf(match.guest.ReadType("error")), "badCall") << cheat.what;
  }
}

TEST(Referee, CheatsAreRefusedAndTheMatchGoesOn) {
  // Every cheat of the table once, with room to spare before the cheat is dropped.
  ServerProcess server({"--refused-calls-limit", "100"});
  Match match(server);
  SendCheats(match, false);
  match.host.SendText(Call(kHostView, "PlayerChaalEnd", kHostMove));
  match.host.SendText(Call(kHostView, "PlayerTurmEnd", Json::array()));
  EXPECT_EQ(Heard(match.guest.ReadType("rpc")), "PlayerChaalEnd " + kHostMove.dump());
  EXPECT_EQ(Heard(match.guest.ReadType("rpc")), "PlayerTurmEnd []");

  match.guest.SendText(Call(kGuestView, "PlayerChaalEnd", kGuestMove));
  SendCheats(match, true);
  match.guest.SendText(Call(kGuestView, "PlayerTurmEnd", Json::array()));
  // Had a cheat been relayed, it would have come before the guest's honest calls.
  EXPECT_EQ(Heard(match.host.ReadType("rpc")), "PlayerChaalEnd " + kGuestMove.dump());
  EXPECT_EQ(Heard(match.host.ReadType("rpc")), "PlayerTurmEnd []");

  // The host's turn again: its piece goes back where it came from.
  const Json back = {4, "Vertex_17-21", "Vertex_12-26"};
  match.host.SendText(Call(kHostView, "PlayerChaalEnd", back));
  EXPECT_EQ(Heard(match.guest.ReadType("rpc")), "PlayerChaalEnd " + back.dump());
  EXPECT_FALSE(match.host.ReadType("rpc", 300ms)) << "nothing else reached the honest player";
  EXPECT_NE(
      server.Get("/metrics")
          .second.find("tarn_errors_total{code=\"badCall\"} " + std::to_string(std::size(kCheats))),
      std::string::npos);
}

TEST(Referee, APeerThatKeepsCheatingIsDroppedAndTheOpponentLeft) {
  ServerProcess server({"--refused-calls-limit", "3"});
  Match match(server);
  for (int i = 0; i < 3; ++i) match.guest.SendText(Call(kGuestView, "GameOverRPC", Json::array()));
  EXPECT_EQ(CodeOf(match.guest.ReadType("bye")), "badCall");
  EXPECT_TRUE(match.guest.WaitClosed());
  // The honest device's ending: its opponent has left.
  const auto left = match.host.ReadType("playerLeft");
  ASSERT_TRUE(left);
  EXPECT_EQ(Json::parse(*left).value("actor", 0), 2);
  // Its device says it has won, which the referee now allows.
  match.host.SendText(Call(kHostView, "GameOverRPC", Json::array()));
  EXPECT_FALSE(match.host.ReadType("error", 300ms));
  EXPECT_NE(server.Get("/metrics").second.find("tarn_drops_total{reason=\"refused_calls\"} 1"),
            std::string::npos);
}

TEST(Referee, NoMatchMoveBeforeTheStartButRoomCallsRelay) {
  ServerProcess server;
  Match match(server, false);
  match.host.SendText(Call(kHostView, "PlayerChaalEnd", kHostMove));
  EXPECT_EQ(CodeOf(match.host.ReadType("error")), "badCall");
  // A start from the guest is not the host's: the room still has no match.
  match.guest.SendText(Call(kGuestView, "TimeOverAndStartGameRPC", {"guest-id", 0}));
  match.guest.SendText(Call(kGuestView, "PlayerChaalEnd", kGuestMove));
  EXPECT_EQ(CodeOf(match.guest.ReadType("error")), "badCall");
  match.guest.SendText(Call(kGuestView, "RPC_GameModeUpdate", {2}));
  EXPECT_EQ(Heard(match.host.ReadType("rpc")), R"(TimeOverAndStartGameRPC ["guest-id",0])");
  EXPECT_EQ(Heard(match.host.ReadType("rpc")), "RPC_GameModeUpdate [2]");
}

TEST(Referee, TheStartNamesTheFirstMoverAndTheLayout) {
  ServerProcess server;
  Match match(server, false);
  // Layout 1, the guest first: the host's move waits, the guest's is taken.
  match.host.SendText(Call(kHostView, "TimeOverAndStartGameRPC", {"guest-id", 1}));
  ASSERT_TRUE(match.guest.ReadType("rpc"));
  match.host.SendText(Call(kHostView, "PlayerChaalEnd", kHostMove));
  EXPECT_EQ(CodeOf(match.host.ReadType("error")), "badCall");
  match.guest.SendText(Call(kGuestView, "PlayerChaalEnd", kGuestMove));
  EXPECT_EQ(Heard(match.host.ReadType("rpc")), "PlayerChaalEnd " + kGuestMove.dump());
}

TEST(Referee, OffRelaysEveryCall) {
  ServerProcess server({"--referee", "off"});
  Match match(server);
  match.guest.SendText(Call(kGuestView, "GameOverRPC", Json::array()));
  EXPECT_EQ(Heard(match.host.ReadType("rpc")), "GameOverRPC []");
}

}  // namespace
}  // namespace tarn::testing
