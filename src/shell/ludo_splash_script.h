// The splash screen: music, the way on to the main menu, the promotion panel, and the exit
// screen on the back key.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"
#include "shell/exit_screen_script.h"
#include "shell/glimmo_ad_script.h"
#include "shell/loop_bg_sound_manager.h"
#include "shell/sound_manager.h"

namespace tarn {

class LudoSplashScript : public Component {
 public:
  Ref<ExitScreenScript> exitScreenScript;
  Ref<UIButton> m_PlayButton;
  Ref<UIButton> m_GlimmoAdButton;
  Ref<SoundManager> soundManager;
  Ref<GlimmoAdScript> glimmoAdScript;
  Ref<Loop_BG_Sound_Manager> loop_BG_Sound_Manager;  // found at start
  std::string prfb_LoopBGSoundManager;               // the music player's template

  // Makes the music player when there is none yet.
  void Awake() override;
  void Start() override;
  void Update() override;

  void PlayButtonOnTap(GameObject* go);
  void ShowGlimmoAdButtonOnTap(GameObject* go);
};

}  // namespace tarn
