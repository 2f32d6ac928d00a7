// One piece: drawn in its side's colour with a goat or tiger icon. A tap selects it, highlights
// the legal moves the rules core finds for it and records them in its side's move lists;
// MoveGoti slides it to its destination.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"
#include "shell/sound_manager.h"

namespace tarn {

class InGameManagerScript;
class Kelv_PlayerScript;

class Kelv_GotiScript : public Component {
 public:
  Ref<UISprite> Color_Bg;
  Ref<GameObject> m_Goat_iCon, m_Tiger_iCon;
  Ref<Kelv_PlayerScript> _Kelv_PlayerScript;
  bool isMe = true;
  bool isTiger = false;
  bool isGoat = true;
  Ref<UISprite> gotu;
  Ref<UISprite> ringSprite;
  Ref<BoxCollider> boxCollider;
  bool isSelected = false;
  Ref<SoundManager> soundManager;

  void Start() override;

  void InitGoti(Kelv_PlayerScript* _PlayerScript, Color gotiColor, bool bMe, bool bTiger,
                bool bGoat);
  void GotuOnTap(GameObject* go);

  // Selects this piece (or, when it is already selected, deselects it) and records its moves.
  void CheckIsGotiMoveAndActiveForNormalMode(GameObject* _go, bool isPlaySound);
  void CheckIsGotiMoveAndActiveForTiger(GameObject* _go, bool isPlaySound);
  void CheckIsGotiMoveAndActiveForGoat(GameObject* _go, bool isPlaySound);
  // Records the single move in direction iDir (the replay of a received move).
  void CheckIsGotiMoveAndActiveForNormalMode_Online(GameObject* _go, int iDir);

  void MoveGoti(GameObject* goVertexTo);

  void PlayRingAnim();
  void StopRingAnim();
  void ShowLineActived(GameObject* _go);
  void ShowVertexActived(GameObject* _go);
  void HideLineActived();

 private:
  void Select(GameObject* _go, bool isPlaySound);
  void ClearSideMoves(bool withDirections);
  InGameManagerScript* Manager() const;
  // A tiger of the tiger-and-goat game is drawn larger.
  float PieceScale() const;
};

}  // namespace tarn
