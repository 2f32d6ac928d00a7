// The turn and capture engine of a side: placing the pieces, turn start and end, carrying out a
// tapped move, chained captures, removing captured pieces and reporting the end of a turn.
#include <array>

#include "board/board_walk.h"
#include "board/in_game_manager_script.h"
#include "board/kelv_goti_script.h"
#include "board/kelv_player_script.h"
#include "board/multiple_kill_script.h"
#include "board/particle_effect.h"
#include "board/start_points.h"
#include "profile/player_profile.h"
#include "profile/util.h"
#include "rules/moves.h"
#include "shell/constants.h"
#include "shell/settings.h"

namespace tarn {
namespace {

// The next link of a chain: the first capture the rules core lists for the piece on the point.
std::optional<rules::Move> NextCapture(const InGameManagerScript& manager, const GameObject* at,
                                       bool isMe) {
  rules::MoveList moves;
  rules::GenerateMoves(manager.BoardPosition(SideOf(isMe)), moves);
  const int point = manager.PointOf(at);
  for (const rules::Move& move : moves)
    if (move.from == point && move.IsCapture()) return move;
  return std::nullopt;
}

}  // namespace

// A side without a net view counts as not owned, so TurnEnd and TapOnVertex send nothing for it.
bool Kelv_PlayerScript::HasOwnView() const {
  return _NetView && _NetView->IsMine();
}

Kelv_GotiScript* Kelv_PlayerScript::PieceAt(const Ref<GameObject>& vertex) const {
  return PieceOn(vertex.get());
}

void Kelv_PlayerScript::SetPointsTappable(bool enabled) {
  if (InGameManagerScript* manager = _InGameManagerScript.get()) manager->SetBboxCollider(enabled);
}

void Kelv_PlayerScript::InitAndDrawVertex(bool bMe, bool bAi, bool bTiger, bool bGoat,
                                          const std::string& plrName,
                                          const std::vector<Ref<GameObject>>& _listVertex) {
  // The side's flags and points are stored before any piece is placed, because PlacePiece reads
  // them.
  isMe = bMe;
  listVertex = _listVertex;
  isAI = bAi;
  isTiger = bTiger;
  isGoat = bGoat;
  if (!plrName.empty() && lbl_Name) lbl_Name->text = plrName;
  const bool tigerList = Settings::isTigerGoatMode && bTiger;
  for (int b : StartPoints(bMe, tigerList, PlayerProfile::iModeType))
    PlacePiece(b, std::to_string(b));
  // The computer needs no listeners: its coroutines call TapOnVertex themselves.
  if (isAI) return;
  // Both human sides hear every tap on a point; the one without a selected piece ignores it.
  for (const Ref<GameObject>& vertex : listVertex) {
    if (!vertex) continue;
    auto* button = vertex->GetComponent<UIButton>();
    if (!button) button = vertex->AddComponent<UIButton>();
    button->AddOnClick(this, &Kelv_PlayerScript::TapOnVertex);
  }
}

// Points count from 1 while listVertex counts from 0, so point 1 is listVertex[0]. A point out of
// range or without an object is skipped silently. The piece becomes a child of its point, and
// CollectMoves relies on that parent to tell where it stands.
void Kelv_PlayerScript::PlacePiece(int point, const std::string& name) {
  if (point < 1 || point > static_cast<int>(listVertex.size()) || !listVertex[point - 1]) return;
  GameObject* piece = Instantiate(prf_Vertex, listVertex[point - 1].get());
  if (!piece) return;
  piece->SetName(name);
  piece->transform.localScale = {1, 1, 1};
  piece->transform.localPosition = {1, 1, 1};
  if (auto* goti = piece->GetComponent<Kelv_GotiScript>())
    goti->InitGoti(this, gotiColor, isMe, isTiger, isGoat);
  listGoti.emplace_back(piece);
}

void Kelv_PlayerScript::SetPieces(rules::Bitboard points, const PieceNames* names) {
  for (const Ref<GameObject>& piece : listGoti) {
    if (!piece) continue;
    // Off the board at once, so that the points read empty before the end of the frame.
    piece->SetActive(false);
    piece->SetParent(gameObject());
    Destroy(piece.get());
  }
  listGoti.clear();
  // names is indexed by point number, so its entry 0 is not used here; a missing or empty name
  // falls back to the number.
  for (int k = 1; k <= rules::kPointCount; ++k)
    if (points & rules::Bit(k))
      PlacePiece(k, names && !(*names)[k].empty() ? (*names)[k] : std::to_string(k));
}

void Kelv_PlayerScript::ResetTurn() {
  // Comes first, so that no chain link, delayed removal or late report of the old turn runs into
  // the state being reset.
  StopAllCoroutines();
  StopTimer();
  HideOnlineTimeOutBg();
  StopPulse();
  HideBoxCollider();
  if (InGameManagerScript* manager = _InGameManagerScript.get())
    manager->HideAllLineAndVertexActived();
  goVertexFrom = nullptr;
  listOfNextVertex.clear();
  listDirection.Clear();
  dicKillVertex.Clear();
  listActiveScledGoti.clear();
  goKillerGoti = nullptr;
  iKillingCount = 0;
  bGotiMoving = false;
  // SetTouchEnable may have been stopped with the other coroutines; without this line taps would
  // then stay locked.
  isTouchEnable = true;
  isCallBackSended = false;
  isCallEndLoopKill = false;
}

bool Kelv_PlayerScript::IsWaitingForMove() const {
  // The arrow shows from the turn's start to its end; a time-out ends the turn before its move.
  return !isAI && !bGotiMoving && m_Arrow && m_Arrow->activeSelf();
}

// Clears the last turn's choice, starts the arrow and clock, and then either starts the computer's
// coroutine or opens the board to taps. A human side without a legal move goes to
// SendCallBackToGameOver; a computer side finds that out in its own coroutine.
void Kelv_PlayerScript::TurnStart() {
  goVertexFrom = nullptr;
  listOfNextVertex.clear();
  listDirection.Clear();
  dicKillVertex.Clear();
  bGotiMoving = false;
  // Opens the turn's single report again: ReportNoMove, the capture chain and
  // SendCallBackToGameOver all check this flag before they call CallBack.
  isCallBackSended = false;
  PlayArrowAnim();
  ReleasePieces(!isAI);
  if (isAI) {
    if (!Settings::isTigerGoatMode)
      StartCoroutine(AIChaalForNormalMode());
    else if (isTiger)
      StartCoroutine(AIChaalForTiger());
    else
      StartCoroutine(AIChaalForGoat());
    return;
  }
  if (Settings::isOnLineMode) {
    SetPointsTappable(HasOwnView());
    // For the far side this collects moves without pulsing the points, so that both devices notice
    // a side that cannot move.
    if (IsReadyForChaalForNormalMode()) return;
    StopTimer();
    StartCoroutine(SendCallBackToGameOver(0));
    return;
  }
  SetPointsTappable(true);
  const bool canMove = !Settings::isTigerGoatMode ? IsReadyForChaalForNormalMode()
                       : isTiger                  ? IsReadyForChaalForTiger()
                                                  : IsReadyForChaalForGoat();
  if (canMove) return;
  TurnEnd();
  StopTimer();
  StartCoroutine(SendCallBackToGameOver(0));
}

// Locks the side and, if this device owns it, tells the other one. It does not call CallBack; that
// is left to the late move or the loss that the callers start next.
void Kelv_PlayerScript::TurnEnd() {
  bGotiMoving = false;
  HideBoxCollider();
  if (HasOwnView()) _NetView->RPC("PlayerTurmEnd", NetTarget::Others);
}

void Kelv_PlayerScript::ReleasePieces(bool tappable) {
  for (const Ref<GameObject>& piece : listGoti) {
    auto* goti = piece ? piece->GetComponent<Kelv_GotiScript>() : nullptr;
    if (!goti) continue;
    goti->isSelected = false;
    goti->StopRingAnim();
    if (goti->boxCollider) goti->boxCollider->SetEnabled(tappable);
  }
}

void Kelv_PlayerScript::HideBoxCollider() {
  StopArrowAnim();
  ReleasePieces(false);
}

std::vector<Ref<GameObject>> Kelv_PlayerScript::CollectMoves(
    bool withCaptures, std::vector<Ref<GameObject>>* kills) const {
  std::vector<Ref<GameObject>> moves;
  const InGameManagerScript* manager = _InGameManagerScript.get();
  if (!manager) return moves;
  rules::MoveList legal;
  rules::GenerateMoves(manager->BoardPosition(SideOf(isMe)), legal);
  // Sized kPointCount + 1 so that point numbers, which start at 1, index the arrays directly.
  std::array<int, rules::kPointCount + 1> steps{}, captures{};
  for (const rules::Move& move : legal) ++(move.IsCapture() ? captures : steps)[move.from];
  for (const Ref<GameObject>& piece : listGoti) {
    if (!piece) continue;
    GameObject* vertex = piece->parent();
    const int k = manager->PointOf(vertex);
    // A piece with two steps and one capture is entered three times with withCaptures and twice
    // without; kills, when given, receives it once per capture.
    const int jumps = withCaptures ? captures[k] : 0;
    // One entry per legal move, so a piece with three moves weighs three.
    for (int i = 0; i < steps[k] + jumps; ++i) moves.emplace_back(vertex);
    if (kills)
      for (int i = 0; i < jumps; ++i) kills->emplace_back(vertex);
  }
  return moves;
}

bool Kelv_PlayerScript::MarkMovable(bool withCaptures, float pulse, bool mark) {
  std::vector<Ref<GameObject>> movable = CollectMoves(withCaptures);
  if (mark)
    for (const Ref<GameObject>& vertex : movable) {
      // Back to 1 first, so that the pulse starts from normal size even if an earlier one stopped
      // halfway.
      vertex->transform.localScale = {1, 1, 1};
      TweenScale* tween = TweenScale::Begin(vertex.get(), 1, {pulse, pulse, pulse});
      tween->style = UITweener::Style::PingPong;
      tween->method = Ease::EaseInOut;
    }
  // Kept even when nothing is marked: StopPulse goes through this list, and an empty one tells
  // TurnStart that the side cannot move.
  listActiveScledGoti = std::move(movable);
  return !listActiveScledGoti.empty();
}

bool Kelv_PlayerScript::IsReadyForChaalForNormalMode() {
  return MarkMovable(true, 1.8f, !Settings::isOnLineMode || HasOwnView());
}

bool Kelv_PlayerScript::IsReadyForChaalForTiger() {
  return MarkMovable(true, 1.3f, true);
}

bool Kelv_PlayerScript::IsReadyForChaalForGoat() {
  // Captures are left out here, so the side is ready only if it has a plain step.
  return MarkMovable(false, 1.3f, true);
}

void Kelv_PlayerScript::StopPulse() {
  for (const Ref<GameObject>& vertex : listActiveScledGoti) {
    if (!vertex) continue;
    if (auto* tween = vertex->GetComponent<TweenScale>()) tween->SetEnabled(false);
    vertex->transform.localScale = {1, 1, 1};
  }
}

// Carries out a move for taps and automatic moves alike. The piece on goVertexFrom must be
// selected already and listOfNextVertex filled, otherwise nothing moves. A local capture hands
// over to CheckInLoopAndKill, which ends the turn later; any other move reports the end of the
// turn at once.
void Kelv_PlayerScript::TapOnVertex(GameObject* goTapedOn) {
  if (!isTouchEnable) return;
  // Closed for 0.2 s even when the tap leads nowhere, so that a quick double tap counts once.
  isTouchEnable = false;
  StartCoroutine(SetTouchEnable());
  if (!goVertexFrom || bGotiMoving) return;
  StopPulse();
  const bool destination = std::find(listOfNextVertex.begin(), listOfNextVertex.end(), goTapedOn) !=
                           listOfNextVertex.end();
  if (!destination) return;
  // Only an accepted move starts a new count: a stray tap during a chain must not reset it.
  iKillingCount = 0;
  const bool ownView = HasOwnView();
  const int* direction = listDirection.Find(goTapedOn);
  // Only the other device needs the direction; it stays 0 when nothing is sent or none is stored
  // for the destination.
  const int iDirection = ownView && direction ? *direction : 0;
  // From here on further taps are turned away by the check above, until the flag is cleared, as
  // TurnStart does.
  bGotiMoving = true;
  if (ownView) {
    StopTimer();
    // Sent with this device's own direction and point names; the receiver turns them half a turn
    // itself.
    _NetView->RPC("PlayerChaalEnd", NetTarget::Others,
                  Json::array({iDirection, goVertexFrom->name(), goTapedOn->name()}));
  }
  if (InGameManagerScript* manager = _InGameManagerScript.get())
    manager->HideAllLineAndVertexActived();
  Kelv_GotiScript* piece = PieceAt(goVertexFrom);
  if (!piece) {
    goVertexFrom = nullptr;
    return;
  }
  // The move is made: the turn's time must not run out while it is carried out, or the
  // time-out would make a second move in the same turn.
  StopTimer();
  if (soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  if (const Ref<GameObject>* jumped = dicKillVertex.Find(goTapedOn)) {
    Kelv_GotiScript* victim = PieceAt(*jumped);
    // The victim is looked up now and removed after 0.25 s, well before the chain searches for its
    // next capture at 0.5 s; still on the board, it could be found again.
    StartCoroutine(KillVertex(victim ? victim->gameObject() : nullptr, 0.25f));
    if (!Settings::isOnLineMode) {
      // Locally a capture starts a chain that continues by itself from the landing point; no
      // piece can be chosen until it has ended.
      Util::Log("TapOnVertex : isKill :  goVertexTo : " + goTapedOn->name());
      ReleasePieces(false);
      goKillerGoti = piece->gameObject();
      iKillingCount += 1;
      piece->MoveGoti(goTapedOn);
      // Both flags must be clear, or the last run of the chain would return without reporting the
      // end of the turn.
      isCallBackSended = false;
      isCallEndLoopKill = false;
      StartCoroutine(CheckInLoopAndKill(false, goTapedOn, 0.5f));
      goVertexFrom = nullptr;
      return;
    }
  }
  // Reached by plain moves and, online, by captures too: there a single capture ends the turn,
  // with no chain and no banner.
  goKillerGoti = piece->gameObject();
  iKillingCount += 1;
  Util::Log("TapOnVertex : goVertexTo : " + goTapedOn->name());
  piece->MoveGoti(goTapedOn);
  SetPointsTappable(false);
  // Set before the call, so that a report arriving during or after it finds the turn already
  // handed on.
  isCallBackSended = true;
  CallBack(isMe, kTurnOver);
  goVertexFrom = nullptr;
}

Routine Kelv_PlayerScript::KillVertex(Ref<GameObject> go, float delay) {
  co_await WaitForSeconds{delay};
  // Empty when no victim was found or when the piece was destroyed during the wait.
  if (!go) co_return;
  Util::Log("Kill Vertex" + go->name());
  // The sparks belong to the point and not to the victim, so destroying the piece does not take
  // them along.
  if (GameObject* sparks = Instantiate(kCaptureSparks, go->parent()))
    sparks->transform.localPosition = go->transform.localPosition;
  Destroy(go.get());
  if (soundManager) soundManager->PlayAudio(SoundManager::KILL_SOUND);
}

// Each run takes at most one capture and starts the next run from the landing point; the run that
// finds none ends the turn. For three captures TapOnVertex sets the count to 1, the runs at 0.5 s
// and 1 s raise it to 3, and the run at 1.5 s reports the turn and shows "3 kills".
Routine Kelv_PlayerScript::CheckInLoopAndKill(bool isRpc, Ref<GameObject> goVertex, float delay) {
  co_await WaitForSeconds{delay};
  if (!goVertex) co_return;
  Util::Log(" goVertex : " + goVertex->name());
  Kelv_GotiScript* capturer = PieceOn(goVertex.get());
  // Every capture available from the landing point is taken, one link at a time, as the rules
  // core lists them: the first in direction order.
  InGameManagerScript* manager = _InGameManagerScript.get();
  if (const std::optional<rules::Move> link =
          capturer && manager ? NextCapture(*manager, goVertex.get(), capturer->isMe)
                              : std::nullopt) {
    GameObject* landing = manager->VertexAt(link->to);
    Kelv_GotiScript* enemy = PieceOn(manager->VertexAt(rules::FirstJumped(*link)));
    iKillingCount += 1;
    Util::Log(" MoveGoti : " + capturer->name());
    capturer->MoveGoti(landing);
    StartCoroutine(CheckInLoopAndKill(isRpc, landing, 0.5f));
    if (enemy) StartCoroutine(KillVertex(enemy->gameObject(), 0.25f));
    co_return;
  }
  // Lets the closing steps below run once per chain; TapOnVertex clears the flag for the next one.
  if (isCallEndLoopKill) co_return;
  isCallEndLoopKill = true;
  if (isCallBackSended) co_return;
  isCallBackSended = true;
  SetPointsTappable(false);
  CallBack(isMe, kTurnOver);
  // The piece may be gone by now, since the turn has already been reported; then there is nothing
  // to hang the banner on.
  if (!goKillerGoti || iKillingCount <= 0) co_return;
  GameObject* banner = Instantiate(pfbs_MultipleKill, goKillerGoti.get());
  if (!banner) co_return;
  banner->SetName("MultipleKill");
  banner->transform.localPosition = {0, 0, 0};
  banner->transform.localScale = {1, 1, 1};
  // Runs on the banner's own component, so that stopping this side's coroutines in ResetTurn does
  // not freeze it halfway.
  if (auto* kill = banner->GetComponent<MultipleKillScript>())
    kill->StartCoroutine(kill->ShowKillCount(iKillingCount, isMe));
}

Routine Kelv_PlayerScript::SetTouchEnable() {
  co_await WaitForSeconds{0.2f};
  isTouchEnable = true;
}

// Makes the side lose after fDelay plus one second: 1 s for a side that cannot move, 3 s for a
// player who left.
Routine Kelv_PlayerScript::SendCallBackToGameOver(float fDelay) {
  SetPointsTappable(false);
  co_await WaitForSeconds{fDelay};
  co_await WaitForSeconds{1};
  // The pieces stay drawn but no longer count: the side has no live piece and loses.
  listGoti.clear();
  if (isCallBackSended) co_return;
  isCallBackSended = true;
  SetPointsTappable(false);
  CallBack(isMe, kTurnOver);
}

void Kelv_PlayerScript::ShowGameOver() {
  // Only notifies the other device, which shows its results if its own board has ended the match
  // too.
  if (_NetView) _NetView->RPC("GameOverRPC", NetTarget::Others);
}

int Kelv_PlayerScript::iNoOfGotiLive() const {
  // Captured pieces leave empty references in listGoti, so its size would count too many.
  return static_cast<int>(std::count_if(listGoti.begin(), listGoti.end(),
                                        [](const Ref<GameObject>& g) { return bool(g); }));
}

}  // namespace tarn
