// Script steps and checks the online tests share: entering the lobby, meeting in a room, who
// moves first, composing a position on both boards, and moves seen on both devices.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "support.h"

namespace tarn::testing {

// The lobby's first-use name entry, from the lobby's first frame.
std::string EnterName(const std::string& name);
// From the lobby to a world room of the waiting room.
std::string PlayNow();

bool Active(Player& player, const std::string& path);
bool HasChild(const Json& node, const std::string& name);

// For a player on the virtual clock, whose time must not run ahead of what the network brings:
// advances it one frame at a time until holds(the dump of path) or the deadline passes.
bool FrameByFrame(Player& player, const std::string& path,
                  const std::function<bool(const Json&)>& holds,
                  std::chrono::milliseconds deadline = 5s);

// The background keep-alives of the players ShortKeepAlive makes: a tenth of the game's (15 s in
// a match, 90 s in the waiting room), so that a test waits seconds for them, not minutes.
inline constexpr double kKeepAliveScale = 0.1;
inline constexpr double kMatchKeepAlive = 15 * kKeepAliveScale;
inline constexpr double kWaitingRoomKeepAlive = 90 * kKeepAliveScale;
Player::Options ShortKeepAlive(Player::Options options);

// Seconds on the wall clock since then.
double SecondsSince(std::chrono::steady_clock::time_point then);

// How the fixture's server referees the match: on, with two real games that never send a call it
// refuses; on, with a cheat in the room; or off, for a test that composes positions the server
// cannot see, or that speaks to the game's own checks.
enum class Refereeing { kHonest, kCheated, kOff };

// The number of match calls the server has refused.
int RefusedCalls(const ServerProcess& server);

// Two players of one online match, on one server.
class OnlineMatch : public ::testing::Test {
 protected:
  explicit OnlineMatch(Refereeing refereeing = Refereeing::kHonest);
  void TearDown() override;
  Player::Options Options(uint32_t seed, std::string scene = "OnLineModeScene") const;
  // A makes a world room and B joins it; A taps Go. Both are then in the match. Each enters its
  // name in the lobby first unless it has a profile already.
  void MeetAndStart(bool nameInLobby = true);
  // A makes a friend room, B joins it by its id, A picks the triangles (layout 2) and taps Go.
  void MeetInFriendRoomOnTheTriangles();
  // From the start of a match on the triangles: six moves shut the first mover in, and both
  // devices end the match (the first mover has lost).
  void ShutTheFirstMoverIn();
  // The player who moves first, once the first turn has begun on both devices (nullptr on a
  // time-out); the other one is second.
  Player* FirstMover();
  // Keeps only the given pieces and puts them where they go, the same position on both boards.
  // Each entry is (start point, point) on the first mover's board.
  void Compose(Player& first, Player& second, const std::vector<std::pair<int, int>>& pieces);
  // The mover's move on its own board: its piece named piece, from point from to point to.
  void Move(Player& mover, int from, int piece, int to);
  // Waits until the first mover's board reads expected and the other board the same, mirrored.
  void ExpectBoards(Player& first, Player& second, const BoardState& expected);
  std::string Logs();

  const Refereeing refereeing;
  ServerProcess server;
  std::unique_ptr<Player> a, b;
};

}  // namespace tarn::testing
