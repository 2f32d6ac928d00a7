// The main menu: the way to every kind of match, and the place where the app tidies up after one
// (room and connection left, chat closed, an interstitial unless the podium showed one).
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"
#include "shell/exit_screen_script.h"
#include "shell/loop_bg_sound_manager.h"
#include "shell/rules_script.h"
#include "shell/setting_screen.h"
#include "shell/sound_manager.h"

namespace tarn {

class MainMenuScript : public Component {
 public:
  Ref<GameObject> m_PrivacyContainer;
  Ref<UIButton> m_PrivacyOkButton;
  Ref<ExitScreenScript> exitScreenScript;
  Ref<RulesScript> rulesScript;
  Ref<SettingScreen> settingScreen;
  Ref<UIButton> m_SettingButton;
  Ref<UIButton> m_RulesButton;
  Ref<UIButton> m_PlayWithComp;
  Ref<UIButton> m_PlayWithLocalMul;
  Ref<UIButton> m_OnLineButton;
  Ref<Loop_BG_Sound_Manager> loop_BG_Sound_Manager;  // found at start
  Ref<SoundManager> soundManager;
  // The entry interstitial waits while the privacy notice shows: the notice comes first.
  bool isInterstitialWaiting = false;

  void Start() override;
  void Update() override;

  void OkayPrivacyButtonTap(GameObject* go);
  void DisconnectChat();

  void m_PlayWithCompOnTap(GameObject* go);
  void PlayWithLocalMulOnTap(GameObject* go);
  void OnLineButtonTap(GameObject* go);
  void RulesButtonOnTap(GameObject* go);
  void SettingButtonOnTap(GameObject* go);

 private:
  void PlayTap();
  // Closes the privacy notice, then lets the entry interstitial that waited for it come.
  void ClosePrivacy();
  // Offline matches: the flags the match reads, then the match scene.
  void StartOfflineMatch(GameObject* button, bool againstComputer);
};

}  // namespace tarn
