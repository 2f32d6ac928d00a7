// The main menu's settings panel: the sound switches and the store page; it slides in from
// above each time it shows and out again when closed.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"
#include "shell/loop_bg_sound_manager.h"
#include "shell/release_settings.h"
#include "shell/sound_manager.h"

namespace tarn {

class SettingScreen : public Component {
 public:
  Ref<GameObject> m_MoveingScreen;
  Ref<UIButton> m_SFXButton, m_MusicButton, m_RateUs, m_ClosedButton, m_ClosedOverLayButton;
  Ref<Loop_BG_Sound_Manager> loop_BG_Sound_Manager;
  Ref<SoundManager> soundManager;
  // The phone store's page of this app, supplied with the build.
  std::string strRateUsLink = std::string(ReleaseSettings::StorePageUrl);

  void Start() override;
  void OnEnable() override;

  void SFXButtonOnTap(GameObject* go);
  void MusicButtonOnTap(GameObject* go);
  void RateUsOnTap(GameObject* go);
  void RateUs();
  void ClosedButtonOnTap(GameObject* go);
  Routine ClosedCreen();
};

}  // namespace tarn
