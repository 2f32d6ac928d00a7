// Moves the side does not choose by taps: the computer's move, and the random move made for a
// side whose time ran out. Both select a piece with its own selection operation (sound off) and
// move it through TapOnVertex, so everything looks and behaves as after a player's taps.
#include "board/board_walk.h"
#include "board/in_game_manager_script.h"
#include "board/kelv_goti_script.h"
#include "board/kelv_player_script.h"
#include "board/move_search.h"
#include "profile/util.h"
#include "shell/settings.h"

namespace tarn {
namespace {

const Ref<GameObject>& RandomEntry(const std::vector<Ref<GameObject>>& list) {
  return list[static_cast<size_t>(Random::Range(0, static_cast<int>(list.size())))];
}

}  // namespace

Routine Kelv_PlayerScript::AIChaalForNormalMode() {
  return AutoMove(Chooser::Computer, true, 0.3f);
}

Routine Kelv_PlayerScript::AIChaalForTiger() {
  return AutoMove(Chooser::Computer, true, 0.3f);
}

Routine Kelv_PlayerScript::AIChaalForGoat() {
  return AutoMove(Chooser::Computer, false, 0.3f);
}

Routine Kelv_PlayerScript::TimeOutAutoPlayerChaalForNormalMode(float fDelay) {
  return AutoMove(Chooser::TimeOut, true, fDelay);
}

Routine Kelv_PlayerScript::TimeOutAutoPlayerChaalForTiger() {
  return AutoMove(Chooser::TimeOut, true, 0);
}

Routine Kelv_PlayerScript::TimeOutAutoPlayerChaalForGoat() {
  return AutoMove(Chooser::TimeOut, false, 0);
}

void Kelv_PlayerScript::DropSelection(bool always) {
  SetPointsTappable(false);
  if (InGameManagerScript* manager = _InGameManagerScript.get())
    manager->HideAllLineAndVertexActived();
  const bool selected = bool(goVertexFrom);
  if (selected) {
    if (Kelv_GotiScript* piece = PieceAt(goVertexFrom)) piece->isSelected = false;
    goVertexFrom = nullptr;
  }
  if (!selected && !always) return;
  listOfNextVertex.clear();
  dicKillVertex.Clear();
}

void Kelv_PlayerScript::SelectPieceOn(GameObject* vertex) {
  Kelv_GotiScript* piece = PieceOn(vertex);
  if (!piece || !piece->gotu) return;
  GameObject* sprite = piece->gotu->gameObject();
  if (!Settings::isTigerGoatMode)
    piece->CheckIsGotiMoveAndActiveForNormalMode(sprite, false);
  else if (isTiger)
    piece->CheckIsGotiMoveAndActiveForTiger(sprite, false);
  else
    piece->CheckIsGotiMoveAndActiveForGoat(sprite, false);
}

void Kelv_PlayerScript::ReportNoMove() {
  listGoti.clear();
  if (isCallBackSended) return;
  isCallBackSended = true;
  SetPointsTappable(false);
  CallBack(isMe, kTurnOver);
}

MoveSearch* Kelv_PlayerScript::ComputerSearch() const {
  const InGameManagerScript* manager = _InGameManagerScript.get();
  return manager ? manager->computerSearch.get() : nullptr;
}

Routine Kelv_PlayerScript::AutoMove(Chooser chooser, bool withCaptures, float firstWait) {
  const bool computer = chooser == Chooser::Computer;
  DropSelection(!computer);
  if (!computer && !Settings::isTigerGoatMode) listDirection.Clear();
  // A level above Easy thinks from the start of its turn, on its own thread.
  if (MoveSearch* search = computer ? ComputerSearch() : nullptr) {
    const InGameManagerScript& manager = *_InGameManagerScript;
    search->UseTable(manager.MatchTable());
    search->Start(manager.BoardPosition(SideOf(isMe)), manager.EarlierPositions());
    co_await WaitForSeconds{firstWait};
    co_await SearchedMove();
    co_return;
  }
  co_await WaitForSeconds{firstWait};

  // The computer prefers captures; a late player's move is any legal move.
  std::vector<Ref<GameObject>> kills;
  const std::vector<Ref<GameObject>> movable =
      CollectMoves(withCaptures, computer && withCaptures ? &kills : nullptr);
  co_await WaitForSeconds{computer ? 1.0f : 0.05f};

  const std::vector<Ref<GameObject>>& pool = !kills.empty() ? kills : movable;
  if (!pool.empty()) {
    const Ref<GameObject>& vertex = RandomEntry(pool);
    Util::Log(std::string(!kills.empty() ? "listActiveKillGoti" : "listActiveGoti") +
              " [iRnd] : " + (vertex ? vertex->name() : ""));
    SelectPieceOn(vertex.get());
  }
  co_await WaitForSeconds{computer ? 1.0f : 0.5f};

  std::vector<Ref<GameObject>> landings;
  if (computer && withCaptures)
    for (const Ref<GameObject>& to : listOfNextVertex)
      if (dicKillVertex.ContainsKey(to.get())) landings.push_back(to);
  const std::vector<Ref<GameObject>>& choices = !landings.empty() ? landings : listOfNextVertex;
  if (!choices.empty()) {
    // TapOnVertex must see a fixed list: the chosen destination is copied out first.
    const Ref<GameObject> to = RandomEntry(choices);
    TapOnVertex(to.get());
  }
  if (listOfNextVertex.empty()) ReportNoMove();
}

Routine Kelv_PlayerScript::SearchedMove() {
  co_await WaitForSeconds{1.0f};
  // The piece is selected now. In a window a search still running is hurried and gives its best
  // move within a frame or two; on the virtual clock Take waits for it without time passing.
  if (MoveSearch* search = ComputerSearch();
      search && Time::followsWallClock() && !search->Done()) {
    search->Hurry();
    co_await WaitUntil{[this] {
      const MoveSearch* s = ComputerSearch();
      return !s || s->Done();
    }};
  }
  MoveSearch* search = ComputerSearch();
  const std::optional<rules::Move> move = search ? search->Take() : std::nullopt;
  const InGameManagerScript* manager = _InGameManagerScript.get();
  if (move && manager) SelectPieceOn(manager->VertexAt(move->from));
  co_await WaitForSeconds{1.0f};
  manager = _InGameManagerScript.get();
  GameObject* to = move && manager ? manager->VertexAt(move->to) : nullptr;
  if (to &&
      std::find(listOfNextVertex.begin(), listOfNextVertex.end(), to) != listOfNextVertex.end())
    TapOnVertex(to);
  if (listOfNextVertex.empty()) ReportNoMove();
}

}  // namespace tarn
