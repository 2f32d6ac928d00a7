// The match's pause screen: resume, back to the main menu, and the sound switches. Offline the
// match is frozen while it shows; online it only covers the match, which goes on.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"
#include "shell/loop_bg_sound_manager.h"
#include "shell/sound_manager.h"

namespace tarn {

class PauseScreenScript : public Component {
 public:
  Ref<UILabel> lbl_Alert, lbl_Pause;
  Ref<UISprite> bgSprite;
  Ref<UIButton> m_ResumeButton, m_MainMenuButton, m_Trancparact, m_SFXButton, m_MusicButton;
  Ref<Loop_BG_Sound_Manager> loop_BG_Sound_Manager;
  Ref<SoundManager> soundManager;

  void Start() override;
  void OnEnable() override;

  void ResumeButtonOnTap(GameObject* go);
  void TrancparactOnTap(GameObject* go);
  void MainMenuButtonOnTap(GameObject* go);
  void SFXButtonOnTap(GameObject* go);
  void MusicButtonOnTap(GameObject* go);
};

}  // namespace tarn
