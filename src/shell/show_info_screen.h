// The entry-and-rewards panel of a staked online match: the stake and the prize of each place.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"
#include "shell/sound_manager.h"

namespace tarn {

class ShowInfoScreen : public Component {
 public:
  Ref<GameObject> MovingPanel;
  Ref<UILabel> lbl_EntryAmount, lbl_WinnerPosRewards;
  Ref<UIButton> m_ReturnButton;
  Ref<SoundManager> soundManager;
  bool isTouchEnable = true;

  void Start() override;

  void ShowInfo();
  void ReturnButtonOnTap(GameObject* go);
  void HideInfo();
};

}  // namespace tarn
