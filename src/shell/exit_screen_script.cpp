/*
 * Asks before quitting. Yes quits the app; No hides this screen and brings back the main menu
 * object where one is set. The buttons are bound once in Start, while OnEnable handles the advert
 * on each showing.
 */
#include "shell/exit_screen_script.h"

#include "platform/device.h"
#include "shell/cv_admob_ad.h"

namespace tarn {

void ExitScreenScript::OnEnable() {
  CV_AdMobAd::Instance().ShowIntOrRefresh();
}

void ExitScreenScript::Start() {
  if (m_YesButton) m_YesButton->AddOnClick(this, &ExitScreenScript::YesButtonOnTap);
  if (m_NoButton) m_NoButton->AddOnClick(this, &ExitScreenScript::NoButtonOnTap);
}

void ExitScreenScript::YesButtonOnTap(GameObject*) {
  if (soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  CurrentDevice().Quit();
}

void ExitScreenScript::NoButtonOnTap(GameObject*) {
  if (soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  gameObject()->SetActive(false);
  if (mainMenu) mainMenu->SetActive(true);
}

}  // namespace tarn
