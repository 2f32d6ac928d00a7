/*
 * Ends a pause or leaves the match from it. Ending one takes two steps that belong together: the
 * time scale returns to 1 and Settings::isPause is cleared, and all three ways out do both. The
 * sound buttons pass their work to shared helpers and leave the pause as it is.
 */
#include "shell/pause_screen_script.h"

#include "platform/multiplayer.h"
#include "shell/bind_taps.h"
#include "shell/constants.h"
#include "shell/settings.h"
#include "shell/sound_switches.h"

namespace tarn {

void PauseScreenScript::Start() {
  loop_BG_Sound_Manager = FindMusicPlayer();
  BindTaps(this, {
                     {m_ResumeButton, &PauseScreenScript::ResumeButtonOnTap},
                     {m_MainMenuButton, &PauseScreenScript::MainMenuButtonOnTap},
                     {m_SFXButton, &PauseScreenScript::SFXButtonOnTap},
                     {m_MusicButton, &PauseScreenScript::MusicButtonOnTap},
                     {m_Trancparact, &PauseScreenScript::TrancparactOnTap},
                 });
  // Sets both buttons to the stored settings before the player first uses them.
  ShowSoundSwitches(m_SFXButton.get(), m_MusicButton.get());
  // The first pause of a match moves the music on to the next track.
  if (Settings::get().isGameMusic() && loop_BG_Sound_Manager) loop_BG_Sound_Manager->PlayAudio();
}

// Runs on each showing, unlike Start, so the label follows the current mode: the alert for an
// online match, the pause label for an offline one.
void PauseScreenScript::OnEnable() {
  const bool online = Settings::isOnLineMode;
  if (lbl_Alert) lbl_Alert->gameObject()->SetActive(online);
  if (lbl_Pause) lbl_Pause->gameObject()->SetActive(!online);
}

void PauseScreenScript::ResumeButtonOnTap(GameObject*) {
  Settings::isPause = false;
  Time::SetTimeScale(1);
  if (soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  gameObject()->SetActive(false);
}

// Resumes just as the resume button does, but without the tap sound.
void PauseScreenScript::TrancparactOnTap(GameObject*) {
  Time::SetTimeScale(1);
  Settings::isPause = false;
  gameObject()->SetActive(false);
}

void PauseScreenScript::MainMenuButtonOnTap(GameObject*) {
  // Game time has to run again first, because the scene loader's wait is measured in it.
  Time::SetTimeScale(1);
  Settings::isPause = false;
  // An offline match has no room to leave.
  if (Multiplayer& multiplayer = MultiplayerService(); multiplayer.InRoom())
    multiplayer.LeaveRoom();
  if (soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  StartCoroutine(Constants::LoadScene(0, std::string(Constants::MainMenu)));
}

void PauseScreenScript::SFXButtonOnTap(GameObject*) {
  ToggleSoundFX(soundManager.get(), m_SFXButton.get());
}

void PauseScreenScript::MusicButtonOnTap(GameObject*) {
  // Takes the music player too, which Start has looked up; the effects switch needs only the sound
  // manager and its button.
  ToggleMusic(soundManager.get(), loop_BG_Sound_Manager.get(), m_MusicButton.get());
}

}  // namespace tarn
