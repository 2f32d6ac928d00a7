// The far side of an online match replays the moves the other device sends, in this board's
// coordinates: point k there is point 38 - k here, and direction d is turned half a turn.
#include "board/board_walk.h"
#include "board/directions.h"
#include "board/in_game_manager_script.h"
#include "board/kelv_goti_script.h"
#include "board/kelv_player_script.h"
#include "profile/util.h"

namespace tarn {
namespace {

// "Vertex_12-26" as named on the other device: "Vertex_26-12".
std::string MirroredName(const std::string& name) {
  const size_t underscore = name.find('_');
  if (underscore == std::string::npos) return name;
  const std::string prefix = name.substr(0, underscore), rest = name.substr(underscore + 1);
  const size_t dash = rest.find('-');
  if (dash == std::string::npos) return name;
  return prefix + "_" + rest.substr(dash + 1) + "-" + rest.substr(0, dash);
}

GameObject* FindVertex(const std::vector<Ref<GameObject>>& vertices, const std::string& name) {
  for (const Ref<GameObject>& v : vertices)
    if (v && v->name() == name) return v.get();
  return nullptr;
}

}  // namespace

void Kelv_PlayerScript::RPCHandale_PlayerChaalEnd(int _iDirction,
                                                  const std::string& _nameVertexFrom,
                                                  const std::string& _nameVertexTo) {
  iKillingCount = 0;
  const std::string from = MirroredName(_nameVertexFrom), to = MirroredName(_nameVertexTo);
  const int direction = _iDirction + 4 < 8 ? _iDirction + 4 : _iDirction - 4;
  if (HasOwnView()) return;
  StopPulse();
  GameObject* vertexFrom = FindVertex(listVertex, from);
  GameObject* vertexTo = FindVertex(listVertex, to);
  if (isMe || !vertexFrom || !vertexTo) return;
  if (_iDirction < 0 || _iDirction >= kDirectionCount) {
    Util::Log("RPCHandale_PlayerChaalEnd : no such direction");
    return;
  }
  Kelv_GotiScript* piece = PieceOn(vertexFrom);
  if (!piece || !piece->gotu) return;
  piece->CheckIsGotiMoveAndActiveForNormalMode_Online(piece->gotu->gameObject(), direction);
  // Outside input: only the move this board offers in that direction is replayed.
  const bool legal = std::find(listOfNextVertex.begin(), listOfNextVertex.end(), vertexTo) !=
                     listOfNextVertex.end();
  if (!legal) {
    Util::Log("RPCHandale_PlayerChaalEnd : not a move of this board");
    return;
  }
  if (const Ref<GameObject>* jumped = dicKillVertex.Find(vertexTo))
    if (Kelv_GotiScript* victim = PieceOn(jumped->get()))
      StartCoroutine(KillVertex(victim->gameObject(), 0.25f));
  goKillerGoti = piece->gameObject();
  iKillingCount += 1;
  piece->MoveGoti(vertexTo);
}

void Kelv_PlayerScript::RPCHandale_PlayerTurmEnd(bool) {
  SetPointsTappable(false);
  CallBack(isMe, kTurnOver);
}

void Kelv_PlayerScript::RPCHandale_GameOver(bool) {
  SetPointsTappable(false);
  if (InGameManagerScript* manager = _InGameManagerScript.get())
    manager->ShowGameOverScreenForOnline();
}

}  // namespace tarn
