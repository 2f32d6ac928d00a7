// Matches of the computer against itself in the running "LudoInGame" scene: the demonstration,
// the whole-match tests and the benchmark drive them. Nothing here steps time; the caller runs
// the frames.
#pragma once

#include <string>
#include <vector>

#include "board/in_game_manager_script.h"

namespace tarn::scenes {

struct MatchSetup {
  bool tigerGoat = false;
  bool nearIsTiger = true;  // the tiger-and-goat game only
  int layout = 0;
};

// Before the scene starts: the next match is a local one against the computer.
void PrepareComputerMatchFlags();
// On the set-up screen of the running scene: chooses the rule set, side and layout as a player's
// taps would, starts the match and gives the near side to the computer as well. nullptr when the
// scene has no set-up screen showing.
InGameManagerScript* StartComputerMatch(const MatchSetup& setup);
// The results screen shows.
bool MatchIsOver(const InGameManagerScript& manager);
// "16 pieces a side on the whole board", "a tiger against 10 goats on the grid", ...
std::string DescribeMatch(const MatchSetup& setup);

// Follows the pieces of a running match and tells each move once the turn has passed.
class MoveLog {
 public:
  explicit MoveLog(const InGameManagerScript& manager);
  // Call once a frame: the moves finished since the last call ("Amber 13 -> 17",
  // "Indigo 25 -> 15 -> 5, captures 20 10").
  std::vector<std::string> Poll();
  int Moves() const { return moves_; }

 private:
  struct Tracked {
    Ref<GameObject> piece;
    int point;
    bool near;
  };

  const InGameManagerScript& manager_;
  std::vector<Tracked> tracked_;
  std::vector<int> path_, captured_;
  bool moverNear_ = false;
  int moves_ = 0;
};

}  // namespace tarn::scenes
