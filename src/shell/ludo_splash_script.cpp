/*
 * Runs the splash screen from start-up to the main menu. Awake makes sure the music player exists,
 * so that Start can find it by name and start the music. After that, Update handles the back key
 * and the buttons handle the rest.
 */
#include "shell/ludo_splash_script.h"

#include "platform/device.h"
#include "shell/constants.h"
#include "shell/game_initializer.h"
#include "shell/settings.h"

namespace tarn {

void LudoSplashScript::Awake() {
  // Does nothing when an object of that name is already there, as on a return to this scene.
  GameInitializer::CreateMissing({"LoopBGSoundManager", prfb_LoopBGSoundManager});
}

void LudoSplashScript::Start() {
  CurrentDevice().SetKeepScreenAwake(true);
  if (m_PlayButton) m_PlayButton->AddOnClick(this, &LudoSplashScript::PlayButtonOnTap);
  if (m_GlimmoAdButton)
    m_GlimmoAdButton->AddOnClick(this, &LudoSplashScript::ShowGlimmoAdButtonOnTap);
  if (GameObject* music = Find("LoopBGSoundManager"))
    loop_BG_Sound_Manager = music->GetComponent<Loop_BG_Sound_Manager>();
  if (loop_BG_Sound_Manager && Settings::get().isGameMusic()) loop_BG_Sound_Manager->PlayAudio();
}

void LudoSplashScript::Update() {
  // One press does one thing: an open promotion panel is closed first, and only the next press
  // reaches the exit screen.
  if (!Input::GetBackKeyDown()) return;
  if (glimmoAdScript && glimmoAdScript->gameObject()->activeSelf()) {
    glimmoAdScript->gameObject()->SetActive(false);
    return;
  }
  if (!exitScreenScript) return;
  GameObject* exit = exitScreenScript->gameObject();
  // The same key opens the exit screen and closes it again.
  exit->SetActive(!exit->activeSelf());
}

void LudoSplashScript::PlayButtonOnTap(GameObject*) {
  if (soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  StartCoroutine(Constants::LoadScene(0, std::string(Constants::MainMenu)));
}

void LudoSplashScript::ShowGlimmoAdButtonOnTap(GameObject*) {
  if (soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  if (glimmoAdScript) glimmoAdScript->gameObject()->SetActive(true);
}

}  // namespace tarn
