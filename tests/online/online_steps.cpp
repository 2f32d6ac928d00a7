/*
 * Builds script text for players and checks the results through their dumps. The fixture owns one
 * server and two players: a meeting helper brings both into a match, FirstMover tells whose turn
 * it is, Move taps on one device, and ExpectBoards polls until both boards agree. Compose can
 * replace the position in between. Points are given on the board of the player concerned, and k on
 * one board is 38 - k on the other. A failed ASSERT leaves only the helper it stands in, not the
 * calling test.
 */
#include "online_steps.h"

#include <thread>

namespace tarn::testing {

// The name is put between the quotes unescaped, so it must not contain a quote itself. The text
// ends with a line end, so further steps can be appended directly.
std::string EnterName(const std::string& name) {
  return "frames 1\n"
         "until active m_EnterNameScreen within 5\n"
         "type m_PlayerInput \"" +
         name +
         "\"\n"
         "tap m_EnterNameScreen/m_OkButton\n"
         "expect inactive m_EnterNameScreen\n";
}

std::string PlayNow() {
  return "tap m_PlayNowButton\n"
         "until scene LudoInGame within 5\n"
         "until active onLineControllerScript/m_Vs_Bg within 300\n";
}

// Also false when the dump cannot be read, so false alone does not prove that the object is
// inactive.
bool Active(Player& player, const std::string& path) {
  const Json node = player.Dump(path);
  return node.is_object() && node.value("active", false);
}

bool HasChild(const Json& node, const std::string& name) {
  if (!node.is_object()) return false;
  for (const Json& child : node.value("children", Json::array()))
    if (child.value("name", "") == name) return true;
  return false;
}

// The deadline is wall-clock time and is checked after a frame and a dump, so at least one check
// is made even with a deadline of zero. holds may be handed a null or discarded Json when the dump
// fails. A script line that fails ends the loop with false.
bool FrameByFrame(Player& player, const std::string& path,
                  const std::function<bool(const Json&)>& holds,
                  std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (player.Run("frames 1\n")) {
    if (holds(player.Dump(path))) return true;
    if (std::chrono::steady_clock::now() > end) return false;
  }
  return false;
}

// Works on its own copy of the options and replaces only this variable; other environment entries
// stay.
Player::Options ShortKeepAlive(Player::Options options) {
  options.environment["TARN_KEEPALIVE_SCALE"] = std::to_string(kKeepAliveScale);
  return options;
}

double SecondsSince(std::chrono::steady_clock::time_point then) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - then).count();
}

// The key ends with the blank before the value, so atoi starts at the number: a line ending in "}
// 3" gives 3. Without such a line the result is -1, which TearDown treats as nothing to check.
int RefusedCalls(const ServerProcess& server) {
  const std::string metrics = server.Get("/metrics").second;
  const std::string key = "tarn_errors_total{code=\"badCall\"} ";
  const auto at = metrics.find(key);
  return at == std::string::npos ? -1 : std::atoi(metrics.c_str() + at + key.size());
}

// Honest and cheated matches start the server with the same arguments and differ only in what
// TearDown demands. The players are declared after the server, so they are destroyed before it.
OnlineMatch::OnlineMatch(Refereeing how)
    : refereeing(how),
      server(how == Refereeing::kOff ? std::vector<std::string>{"--referee", "off"}
                                     : std::vector<std::string>{}) {}

void OnlineMatch::TearDown() {
  // The referee and the game agree on every call an honest device makes.
  // (A test that stopped the server has nothing to read.)
  const int refused = RefusedCalls(server);
  if (refereeing == Refereeing::kHonest && refused >= 0) {
    EXPECT_EQ(refused, 0) << Logs();
  }
}

Player::Options OnlineMatch::Options(uint32_t seed, std::string scene) const {
  Player::Options options;
  options.serverUrl = server.url();
  options.seed = seed;
  options.scene = std::move(scene);
  return options;
}

std::string OnlineMatch::Logs() {
  return (a ? a->Log() : "") + (b ? b->Log() : "");
}

// A must already be waiting in its room before B looks for one, so that B joins it and A is the
// host with the Go button. A player the test has already made is kept, which lets it choose other
// options.
void OnlineMatch::MeetAndStart(bool nameInLobby) {
  if (!a) a = std::make_unique<Player>("alice", Options(11));
  if (!b) b = std::make_unique<Player>("bob", Options(12));
  ASSERT_TRUE(a->Run((nameInLobby ? EnterName("Alice") : "") + PlayNow() +
                     "until active onLineControllerScript/m_TimerBg within 5\n"
                     "expect inactive onLineControllerScript/m_InviteFriendButton\n"
                     "expect inactive onLineControllerScript/m_ShareScreen\n"))
      << Logs();
  // Sent without waiting, so A can carry on while B joins; the Wait below collects the outcome of
  // these lines.
  b->Send((nameInLobby ? EnterName("Bob") : "") + PlayNow() +
          "until exists onLineControllerScript/Opp_Parent/OnLinePlayer within 10\n"
          "expect inactive onLineControllerScript/m_TimerBg\n"
          "expect inactive onLineControllerScript/m_GoButton\n");
  ASSERT_TRUE(
      a->Run("until active onLineControllerScript/m_GoButton within 10\n"
             "expect exists onLineControllerScript/Opp_Parent/OnLinePlayer\n"
             "tap onLineControllerScript/m_GoButton\n"
             "until inactive onLineControllerScript within 5\n"))
      << Logs();
  ASSERT_TRUE(b->Wait()) << Logs();
  ASSERT_TRUE(b->Run("until inactive onLineControllerScript within 10\n")) << Logs();
}

// Both players must exist already, since none is made here. The room's id is read from A's screen
// and typed on B's, and the layout has to be picked before Go starts the match.
void OnlineMatch::MeetInFriendRoomOnTheTriangles() {
  ASSERT_TRUE(a->Run(EnterName("Alice") +
                     "until color m_MyChatStatus 0 1 0 1 within 10\n"
                     "tap m_NewGameButton\n"
                     "until scene LudoInGame within 3\n"
                     "until active onLineControllerScript/m_ShareScreen within 10\n"))
      << Logs();
  const std::string id = a->Text("onLineControllerScript/lbl_GameId");
  ASSERT_TRUE(b->Run(EnterName("Bob") +
                     "tap m_JoinFriendGameButton\n"
                     "type InputGameId \"" +
                     id +
                     "\"\n"
                     "tap m_JoinGameButton\n"
                     "until active onLineControllerScript/lbl_WaitingForHost within 10\n"))
      << Logs();
  ASSERT_TRUE(
      a->Run("until active onLineControllerScript/m_GoButton within 10\n"
             "tap onLineControllerScript/m_GameMode2\n"
             "tap onLineControllerScript/m_GoButton\n"
             "until inactive onLineControllerScript within 3\n"))
      << Logs();
  ASSERT_TRUE(b->Run("until inactive onLineControllerScript within 5\n")) << Logs();
}

// A piece keeps the number of its starting point wherever it goes, so a move names both the point
// it leaves and the piece.
void OnlineMatch::ShutTheFirstMoverIn() {
  Player* first = FirstMover();
  ASSERT_NE(first, nullptr) << Logs();
  Player& second = first == a.get() ? *b : *a;

  // On the first mover's board (the second mover names its own: point k there is 38 - k).
  Move(*first, 13, 13, 19);
  Move(second, 13, 13, 25);  // over 19 to the first mover's 13
  Move(*first, 14, 14, 19);
  // On the first mover's board this is 29 to 25, refilling the point that the capturing piece
  // left.
  Move(second, 9, 9, 13);
  Move(*first, 19, 14, 14);
  // Still piece 9, now leaving its point 13: on the first mover's board it goes from 25 to 19, the
  // point just vacated.
  Move(second, 13, 9, 19);
  // The first mover is down to seven pieces against eight, having lost piece 13. Pieces 25 and 29
  // of the other side now stand on 13 and 19.
  ExpectBoards(*first, second,
               {{7, 'N'},
                {8, 'N'},
                {9, 'N'},
                {10, 'N'},
                {11, 'N'},
                {13, 'F'},
                {14, 'N'},
                {15, 'N'},
                {19, 'F'},
                {23, 'F'},
                {24, 'F'},
                {27, 'F'},
                {28, 'F'},
                {30, 'F'},
                {31, 'F'}});
  ASSERT_TRUE(
      first->Run("until active podiumScreen within 8\n"
                 "expect text podiumScreen/lbl_Winner \"try again\"\n"))
      << Logs();
  ASSERT_TRUE(
      second.Run("until active podiumScreen within 8\n"
                 "expect text podiumScreen/lbl_Winner \"Winner\"\n"))
      << Logs();
}

// Polls up to 60 times with 100 ms between tries, so it takes at least 6 s to give up. The checks
// inside are not fatal and a player is still returned after they fail; callers must test for
// nullptr.
Player* OnlineMatch::FirstMover() {
  for (int i = 0; i < 60; ++i) {
    const bool aFirst = Active(*a, "youPlayer/m_Arrow"), bFirst = Active(*b, "youPlayer/m_Arrow");
    if (aFirst || bFirst) {
      // The same first mover on both devices: its arrow swings on both.
      EXPECT_NE(aFirst, bFirst);
      EXPECT_TRUE(Active(*(aFirst ? b : a), "oppPlayer/m_Arrow"));
      return aFirst ? a.get() : b.get();
    }
    std::this_thread::sleep_for(100ms);
  }
  return nullptr;
}

namespace {

// vertex is the point's full node name, ready for use in a script path; name is the piece's
// number, which need not match the point it stands on.
struct Piece {
  std::string vertex;
  int name;
};

// Descends like the harness's board reader, but keeps each piece's number instead of its side. A
// child of a point counts as a piece only if it has a "gotu" part.
std::vector<Piece> Pieces(const Json& node) {
  std::vector<Piece> pieces;
  if (!node.is_object()) return pieces;
  const std::string name = node.value("name", "");
  if (name.rfind("Vertex_", 0) == 0) {
    for (const Json& child : node["children"])
      for (const Json& part : child["children"])
        if (part.value("name", "") == "gotu")
          pieces.push_back({name, std::atoi(child.value("name", "").c_str())});
    return pieces;
  }
  for (const Json& child : node.value("children", Json::array()))
    for (Piece& p : Pieces(child)) pieces.push_back(std::move(p));
  return pieces;
}

}  // namespace

// The entry (13, 19) moves piece 13 to 19 on the first board and piece 25 to 19 on the second.
// Kept pieces must still stand on their starting points, because the reparent path is built from
// the start number alone.
void OnlineMatch::Compose(Player& first, Player& second,
                          const std::vector<std::pair<int, int>>& pieces) {
  for (Player* p : {&first, &second}) {
    const bool mirrored = p == &second;
    std::string lines;
    std::vector<std::pair<int, int>> keep;
    for (auto [start, to] : pieces)
      keep.emplace_back(mirrored ? 38 - start : start, mirrored ? 38 - to : to);
    for (const Piece& piece : Pieces(p->Dump("Board"))) {
      bool kept = false;
      for (auto [start, to] : keep) kept = kept || piece.name == start;
      // Removals are written before the moves below, so a target point is rid of unwanted pieces
      // before a kept one arrives.
      if (!kept) lines += "destroy " + piece.vertex + "/" + std::to_string(piece.name) + "\n";
    }
    for (auto [start, to] : keep)
      if (start != to)
        lines += "reparent " + Point(start) + "/" + std::to_string(start) + " " + Point(to) + "\n";
    ASSERT_TRUE(p->Run(lines)) << Logs();
  }
}

// Waits for the mover's own arrow, then taps the piece and its target, such as
// Vertex_13-25/13/gotu and Vertex_19-19. It does not wait for the move to show; the next Move or
// ExpectBoards does that.
void OnlineMatch::Move(Player& mover, int from, int piece, int to) {
  ASSERT_TRUE(
      mover.Run("until active youPlayer/m_Arrow within 20\n"
                "tap " +
                Point(from) + "/" + std::to_string(piece) + "/gotu\n" + "tap " + Point(to) + "\n"))
      << Logs();
}

// Both boards must match in the same round; with 50 rounds and 100 ms pauses it allows at least 5
// s for a move to travel.
void OnlineMatch::ExpectBoards(Player& first, Player& second, const BoardState& expected) {
  BoardState one, other;
  for (int i = 0; i < 50; ++i) {
    one = ReadBoard(first);
    other = ReadBoard(second);
    if (one == expected && other == Mirrored(expected)) return;
    std::this_thread::sleep_for(100ms);
  }
  // Prints the last round read, with the second board turned back to the first player's view so
  // the lines can be compared directly.
  ADD_FAILURE() << "expected " << Describe(expected) << "\n"
                << first.name() << ": " << Describe(one) << "\n"
                << second.name() << " (mirrored): " << Describe(Mirrored(other)) << "\n"
                << Logs();
}

}  // namespace tarn::testing
