/*
 * Carries a piece from set-up through selection to its move. A tap ends in Select, which asks the
 * rules core for the legal moves and stores the start, the destinations and the captured points in
 * the owning Kelv_PlayerScript, lighting lines and points on the way. An online move arrives with
 * its direction and fills the same fields without the highlights. MoveGoti then gives the piece a
 * new parent, and because PieceOn reads the board from that parentage, the position changes with
 * it. InitGoti has to come first, since selecting does nothing without an owning side.
 */
#include "board/kelv_goti_script.h"

#include "board/board_walk.h"
#include "board/in_game_manager_script.h"
#include "board/kelv_player_script.h"
#include "rules/moves.h"
#include "shell/settings.h"

namespace tarn {
namespace {

void RaiseDepth(const Ref<UISprite>& sprite, int by) {
  if (sprite) sprite->depth += by;
}

UISprite* IconSprite(const Ref<GameObject>& icon) {
  return icon ? icon->GetComponent<UISprite>() : nullptr;
}

}  // namespace

void Kelv_GotiScript::Start() {
  if (GameObject* sounds = Find("SoundManager"))
    soundManager = sounds->GetComponent<SoundManager>();
}

float Kelv_GotiScript::PieceScale() const {
  return Settings::isTigerGoatMode && isTiger ? 1.25f : 1.0f;
}

void Kelv_GotiScript::InitGoti(Kelv_PlayerScript* _PlayerScript, Color gotiColor, bool bMe,
                               bool bTiger, bool bGoat) {
  _Kelv_PlayerScript = _PlayerScript;
  if (Color_Bg) Color_Bg->color = gotiColor;
  isMe = bMe;
  isTiger = bTiger;
  isGoat = bGoat;
  if (Settings::isTigerGoatMode && isTiger) transform().localScale = {1.25f, 1.25f, 1.25f};
  if (m_Goat_iCon) m_Goat_iCon->SetActive(isGoat);
  if (m_Tiger_iCon) m_Tiger_iCon->SetActive(isTiger);
  for (const Ref<GameObject>& icon : {m_Goat_iCon, m_Tiger_iCon}) {
    if (!icon) continue;
    Transform& t = icon->transform;
    if (isMe) {
      t.localScale = {1, 1, 1};
      continue;
    }
    // The far side's icons face the far player.
    t.localScale = {1, -1, 1};
    // The offset is mirrored through the piece's centre, so (0, 3) becomes (0, -3). It works on
    // the present value, so InitGoti should run once per piece; a second call would turn the
    // offset back.
    t.localPosition = t.localPosition * -1;
  }
  if (!isMe) {
    if (UISprite* goat = IconSprite(m_Goat_iCon)) goat->spriteName = "Goat-white";
    if (UISprite* tiger = IconSprite(m_Tiger_iCon)) tiger->spriteName = "Tiger-white";
  }
  if (ringSprite) ringSprite->transform().localScale = {1.4f, 1.4f, 1.4f};
  // Online, the opponent's pieces cannot be tapped on this device.
  if (Settings::isOnLineMode && !isMe) return;
  if (!gotu) return;
  // An existing button is reused, and one is added only where the sprite has none.
  auto* button = gotu->GetComponent<UIButton>();
  if (!button) button = gotu->gameObject()->AddComponent<UIButton>();
  button->AddOnClick(this, &Kelv_GotiScript::GotuOnTap);
}

void Kelv_GotiScript::GotuOnTap(GameObject* go) {
  if (!Settings::isTigerGoatMode)
    CheckIsGotiMoveAndActiveForNormalMode(go, true);
  else if (isGoat)
    CheckIsGotiMoveAndActiveForGoat(go, true);
  else
    CheckIsGotiMoveAndActiveForTiger(go, true);
}

// The three selections differ only in the rule set and the kind of piece, which the rules core
// reads from the match: a goat never captures.
void Kelv_GotiScript::CheckIsGotiMoveAndActiveForNormalMode(GameObject* _go, bool isPlaySound) {
  Select(_go, isPlaySound);
}

void Kelv_GotiScript::CheckIsGotiMoveAndActiveForTiger(GameObject* _go, bool isPlaySound) {
  Select(_go, isPlaySound);
}

void Kelv_GotiScript::CheckIsGotiMoveAndActiveForGoat(GameObject* _go, bool isPlaySound) {
  Select(_go, isPlaySound);
}

// Drops the pending selection of the owning side. The recorded directions are cleared only on
// request, because the tiger and goat game does not record them.
void Kelv_GotiScript::ClearSideMoves(bool withDirections) {
  Kelv_PlayerScript* side = _Kelv_PlayerScript.get();
  if (!side) return;
  side->goVertexFrom = nullptr;
  side->listOfNextVertex.clear();
  side->dicKillVertex.Clear();
  if (withDirections) side->listDirection.Clear();
}

InGameManagerScript* Kelv_GotiScript::Manager() const {
  const Kelv_PlayerScript* side = _Kelv_PlayerScript.get();
  return side ? side->_InGameManagerScript.get() : nullptr;
}

// Tapping the selected piece deselects it, and tapping another piece of the same side moves the
// selection there. A piece without legal moves ends up unselected, but the earlier selection is
// gone by then.
void Kelv_GotiScript::Select(GameObject* _go, bool isPlaySound) {
  Kelv_PlayerScript* side = _Kelv_PlayerScript.get();
  InGameManagerScript* manager = Manager();
  if (!side || !manager || !_go || !_go->parent()) return;
  // Only the sixteen-pieces game records directions (they travel with an online move).
  const bool withDirections = !Settings::isTigerGoatMode;
  if (isSelected) {
    HideLineActived();
    ClearSideMoves(withDirections);
    isSelected = false;
    return;
  }
  // A start point still set here means that another piece of this side is selected, and that piece
  // is found through the point.
  if (side->goVertexFrom) {
    HideLineActived();
    if (Kelv_GotiScript* previous = PieceOn(side->goVertexFrom.get())) previous->isSelected = false;
    ClearSideMoves(withDirections);
    isSelected = false;
  }
  if (isPlaySound && soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  // The tapped object is a child of the piece and the piece is a child of its point, hence two
  // steps up.
  GameObject* from = _go->parent()->parent();
  ClearSideMoves(withDirections);
  const int point = manager->PointOf(from);
  rules::MoveList moves;
  // The position is built with this piece's side to move, so the moves are its owner's. They cover
  // the whole side and are narrowed to this point in the loop.
  rules::GenerateMoves(manager->BoardPosition(SideOf(isMe)), moves);
  // The piece's moves come in direction order, each along the line of its direction.
  for (const rules::Move& move : moves) {
    if (move.from != point) continue;
    GameObject* to = manager->VertexAt(move.to);
    side->listOfNextVertex.emplace_back(to);
    if (withDirections) side->listDirection.Set(to, move.direction);
    ShowLineActived(LineOf(from, move.direction));
    if (move.IsCapture()) {
      // A capture lights two lines in the same direction, one up to the jumped point and one
      // beyond it. The jumped point is stored under the destination, so the chosen destination
      // tells which piece is taken.
      GameObject* over = manager->VertexAt(rules::FirstJumped(move));
      side->dicKillVertex.Set(to, over);
      ShowLineActived(LineOf(over, move.direction));
    }
    ShowVertexActived(to);
  }
  if (side->listOfNextVertex.empty()) return;
  isSelected = true;
  side->goVertexFrom = from;
  PlayRingAnim();
}

// Fills the side's fields for a move whose direction is already known, so there is at most one
// destination. If the rules core finds no move that way, the lists stay empty, goVertexFrom stays
// null and the piece is not selected.
void Kelv_GotiScript::CheckIsGotiMoveAndActiveForNormalMode_Online(GameObject* _go, int iDir) {
  Kelv_PlayerScript* side = _Kelv_PlayerScript.get();
  InGameManagerScript* manager = Manager();
  if (!side || !manager || !_go || !_go->parent()) return;
  GameObject* from = _go->parent()->parent();
  side->goVertexFrom = nullptr;
  side->listOfNextVertex.clear();
  side->dicKillVertex.Clear();
  const std::optional<rules::Move> move =
      rules::MoveInDirection(manager->BoardPosition(SideOf(isMe)), manager->PointOf(from), iDir);
  if (!move) return;
  GameObject* to = manager->VertexAt(move->to);
  side->listOfNextVertex.emplace_back(to);
  if (move->IsCapture()) side->dicKillVertex.Set(to, manager->VertexAt(rules::FirstJumped(*move)));
  isSelected = true;
  side->goVertexFrom = from;
  PlayRingAnim();
}

void Kelv_GotiScript::MoveGoti(GameObject* goVertexTo) {
  if (!goVertexTo) return;
  HideLineActived();
  // The world position is saved before the parent changes and restored afterwards; otherwise the
  // piece would jump to the new point and the slide would have no distance to show.
  const Vector3 world = gameObject()->WorldPosition();
  gameObject()->SetParent(goVertexTo);
  // Scale is relative to the parent, so it is set again under the new one, at 1.25 for a tiger in
  // the tiger and goat game.
  const float scale = PieceScale();
  transform().localScale = {scale, scale, scale};
  gameObject()->SetWorldPosition(world);
  // The piece belongs to its new point at once; the slide only shows the way there.
  TweenPosition* slide = TweenPosition::Begin(gameObject(), 0.5f, {1, 1, 1});
  slide->method = Ease::EaseInOut;
}

// The piece's sprites rise one more than the ring, so they stay in front of it: a ring and a body
// both at depth 3 go to 203 and 204.
void Kelv_GotiScript::PlayRingAnim() {
  if (ringSprite) ringSprite->gameObject()->SetActive(true);
  RaiseDepth(ringSprite, 200);
  RaiseDepth(gotu, 201);
  RaiseDepth(Color_Bg, 201);
  if (UISprite* goat = IconSprite(m_Goat_iCon)) goat->depth += 201;
  if (UISprite* tiger = IconSprite(m_Tiger_iCon)) tiger->depth += 201;
}

void Kelv_GotiScript::StopRingAnim() {
  if (ringSprite) ringSprite->gameObject()->SetActive(false);
}

// Lines take the piece's own colour, which shows whose selection it is. A null line is accepted,
// since LineOf returns one where the layout has no line.
void Kelv_GotiScript::ShowLineActived(GameObject* _go) {
  if (!_go || !Color_Bg) return;
  if (auto* line = _go->GetComponent<UIWidget>()) line->color = Color_Bg->color;
}

void Kelv_GotiScript::ShowVertexActived(GameObject* _go) {
  if (!_go) return;
  if (auto* point = _go->GetComponent<UISprite>()) point->color = Color::White();
}

// The manager's pass also clears isSelected on the pieces standing on the board, so a new
// selection must set its flag after this call.
void Kelv_GotiScript::HideLineActived() {
  StopRingAnim();
  if (InGameManagerScript* manager = Manager()) manager->HideAllLineAndVertexActived();
}

}  // namespace tarn
