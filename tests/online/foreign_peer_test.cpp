// The game against a peer that is not the game: a plain multiplayer client in the same room
// speaks the match's remote calls by their names and arguments. What the game sends arrives in
// that shape, what it is sent in that shape is played, and what is malformed, out of range or
// not the host's to say is ignored: by the game itself with the server's referee off, and with
// it on, by the server first.
#include <map>
#include <thread>

#include "game_client.h"
#include "online_steps.h"

namespace tarn::testing {
namespace {

class ForeignPeer : public OnlineMatch {
 protected:
  explicit ForeignPeer(Refereeing how = Refereeing::kOff) : OnlineMatch(how), peer(server.url()) {}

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

// How many objects of each name the tree holds, at any depth.
void CountNames(const Json& node, std::map<std::string, int>& counts) {
  if (node.is_array()) {
    for (const Json& root : node) CountNames(root, counts);
    return;
  }
  if (!node.is_object()) return;
  ++counts[node.value("name", "")];
  for (const Json& child : node.value("children", Json::array())) CountNames(child, counts);
}

// Every template the game registers is a name a peer can send; only its one player object is
// built, before the game joins or after.
TEST_F(ForeignPeer, OnlyOnePlayerObjectOfThePeerIsBuilt) {
  peer.client.SetLocalPlayerProperties(
      {{"name", "mallory"}, {"id", "mallory123456"}, {"avatarIndex", 3}});
  ASSERT_TRUE(peer.ConnectToLobby());
  peer.client.CreateRoom("54323", RoomOptions{false, true, 2});
  ASSERT_TRUE(peer.WaitFor("joined"));
  const std::vector<std::string> foreign = {"Coin",         "Goti",        "MultipleKill",
                                            "FriendPrefab", "GameManager", "ChatManager_p10",
                                            "OnLinePlayer"};
  view = peer.client.Instantiate("OnLinePlayer");
  for (const std::string& name : foreign) peer.client.Instantiate(name);

  a = std::make_unique<Player>("alice", Options(52));
  ASSERT_TRUE(Run(*a, EnterName("Alice"))) << Logs();
  std::map<std::string, int> before;
  CountNames(a->Dump(""), before);
  ASSERT_TRUE(Run(*a,
                  "tap m_JoinFriendGameButton\n"
                  "type InputGameId \"54323\"\n"
                  "tap m_JoinGameButton\n"
                  "until exists onLineControllerScript/Opp_Parent/OnLinePlayer within 10\n"))
      << Logs();
  for (const std::string& name : foreign) peer.client.Instantiate(name);
  // Calls follow the objects in the peer's order: once the layout shows, all have arrived.
  Call("RPC_GameModeUpdate", {1});
  ASSERT_TRUE(Run(*a, "until active onLineControllerScript/m_SelectedImage_Mode1 within 5\n"))
      << Logs();
  std::map<std::string, int> after;
  CountNames(a->Dump(""), after);
  // The player objects are the game's own and the peer's first.
  for (const std::string& name : foreign)
    EXPECT_EQ(after[name], before[name] + (name == "OnLinePlayer" ? 2 : 0)) << name;
  EXPECT_EQ(a->Text("Opp_Parent/OnLinePlayer/lbl_Name"), "mallory");
}

// Names reach the labels as text only: no control, format or direction characters, and no
// longer than a name is shown.
TEST_F(ForeignPeer, ThePeersNameIsShownWithoutControlOrDirectionCharacters) {
  const std::string name = "mal\u202Elo\x07ry\n\u2066\u200B\uFEFF" + std::string(60, 'x');
  peer.client.SetLocalPlayerProperties(
      {{"name", name}, {"id", "mallory123456"}, {"avatarIndex", 3}});
  ASSERT_TRUE(peer.ConnectToLobby());
  peer.client.CreateRoom("54324", RoomOptions{false, true, 2});
  ASSERT_TRUE(peer.WaitFor("joined"));
  view = peer.client.Instantiate("OnLinePlayer");

  a = std::make_unique<Player>("alice", Options(53));
  ASSERT_TRUE(Run(*a, EnterName("Alice"))) << Logs();
  const std::string aliceId = a->Text("lbl_PlayerID").substr(5);
  ASSERT_TRUE(Run(*a,
                  "tap m_JoinFriendGameButton\n"
                  "type InputGameId \"54324\"\n"
                  "tap m_JoinGameButton\n"
                  "until exists onLineControllerScript/Opp_Parent/OnLinePlayer within 10\n"))
      << Logs();
  const std::string shown = "mallory" + std::string(32 - 7, 'x');
  EXPECT_EQ(a->Text("Opp_Parent/OnLinePlayer/lbl_Name"), shown);
  ASSERT_TRUE(peer.Wait([&] { return GameView() != 0; })) << Logs();
  Call("TimeOverAndStartGameRPC", {aliceId, 1});
  ASSERT_TRUE(Run(*a, "until inactive onLineControllerScript within 5\n")) << Logs();
  EXPECT_EQ(a->ChildText("oppPlayer", "lbl_Name"), shown);
}

// A call of the cheating peer, on its own player object or on the game's.
struct Sent {
  bool onGamesObject;
  std::string method;
  Json args;
};
struct Cheat {
  const char* name;
  bool inPeersTurn;  // else in the game's first turn
  bool afterMove;    // in the peer's turn: after its one legal move
  std::vector<Sent> sent;
  std::string alsoExpected;  // script lines that hold on the game right after
};
void PrintTo(const Cheat& c, std::ostream* os) {
  *os << c.name;
}

// The peer's legal moves named on its own board: 12 to 17 (the game's 26 to 21), and then 13 to
// 18 (the game's 25 to 20). The game's first move is its 12 to 17.
const Json kPeersMove = {0, "Vertex_12-26", "Vertex_17-21"};
const Json kPeersSecondMove = {0, "Vertex_13-25", "Vertex_18-20"};

// Each cheat with the server's referee on (refused there) and off (ignored by the game).
class ForeignCheats : public ::testing::WithParamInterface<std::tuple<Cheat, bool>>,
                      public ForeignPeer {
 protected:
  ForeignCheats()
      : ForeignPeer(std::get<1>(GetParam()) ? Refereeing::kCheated : Refereeing::kOff) {}

  // The peer hosts a friend room on the whole board, the game joins, and the game moves first.
  void StartMatch() {
    peer.client.SetLocalPlayerProperties(
        {{"name", "mallory"}, {"id", "mallory123456"}, {"avatarIndex", 3}});
    ASSERT_TRUE(peer.ConnectToLobby());
    peer.client.CreateRoom("54330", RoomOptions{false, true, 2});
    ASSERT_TRUE(peer.WaitFor("joined"));
    view = peer.client.Instantiate("OnLinePlayer");
    a = std::make_unique<Player>("alice", Options(81));
    ASSERT_TRUE(Run(*a, EnterName("Alice"))) << Logs();
    const std::string aliceId = a->Text("lbl_PlayerID").substr(5);
    ASSERT_TRUE(Run(*a,
                    "tap m_JoinFriendGameButton\n"
                    "type InputGameId \"54330\"\n"
                    "tap m_JoinGameButton\n"
                    "until exists onLineControllerScript/Opp_Parent/OnLinePlayer within 10\n"))
        << Logs();
    ASSERT_TRUE(peer.Wait([&] { return GameView() != 0; })) << Logs();
    gamesView = GameView();
    peer.client.SetCallHandler(gamesView, this, [this](const NetCall& call) {
      heard.push_back(call.method + " " + call.args.dump());
    });
    Call("TimeOverAndStartGameRPC", {aliceId, 0});
    ASSERT_TRUE(Run(*a, "until active youPlayer/m_Arrow within 5\n")) << Logs();
  }
  void Send(const Sent& s) {
    peer.client.Call(s.onGamesObject ? gamesView : view, s.method, NetTarget::Others, s.args);
  }
  // The game's 12 to 17, and the peer's turn begun on the game's device.
  void GamesMove() {
    ASSERT_TRUE(Run(*a, "tap " + Point(12) + "/12/gotu\ntap " + Point(17) + "\n")) << Logs();
    ASSERT_TRUE(peer.Wait([&] { return heard.size() >= 2; }, 5s)) << Logs();
    EXPECT_EQ(heard.back(), "PlayerTurmEnd []");
    ASSERT_TRUE(Run(*a, "until active oppPlayer/m_Arrow within 5\n")) << Logs();
  }
  // The board, waited for until it reads as expected.
  BoardState BoardOnceIt(const BoardState& expected) {
    BoardState now;
    for (int i = 0; i < 40 && (now = ReadBoard(*a)) != expected; ++i) Pump(100ms);
    return now;
  }

  int gamesView = 0;
};

// Each is ignored: the board stays as it was, and the match goes on as if nothing had come.
TEST_P(ForeignCheats, AreIgnoredAndTheMatchGoesOn) {
  const Cheat& c = std::get<0>(GetParam());
  StartMatch();
  ASSERT_FALSE(HasFatalFailure());
  BoardState board = ReadBoard(*a);
  const auto move = [](BoardState& on, int from, int to) {
    on[to] = on[from];
    on.erase(from);
  };
  BoardState afterGames = board, afterPeers = board;
  move(afterGames, 12, 17);
  afterPeers = afterGames;
  move(afterPeers, 26, 21);

  if (c.inPeersTurn) {
    GamesMove();
    ASSERT_FALSE(HasFatalFailure());
    board = afterGames;
    if (c.afterMove) {
      Call("PlayerChaalEnd", kPeersMove);
      board = afterPeers;
    }
  }
  for (const Sent& s : c.sent) Send(s);
  // Longer than the pause after a turn's end: a turn passed by mistake would show by then.
  Pump(1500ms);
  EXPECT_EQ(ReadBoard(*a), board) << Describe(ReadBoard(*a));
  if (refereeing == Refereeing::kCheated) {
    EXPECT_EQ(RefusedCalls(server), int(c.sent.size())) << "every cheat refused by the server";
  }
  EXPECT_TRUE(Run(*a, std::string("expect inactive podiumScreen\n") +
                          (c.inPeersTurn ? "expect active oppPlayer/m_Arrow\n"
                                         : "expect active youPlayer/m_Arrow\n") +
                          c.alsoExpected))
      << Logs();

  if (!c.inPeersTurn) {
    GamesMove();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(heard,
              (std::vector<std::string>{"PlayerChaalEnd [0,\"Vertex_12-26\",\"Vertex_17-21\"]",
                                        "PlayerTurmEnd []"}));
    Call("PlayerChaalEnd", kPeersMove);
  } else if (!c.afterMove) {
    Call("PlayerChaalEnd", kPeersMove);
  }
  Call("PlayerTurmEnd", Json::array());
  EXPECT_EQ(BoardOnceIt(afterPeers), afterPeers) << Describe(ReadBoard(*a));
  EXPECT_TRUE(Run(*a,
                  "until active youPlayer/m_Arrow within 5\n"
                  "expect inactive podiumScreen\n"))
      << Logs();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ForeignCheats,
    ::testing::Combine(
        ::testing::Values(
            Cheat{"ALegalMoveOutOfTurn", false, false, {{false, "PlayerChaalEnd", kPeersMove}}, ""},
            Cheat{
                "TwoMovesInOneTurn", true, true, {{false, "PlayerChaalEnd", kPeersSecondMove}}, ""},
            // The game's 13 to 18, named as the peer sees it.
            Cheat{"AMoveOfTheGamesOwnPiece",
                  true,
                  false,
                  {{false, "PlayerChaalEnd", {4, "Vertex_25-13", "Vertex_20-18"}}},
                  "expect inactive " + Point(13) + "/13/ringSprite\n"},
            Cheat{
                "ATurnEndWithoutAMove", true, false, {{false, "PlayerTurmEnd", Json::array()}}, ""},
            Cheat{"ATurnEndOnTheGamesOwnView",
                  false,
                  false,
                  {{true, "PlayerTurmEnd", Json::array()}},
                  ""},
            Cheat{"GameOverAtSixteenAll",
                  false,
                  false,
                  {{false, "GameOverRPC", Json::array()}, {true, "GameOverRPC", Json::array()}},
                  ""}),
        ::testing::Bool()),
    [](const auto& param) {
      return std::string(std::get<0>(param.param).name) +
             (std::get<1>(param.param) ? "_Refereed" : "_ByTheGame");
    });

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
