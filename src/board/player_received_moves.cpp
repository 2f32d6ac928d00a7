// The far side of an online match replays the moves the other device sends, in this board's
// coordinates: point k there is point 38 - k here, and direction d is turned half a turn. What
// arrives is outside input: a move is replayed only in the sender's turn, once, with the sender's
// own piece, and only when this board offers it; the turn passes only after that move, and the
// match ends only when this board has ended it too. Anything else is ignored with a debug line.
#include "board/board_walk.h"
#include "board/in_game_manager_script.h"
#include "board/kelv_goti_script.h"
#include "board/kelv_player_script.h"
#include "profile/util.h"
#include "rules/names.h"

namespace tarn {
namespace {

// The point here of a point named on the other device, or 0.
int PointFromOtherDevice(const std::string& name) {
  const std::optional<int> there = rules::PointNamed(name);
  return there ? rules::HalfTurn(*there) : 0;
}

void Ignore(const char* call, const char* why) {
  Util::Log(std::string(call) + " : " + why);
}

}  // namespace

void Kelv_PlayerScript::RPCHandale_PlayerChaalEnd(int _iDirction,
                                                  const std::string& _nameVertexFrom,
                                                  const std::string& _nameVertexTo) {
  constexpr const char* kCall = "RPCHandale_PlayerChaalEnd";
  iKillingCount = 0;
  if (HasOwnView()) return Ignore(kCall, "a move of this device's own side");
  StopPulse();
  InGameManagerScript* manager = _InGameManagerScript.get();
  if (!manager || isMe) return Ignore(kCall, "the near side replays nothing");
  GameObject* vertexFrom = manager->VertexAt(PointFromOtherDevice(_nameVertexFrom));
  GameObject* vertexTo = manager->VertexAt(PointFromOtherDevice(_nameVertexTo));
  if (!vertexFrom || !vertexTo) return Ignore(kCall, "no such point");
  if (_iDirction < 0 || _iDirction >= rules::kDirectionCount)
    return Ignore(kCall, "no such direction");
  if (manager->sideToMove != SideOf(isMe)) return Ignore(kCall, "not the sender's turn");
  if (bGotiMoving) return Ignore(kCall, "a second move in one turn");
  Kelv_GotiScript* piece = PieceOn(vertexFrom);
  if (!piece || !piece->gotu) return Ignore(kCall, "no piece there");
  if (piece->isMe != isMe) return Ignore(kCall, "not the sender's piece");
  piece->CheckIsGotiMoveAndActiveForNormalMode_Online(piece->gotu->gameObject(),
                                                      rules::Opposite(_iDirction));
  const bool legal = std::find(listOfNextVertex.begin(), listOfNextVertex.end(), vertexTo) !=
                     listOfNextVertex.end();
  if (!legal) return Ignore(kCall, "not a move of this board");
  if (const Ref<GameObject>* jumped = dicKillVertex.Find(vertexTo))
    if (Kelv_GotiScript* victim = PieceOn(jumped->get()))
      StartCoroutine(KillVertex(victim->gameObject(), 0.25f));
  bGotiMoving = true;
  goKillerGoti = piece->gameObject();
  iKillingCount += 1;
  piece->MoveGoti(vertexTo);
}

void Kelv_PlayerScript::RPCHandale_PlayerTurmEnd(bool) {
  constexpr const char* kCall = "RPCHandale_PlayerTurmEnd";
  InGameManagerScript* manager = _InGameManagerScript.get();
  if (HasOwnView() || !manager) return Ignore(kCall, "this device ends its own turns");
  if (manager->sideToMove != SideOf(isMe)) return Ignore(kCall, "not the sender's turn");
  if (!bGotiMoving) return Ignore(kCall, "no move in this turn");
  // The sender's turn is over from now on; this side's own turn starts after the pause.
  manager->sideToMove = SideOf(!isMe);
  SetPointsTappable(false);
  CallBack(isMe, kTurnOver);
}

void Kelv_PlayerScript::RPCHandale_GameOver(bool) {
  InGameManagerScript* manager = _InGameManagerScript.get();
  if (!manager || !manager->PositionIsOver())
    return Ignore("RPCHandale_GameOver", "the match goes on on this board");
  SetPointsTappable(false);
  manager->ShowGameOverScreenForOnline();
}

}  // namespace tarn
