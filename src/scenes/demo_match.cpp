#include "scenes/demo_match.h"

#include <ostream>

#include "board/board_text.h"
#include "board/board_walk.h"
#include "board/kelv_goti_script.h"
#include "profile/player_profile.h"
#include "scenes/computer_match.h"
#include "shell/constants.h"

namespace tarn::scenes {
namespace {

// Far longer than any match seen; a match still running then is reported as stuck.
constexpr int kFrameLimit = 60 * 60 * 60;

}  // namespace

int RunDemoMatch(const std::function<void()>& step, const std::function<void()>& pause,
                 std::ostream& out) {
  PrepareComputerMatchFlags();
  LoadScene(Constants::LudoInGame);
  step();  // the scene is replaced at the end of this frame
  step();  // its controller starts: a random layout and the set-up screen
  MatchSetup setup;
  setup.tigerGoat = Random::Range(0, 2) == 1;
  setup.nearIsTiger = Random::Range(0, 2) == 0;
  setup.layout = PlayerProfile::iModeType;
  InGameManagerScript* manager = StartComputerMatch(setup);
  if (!manager) {
    out << "The match scene did not start.\n";
    return 1;
  }
  const std::string tiger =
      setup.tigerGoat ? (setup.nearIsTiger ? " (Amber has the tiger)" : " (Indigo has the tiger)")
                      : "";
  out << "Tarn: the computer against itself, " << DescribeMatch(setup) << tiger << ".\n"
      << "  o Amber (starts at the bottom)   * Indigo (starts at the top)   T the tiger\n\n"
      << DrawBoardText(*manager) << "\n";
  MoveLog log(*manager);
  const Ref<InGameManagerScript> match = manager;
  for (int frame = 0; frame < kFrameLimit && match && !MatchIsOver(*match); ++frame) {
    step();
    if (!match) break;
    for (const std::string& move : log.Poll()) {
      out << "Move " << log.Moves() << ": " << move << "\n" << DrawBoardText(*match) << "\n";
      pause();
    }
  }
  if (!match || !MatchIsOver(*match)) {
    out << "The match did not end.\n";
    return 1;
  }
  const Kelv_PlayerScript* winner =
      match->youPlayer->isWinner ? match->youPlayer.get() : match->oppPlayer.get();
  const Kelv_PlayerScript* loser =
      winner == match->youPlayer.get() ? match->oppPlayer.get() : match->youPlayer.get();
  // A side that could not move keeps its pieces on the board; they no longer count.
  int loserOnBoard = 0;
  for (const Ref<GameObject>& vertex : match->listVertex)
    if (const Kelv_GotiScript* piece = PieceOn(vertex.get()); piece && piece->isMe == loser->isMe)
      ++loserOnBoard;
  out << winner->lbl_Name->text << " wins after " << log.Moves()
      << " moves: " << loser->lbl_Name->text
      << (loserOnBoard > 0 ? " cannot move.\n" : " has no piece left.\n");
  return 0;
}

}  // namespace tarn::scenes
