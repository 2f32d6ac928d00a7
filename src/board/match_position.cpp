// The match as the rules core sees it: the pieces the board's points hold, the side to move, and
// the variant the set-up chose. The board stays the record of where the pieces stand, so a
// composed position (a test's set-up, a script's reparent) is the position the rules read.
#include "board/board_walk.h"
#include "board/in_game_manager_script.h"
#include "board/kelv_goti_script.h"
#include "profile/player_profile.h"
#include "rules/match_end.h"
#include "shell/settings.h"

namespace tarn {

rules::Variant InGameManagerScript::MatchVariant() const {
  rules::Variant variant;
  const int layout = PlayerProfile::iModeType;
  variant.layout = layout >= 0 && layout < rules::kLayoutCount ? layout : 0;
  if (Settings::isTigerGoatMode) {
    variant.rules = rules::RuleSet::kTigerGoat;
    variant.tiger = oppPlayer && oppPlayer->isTiger ? rules::kFar : rules::kNear;
  }
  // Online a capture ends the turn on both devices.
  variant.captures = Settings::isOnLineMode ? rules::Captures::kEndTurn : rules::Captures::kChain;
  return variant;
}

rules::Position InGameManagerScript::BoardPosition(rules::Side toMove) const {
  rules::Position position;
  position.variant = MatchVariant();
  position.toMove = toMove;
  for (int k = 1; k <= rules::kPointCount; ++k)
    if (const Kelv_GotiScript* piece = PieceOn(VertexAt(k)))
      position.pieces[SideOf(piece->isMe)] |= rules::Bit(k);
  rules::Rehash(position);
  return position;
}

bool InGameManagerScript::PositionIsOver() const {
  // A side that cannot move, or whose player left, loses by its piece list being emptied: its
  // pieces stay on the board.
  return CheckIsGameOver() || rules::Loser(MatchPosition()).has_value();
}

GameObject* InGameManagerScript::VertexAt(int k) const {
  return k >= 1 && k <= static_cast<int>(listVertex.size()) ? listVertex[k - 1].get() : nullptr;
}

int InGameManagerScript::PointOf(const GameObject* vertex) const {
  if (!vertex) return 0;
  for (size_t i = 0; i < listVertex.size(); ++i)
    if (listVertex[i].get() == vertex) return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace tarn
