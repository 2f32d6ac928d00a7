// The exit confirmation over the splash screen or the main menu.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"
#include "shell/sound_manager.h"

namespace tarn {

class ExitScreenScript : public Component {
 public:
  Ref<SoundManager> soundManager;
  Ref<GameObject> mainMenu;  // may be empty (the splash screen has none)
  Ref<UIButton> m_YesButton;
  Ref<UIButton> m_NoButton;

  // Each time the screen shows: an interstitial when one is loaded, else a new one is asked for.
  void OnEnable() override;
  void Start() override;

  void YesButtonOnTap(GameObject* go);
  void NoButtonOnTap(GameObject* go);
};

}  // namespace tarn
