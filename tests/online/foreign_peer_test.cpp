// The game against a peer that is not the game: a plain multiplayer client in the same room
// speaks the match's remote calls by their names and arguments. What the game sends arrives in
// that shape, what it is sent in that shape is played, and what is malformed, out of range or
// not the host's to say is ignored.
#include <thread>

#include "game_client.h"
#include "online_steps.h"

namespace tarn::testing {
namespace {

class ForeignPeer : public OnlineMatch {
 protected:
  ForeignPeer() : peer(server.url()) {}

  // Runs the lines on the player while the peer keeps up with the room.
  bool Run(Player& player, const std::string& lines) {
    player.Send(lines);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!player.Done()) {
      if (!player.Alive() || std::chrono::steady_clock::now() > deadline) return false;
      peer.client.Service();
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }
  void Pump(std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until) {
      peer.client.Service();
      std::this_thread::sleep_for(5ms);
    }
  }
  void Call(const std::string& method, Json args) {
    peer.client.Call(view, method, NetTarget::Others, std::move(args));
  }
  // The view of the game's player object, once the peer has seen it.
  int GameView() {
    for (const NetObjectInfo& o : peer.client.Objects())
      if (o.ownerActor != peer.client.LocalActor()) return o.viewId;
    return 0;
  }

  GameClient peer;
  int view = 0;
  std::vector<std::string> heard;  // "method args" of the calls on the game's object
};

TEST_F(ForeignPeer, HostingAFriendRoomItIsHeardOnlyInTheShapeTheGameSpeaks) {
  peer.client.SetLocalPlayerProperties(
      {{"name", "mallory"}, {"id", "mallory123456"}, {"avatarIndex", 3}});
  ASSERT_TRUE(peer.ConnectToLobby());
  peer.client.CreateRoom("54321", RoomOptions{false, true, 2});
  ASSERT_TRUE(peer.WaitFor("joined"));
  view = peer.client.Instantiate("OnLinePlayer");

  a = std::make_unique<Player>("alice", Options(51));
  ASSERT_TRUE(Run(*a, EnterName("Alice"))) << Logs();
  const std::string aliceId = a->Text("lbl_PlayerID").substr(5);
  ASSERT_TRUE(Run(*a,
                  "tap m_JoinFriendGameButton\n"
                  "type InputGameId \"54321\"\n"
                  "tap m_JoinGameButton\n"
                  "until exists onLineControllerScript/Opp_Parent/OnLinePlayer within 10\n"
                  "expect text Opp_Parent/OnLinePlayer/lbl_Name \"mallory\"\n"
                  "expect active onLineControllerScript/lbl_WaitingForHost\n"))
      << Logs();
  ASSERT_TRUE(peer.Wait([&] { return GameView() != 0; })) << Logs();
  peer.client.SetCallHandler(GameView(), this, [this](const NetCall& call) {
    heard.push_back(call.method + " " + call.args.dump());
  });

  // The host's layout reaches the guest; no layout 7, no layout given as text.
  Call("RPC_GameModeUpdate", {1});
  ASSERT_TRUE(Run(*a, "until active onLineControllerScript/m_SelectedImage_Mode1 within 5\n"))
      << Logs();
  Call("RPC_GameModeUpdate", {7});
  Call("RPC_GameModeUpdate", {"2"});
  // Nor a start with a layout out of range or arguments of the wrong kinds.
  Call("TimeOverAndStartGameRPC", {aliceId, 3});
  Call("TimeOverAndStartGameRPC", {1, aliceId});
  Pump(500ms);
  ASSERT_TRUE(Run(*a,
                  "expect active onLineControllerScript/m_SelectedImage_Mode1\n"
                  "expect inactive onLineControllerScript/m_SelectedImage_Mode2\n"
                  "expect active onLineControllerScript\n"))
      << Logs();

  // The start that names the guest by player id: the guest moves first, on layout 1.
  Call("TimeOverAndStartGameRPC", {aliceId, 1});
  ASSERT_TRUE(Run(*a,
                  "until inactive onLineControllerScript within 5\n"
                  "until active youPlayer/m_Arrow within 5\n"
                  "expect scale " +
                      Point(1) + " 0 0 0\n"))
      << Logs();
  EXPECT_EQ(a->ChildText("oppPlayer", "lbl_Name"), "mallory");
  EXPECT_EQ(a->ChildText("youPlayer", "lbl_Name"), "alice");

  // Malformed moves change nothing.
  const BoardState start = ReadBoard(*a);
  Call("PlayerChaalEnd", {"0", "Vertex_12-26", "Vertex_17-21"});
  Call("PlayerChaalEnd", {0, 12, 17});
  Call("PlayerChaalEnd", {0});
  Pump(500ms);
  EXPECT_EQ(ReadBoard(*a), start);

  // The game's move goes out as the direction and both point names of its own board.
  ASSERT_TRUE(Run(*a, "tap " + Point(12) + "/12/gotu\ntap " + Point(17) + "\n")) << Logs();
  ASSERT_TRUE(peer.Wait([&] { return heard.size() >= 2; }, 5s)) << Logs();
  EXPECT_EQ(heard, (std::vector<std::string>{"PlayerChaalEnd [0,\"Vertex_12-26\",\"Vertex_17-21\"]",
                                             "PlayerTurmEnd []"}));

  // The peer's move, named on its own board, is played on the game's board the other way up.
  Call("PlayerChaalEnd", {0, "Vertex_12-26", "Vertex_17-21"});
  Call("PlayerTurmEnd", Json::array());
  BoardState expected = start;
  expected.erase(12);
  expected[17] = 'N';
  expected.erase(26);
  expected[21] = 'F';
  BoardState now;
  for (int i = 0; i < 40 && (now = ReadBoard(*a)) != expected; ++i) Pump(100ms);
  EXPECT_EQ(now, expected) << Describe(now);
  EXPECT_TRUE(Run(*a, "until active youPlayer/m_Arrow within 5\n")) << Logs();
}

// One profile on two devices: both players carry one id, which then names nobody in particular;
// the host moves first, and the guest waits, whatever the start names.
TEST_F(ForeignPeer, WhenBothPlayersShareAnIdTheHostMovesFirst) {
  a = std::make_unique<Player>("alice", Options(71));
  ASSERT_TRUE(a->Run(EnterName("Alice"))) << Logs();
  const std::string aliceId = a->Text("lbl_PlayerID").substr(5);
  peer.client.SetLocalPlayerProperties({{"name", "alice"}, {"id", aliceId}, {"avatarIndex", 0}});
  ASSERT_TRUE(peer.ConnectToLobby());
  peer.client.CreateRoom("54322", RoomOptions{false, true, 2});
  ASSERT_TRUE(peer.WaitFor("joined"));
  view = peer.client.Instantiate("OnLinePlayer");
  ASSERT_TRUE(Run(*a,
                  "tap m_JoinFriendGameButton\n"
                  "type InputGameId \"54322\"\n"
                  "tap m_JoinGameButton\n"
                  "until exists onLineControllerScript/Opp_Parent/OnLinePlayer within 10\n"))
      << Logs();
  ASSERT_TRUE(peer.Wait([&] { return GameView() != 0; })) << Logs();
  Call("TimeOverAndStartGameRPC", {aliceId, 0});
  EXPECT_TRUE(Run(*a,
                  "until inactive onLineControllerScript within 5\n"
                  "until active oppPlayer/m_Arrow within 5\n"
                  "expect inactive youPlayer/m_Arrow\n"))
      << Logs();
}

TEST_F(ForeignPeer, AGuestCannotStartOrCloseTheHostsRoom) {
  a = std::make_unique<Player>("alice", Options(61));
  ASSERT_TRUE(a->Run(EnterName("Alice"))) << Logs();
  const std::string aliceId = a->Text("lbl_PlayerID").substr(5);
  ASSERT_TRUE(a->Run(PlayNow() + "until active onLineControllerScript/m_TimerBg within 5\n"))
      << Logs();
  peer.client.SetLocalPlayerProperties({{"name", "mallory"}, {"id", "mallory123456"}});
  ASSERT_TRUE(peer.ConnectToLobby());
  peer.client.JoinRandomRoom();
  ASSERT_TRUE(peer.WaitFor("joined"));
  view = peer.client.Instantiate("OnLinePlayer");
  ASSERT_TRUE(Run(*a, "until active onLineControllerScript/m_GoButton within 10\n")) << Logs();
  Call("HideButtonRPC", Json::array());
  Call("TimeOverAndStartGameRPC", {aliceId, 0});
  Pump(500ms);
  EXPECT_TRUE(Run(*a,
                  "expect active onLineControllerScript\n"
                  "expect active onLineControllerScript/m_GoButton\n"
                  "expect active onLineControllerScript/m_BackButton\n"))
      << Logs();
}

}  // namespace
}  // namespace tarn::testing
