#include "board/kelv_goti_script.h"

#include "board/board_walk.h"
#include "board/directions.h"
#include "board/in_game_manager_script.h"
#include "board/kelv_player_script.h"
#include "board/vertex_script.h"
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

void Kelv_GotiScript::CheckIsGotiMoveAndActiveForNormalMode(GameObject* _go, bool isPlaySound) {
  Select(_go, isPlaySound, true);
}

void Kelv_GotiScript::CheckIsGotiMoveAndActiveForTiger(GameObject* _go, bool isPlaySound) {
  Select(_go, isPlaySound, true);
}

void Kelv_GotiScript::CheckIsGotiMoveAndActiveForGoat(GameObject* _go, bool isPlaySound) {
  Select(_go, isPlaySound, false);
}

void Kelv_GotiScript::ClearSideMoves(bool withDirections) {
  Kelv_PlayerScript* side = _Kelv_PlayerScript.get();
  if (!side) return;
  side->goVertexFrom = nullptr;
  side->listOfNextVertex.clear();
  side->dicKillVertex.Clear();
  if (withDirections) side->listDirection.Clear();
}

void Kelv_GotiScript::Select(GameObject* _go, bool isPlaySound, bool withCaptures) {
  Kelv_PlayerScript* side = _Kelv_PlayerScript.get();
  if (!side || !_go || !_go->parent()) return;
  // Only the sixteen-pieces game records directions (they travel with an online move).
  const bool withDirections = !Settings::isTigerGoatMode;
  if (isSelected) {
    HideLineActived();
    ClearSideMoves(withDirections);
    isSelected = false;
    return;
  }
  if (side->goVertexFrom) {
    HideLineActived();
    if (Kelv_GotiScript* previous = PieceOn(side->goVertexFrom.get())) previous->isSelected = false;
    ClearSideMoves(withDirections);
    isSelected = false;
  }
  if (isPlaySound && soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  GameObject* from = _go->parent()->parent();
  ClearSideMoves(withDirections);
  const auto* links = from ? from->GetComponent<VertexScript>() : nullptr;
  const int directions = links ? static_cast<int>(links->dicVertexs.size()) : 0;
  for (int d = 0; d < directions; ++d) {
    GameObject* next = NeighbourOf(from, d);
    if (!next) continue;
    if (IsEmpty(next)) {
      side->listOfNextVertex.emplace_back(next);
      if (withDirections) side->listDirection.Set(next, d);
      ShowLineActived(LineOf(from, d));
      ShowVertexActived(next);
      continue;
    }
    // A capture jumps the enemy along the same line and keeps the direction.
    GameObject* landing = withCaptures ? CaptureLanding(from, d, isMe) : nullptr;
    if (!landing) continue;
    ShowLineActived(LineOf(from, d));
    side->listOfNextVertex.emplace_back(landing);
    if (withDirections) side->listDirection.Set(landing, d);
    side->dicKillVertex.Set(landing, next);
    ShowLineActived(LineOf(next, d));
    ShowVertexActived(landing);
  }
  if (side->listOfNextVertex.empty()) return;
  isSelected = true;
  side->goVertexFrom = from;
  PlayRingAnim();
}

void Kelv_GotiScript::CheckIsGotiMoveAndActiveForNormalMode_Online(GameObject* _go, int iDir) {
  Kelv_PlayerScript* side = _Kelv_PlayerScript.get();
  if (!side || !_go || !_go->parent()) return;
  GameObject* from = _go->parent()->parent();
  side->goVertexFrom = nullptr;
  side->listOfNextVertex.clear();
  side->dicKillVertex.Clear();
  GameObject* next = NeighbourOf(from, iDir);
  if (!next) return;
  if (IsEmpty(next)) {
    side->listOfNextVertex.emplace_back(next);
  } else {
    GameObject* landing = CaptureLanding(from, iDir, isMe);
    if (!landing) return;
    side->listOfNextVertex.emplace_back(landing);
    side->dicKillVertex.Set(landing, next);
  }
  isSelected = true;
  side->goVertexFrom = from;
  PlayRingAnim();
}

void Kelv_GotiScript::MoveGoti(GameObject* goVertexTo) {
  if (!goVertexTo) return;
  HideLineActived();
  const Vector3 world = gameObject()->WorldPosition();
  gameObject()->SetParent(goVertexTo);
  const float scale = PieceScale();
  transform().localScale = {scale, scale, scale};
  gameObject()->SetWorldPosition(world);
  // The piece belongs to its new point at once; the slide only shows the way there.
  TweenPosition* slide = TweenPosition::Begin(gameObject(), 0.5f, {1, 1, 1});
  slide->method = Ease::EaseInOut;
}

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

void Kelv_GotiScript::ShowLineActived(GameObject* _go) {
  if (!_go || !Color_Bg) return;
  if (auto* line = _go->GetComponent<UIWidget>()) line->color = Color_Bg->color;
}

void Kelv_GotiScript::ShowVertexActived(GameObject* _go) {
  if (!_go) return;
  if (auto* point = _go->GetComponent<UISprite>()) point->color = Color::White();
}

void Kelv_GotiScript::HideLineActived() {
  StopRingAnim();
  if (Kelv_PlayerScript* side = _Kelv_PlayerScript.get())
    if (InGameManagerScript* manager = side->_InGameManagerScript.get())
      manager->HideAllLineAndVertexActived();
}

}  // namespace tarn
