// Script steps and checks the online tests share: entering the lobby, meeting in a room, who
// moves first, composing a position on both boards, and moves seen on both devices.
#pragma once

#include <gtest/gtest.h>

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

// Two players of one online match, on one server.
class OnlineMatch : public ::testing::Test {
 protected:
  Player::Options Options(uint32_t seed, std::string scene = "OnLineModeScene") const;
  // A makes a world room and B joins it; A taps Go. Both are then in the match. Each enters its
  // name in the lobby first unless it has a profile already.
  void MeetAndStart(bool nameInLobby = true);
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

  ServerProcess server;
  std::unique_ptr<Player> a, b;
};

}  // namespace tarn::testing
