/*
 * Plays the set-up screen through the tap handlers a player would use, then follows the match by
 * watching where the pieces stand. StartComputerMatch returns the manager, and a MoveLog built on
 * it afterwards notes every piece's point. Poll compares those points with the board on each call
 * and gathers the differences until the move is complete.
 */
#include "scenes/computer_match.h"

#include "board/podium_screen.h"
#include "board/start_points.h"
#include "shell/settings.h"

namespace tarn::scenes {
namespace {

const char* const kLayoutNames[] = {"the whole board", "the grid", "the two triangles"};

// The name on the side's label opens its line in the move log; a missing side or label gives an
// empty name.
std::string NameOf(const Ref<Kelv_PlayerScript>& side) {
  return side && side->lbl_Name ? side->lbl_Name->text : std::string();
}

}  // namespace

void PrepareComputerMatchFlags() {
  Settings::isOnLineMode = false;
  Settings::isSetBotAI = false;
  Settings::get().IsAiMode = true;
}

InGameManagerScript* StartComputerMatch(const MatchSetup& setup) {
  GameObject* root = Find("_InGameManagerScript");
  auto* manager = root ? root->GetComponent<InGameManagerScript>() : nullptr;
  // Checked before the first tap, so a scene in another state is left untouched.
  if (!manager || !manager->m_ModeScreen || !manager->m_ModeScreen->activeSelf()) return nullptr;
  if (setup.tigerGoat) {
    manager->TigerGoatButtonOnTap(nullptr);
    if (setup.nearIsTiger)
      manager->TigerButtonOnTap(nullptr);
    else
      manager->GoatButtonOnTap(nullptr);
  } else {
    manager->Tarn16ButtonOnTap(nullptr);
  }
  // A layout outside 0..2 taps no button and leaves the manager's current choice in force.
  if (setup.layout == 0) manager->GameMode0OnTap(nullptr);
  if (setup.layout == 1) manager->GameMode1OnTap(nullptr);
  if (setup.layout == 2) manager->GameMode2OnTap(nullptr);
  manager->PlayButtonOnTap(nullptr);
  // The first turn starts a frame later, so the near side is the computer's from its first move.
  if (Kelv_PlayerScript* you = manager->youPlayer.get()) {
    you->isAI = true;
    if (you->lbl_Name) you->lbl_Name->text = "Amber";
  }
  if (Kelv_PlayerScript* opp = manager->oppPlayer.get(); opp && opp->lbl_Name)
    opp->lbl_Name->text = "Indigo";
  return manager;
}

bool MatchIsOver(const InGameManagerScript& manager) {
  return manager.podiumScreen && manager.podiumScreen->gameObject()->activeSelf();
}

// Counts come from the start points of the chosen layout, so the text follows the board's real
// set-up. A layout outside 0..2 is described as 0, which also keeps the index into kLayoutNames in
// range.
std::string DescribeMatch(const MatchSetup& setup) {
  const int layout = setup.layout >= 0 && setup.layout <= 2 ? setup.layout : 0;
  const std::string on = std::string(" on ") + kLayoutNames[layout];
  if (!setup.tigerGoat)
    return std::to_string(StartPoints(true, false, layout).size()) + " pieces a side" + on;
  const size_t goats = StartPoints(!setup.nearIsTiger, false, layout).size();
  return "a tiger against " + std::to_string(goats) + " goats" + on;
}

// Build this once the pieces are on the board, since later ones are not tracked. The manager is
// held by reference and must outlive the log.
MoveLog::MoveLog(const InGameManagerScript& manager) : manager_(manager) {
  for (const Ref<Kelv_PlayerScript>& side : {manager.youPlayer, manager.oppPlayer}) {
    if (!side) continue;
    for (const Ref<GameObject>& piece : side->listGoti)
      if (piece) tracked_.push_back({piece, manager.PointOf(piece->parent()), side->isMe});
  }
}

// A jump of several steps is collected over many calls: a piece going 25, 15, 5 first puts 25 and
// 15 in path_, later 5. Until the move is complete the result is empty.
std::vector<std::string> MoveLog::Poll() {
  for (Tracked& t : tracked_) {
    if (t.point < 0) continue;
    // An empty Ref means the piece was captured. Its last known point is reported, and -1 then
    // retires the entry so it is counted once.
    if (!t.piece) {
      captured_.push_back(t.point);
      t.point = -1;
      continue;
    }
    const int now = manager_.PointOf(t.piece->parent());
    if (now == t.point) continue;
    // The first change of a move also records the starting point and whose piece it is; later
    // steps only add where it landed.
    if (path_.empty()) {
      path_.push_back(t.point);
      moverNear_ = t.near;
    }
    path_.push_back(now);
    t.point = now;
  }
  // The last move may end the match without the turn passing, so a finished match closes the path
  // too. With an empty path moverNear_ is left from the move before, which is why that is tested
  // first.
  const bool passed = (manager_.sideToMove == rules::kNear) != moverNear_;
  if (path_.empty() || !(passed || MatchIsOver(manager_))) return {};
  std::string line = NameOf(moverNear_ ? manager_.youPlayer : manager_.oppPlayer) + " ";
  for (size_t i = 0; i < path_.size(); ++i) line += (i ? " -> " : "") + std::to_string(path_[i]);
  if (!captured_.empty()) {
    line += ", captures";
    for (int k : captured_) line += " " + std::to_string(k);
  }
  path_.clear();
  captured_.clear();
  ++moves_;
  return {line};
}

}  // namespace tarn::scenes
