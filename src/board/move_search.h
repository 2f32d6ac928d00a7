// A computer level choosing a move on a worker thread, so that no frame waits for its search:
// the computer's move, and the hint. One search at a time; the main thread starts it, may ask it
// to stop early, and takes its move.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

#include "rules/computer.h"

namespace tarn {

class MoveSearch {
 public:
  MoveSearch(rules::Level level, std::uint64_t seed);
  ~MoveSearch();  // stops a search under way and waits for its thread
  MoveSearch(const MoveSearch&) = delete;
  MoveSearch& operator=(const MoveSearch&) = delete;

  // Perfect's table (none for another variant); it must outlive the search.
  void UseTable(const rules::SolvedTable* table);

  // Starts choosing the move of the side to move, given the hashes of the match's earlier
  // positions; a search under way is abandoned first. Limits as MatchLimits gives them.
  void Start(const rules::Position& position, std::vector<std::uint64_t> history);
  // A search was started and its move not yet taken.
  bool Pending() const { return worker_.joinable(); }
  bool Done() const { return done_.load(std::memory_order_acquire); }
  // Asks the search to stop at once with the best move it has.
  void Hurry() { hurry_.store(true, std::memory_order_relaxed); }
  // The move, waiting for the worker if it has not finished; nothing when no search is pending or
  // the side has no move.
  std::optional<rules::Move> Take();

  rules::Level level() const { return computer_.level(); }

 private:
  void Abandon();

  rules::Computer computer_;
  std::thread worker_;
  std::atomic<bool> hurry_{false};
  std::atomic<bool> done_{false};
  std::optional<rules::Move> move_;  // written by the worker before done_
};

// What a level searches for a move in a match. In a window, the level's time budget, but never
// past the moment its piece is to be selected. On the virtual clock a fixed number of nodes (the
// arena's), so that the move does not depend on the machine's speed and a run repeats exactly.
rules::SearchLimits MatchLimits(rules::Level level, const std::atomic<bool>* hurry);

// The time from the start of the computer's turn to the selection of its piece.
inline constexpr float kComputerSelectsAfter = 1.3f;

}  // namespace tarn
