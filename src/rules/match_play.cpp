/*
 * Plays a match as one loop: test for an end, ask the side to move, record the hash, make the
 * move. Each hash is pushed just before its position is left, so players see only earlier
 * positions.
 */
#include "rules/match_play.h"

#include <algorithm>
#include <vector>

#include "rules/match_end.h"

namespace tarn::rules {

MatchRecord PlayMatch(Position position, const std::array<ChooseMove, 2>& players) {
  MatchRecord record;
  std::vector<std::uint64_t> history;
  for (;;) {
    if (const std::optional<Side> loser = Loser(position)) {
      record.winner = Other(*loser);
      return record;
    }
    // The current position is not yet in history, hence the + 1: two earlier occurrences make
    // three.
    if (std::count(history.begin(), history.end(), position.hash) + 1 >= kRepeatsForDraw) {
      record.end = MatchEnd::kRepetition;
      return record;
    }
    if (record.turns == kMaxTurns) {
      record.end = MatchEnd::kTurnLimit;
      return record;
    }
    const std::optional<Move> move = players[position.toMove](position, history);
    if (!move) {
      record.winner = Other(position.toMove);
      return record;
    }
    history.push_back(position.hash);
    MakeMove(position, *move);
    ++record.turns;
  }
}

}  // namespace tarn::rules
